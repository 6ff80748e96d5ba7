// The node, link and action tables of the page on screen, and the operations that create,
// copy, look up and delete their records. Action records are owned by their node slot,
// allocated on first use and kept for reuse until node_free_nodes at shutdown.
#include "page/node.h"
#include "models/model.h"
#include "support/paths.h"
#include "support/utf8.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

node_record node[MAX_NODES];
int32_t node_total;
int32_t node_label_total;
line_record line[MAX_LINKS];
int32_t line_total;

static_assert(MAX_NODES == 255 && MAX_LINKS == 255 && MAX_ACTIONS == 50,
              "page files and callers rely on these table sizes");

// ---------------------------------------------------------------------------------------
// Tables

void node_init_nodes()
{
    for (int i = 0; i < MAX_NODES; i++) {
        node_init_node(i);
        node_init_node_actions(&node[i]);
    }
}

void node_free_nodes()
{
    for (int i = MAX_NODES - 1; i >= 0; i--)
        node_free_node_actions(&node[i]);
}

void line_init()
{
    line_total = 0;
}

// ---------------------------------------------------------------------------------------
// Nodes

// Resets the run-time state of a record about to be filled. type, model_id, model_file,
// name, description, x, y and the action slots are left for the caller to set.
void node_init_node(int32_t id)
{
    if (id < 0 || id >= MAX_NODES)
        return;
    node_record *n = &node[id];
    node_reset_motion(n);
    n->height = 10.0f;
    n->last_x = n->x;
    n->last_y = n->y;
    n->move_dx = n->move_dy = 0.0f;
    n->min_x = n->max_x = n->min_y = n->max_y = n->min_z = n->max_z = 0.0f;
    n->grab_depth = 0.0f;
    n->fade_state = 0;
    n->alpha = 1.0f;
    n->action_total = 0;
}

void node_reset_motion(node_record *n)
{
    n->mouse_state = 0;
    n->pick_name = -2;
    n->effect_state = 0;
    n->effect_frame = 0;
    n->scale = 1.0f;
    n->move_steps = 0;
    n->pushed_by = -1;
    n->inertia_dx = n->inertia_dy = 0.0f;
    n->inertia_frames = 0;
    n->rotation_x = n->rotation_y = 0.0f;
    n->spin_x = n->spin_y = 0.0f;
}

// Empties the slots without freeing: for records whose slots must start empty.
void node_init_node_actions(node_record *n)
{
    for (int i = 0; i < MAX_ACTIONS; i++)
        n->actions[i] = nullptr;
}

// Shutdown only: the slots keep their (now dangling) pointers.
void node_free_node_actions(node_record *n)
{
    for (int i = 0; i < MAX_ACTIONS; i++)
        action_free_action(&n->actions[i]);
}

void node_copy_node(int32_t dst_id, int32_t src_id)
{
    if (dst_id < 0 || dst_id >= MAX_NODES || src_id < 0 || src_id >= MAX_NODES)
        return;
    node_copy_node2(&node[dst_id], &node[src_id]);
}

// Deep copy: texts with their limits, the actions into the destination's own slots
// (allocated when empty), then every other field except pick_name, which the next
// frame refreshes. Destination slots beyond the source's action_total keep their records.
void node_copy_node2(node_record *dst, const node_record *src)
{
    if (dst == src)
        return;
    // Every plain field comes with the record assignment; what the copy must not take
    // over (the destination's own action records and its pick name) is put back after.
    action_record *own_slots[MAX_ACTIONS];
    memcpy(own_slots, dst->actions, sizeof own_slots);
    int32_t own_pick_name = dst->pick_name;
    *dst = *src;
    memcpy(dst->actions, own_slots, sizeof own_slots);
    dst->pick_name = own_pick_name;

    utf8_copy_field(dst->name, sizeof dst->name, src->name, NODE_NAME_MAX);
    utf8_copy_field(dst->description, sizeof dst->description, src->description, NODE_DESCRIPTION_MAX);
    utf8_copy(dst->model_file, src->model_file, sizeof dst->model_file);
    int total = src->action_total;
    if (total < 0)
        total = 0;
    if (total > MAX_ACTIONS)
        total = MAX_ACTIONS;
    for (int i = 0; i < total; i++) {
        action_allocate_action(&dst->actions[i]);
        if (src->actions[i])
            action_copy_action(dst->actions[i], src->actions[i]);
        else
            *dst->actions[i] = action_record();
    }
    dst->action_total = total;
}

// The lowest id whose name matches exactly (case-sensitive), or -1.
int32_t node_return_id(const char *name)
{
    for (int i = 0; i < node_total && i < MAX_NODES; i++)
        if (strcmp(node[i].name, name) == 0)
            return i;
    return -1;
}

// Copies the extents of the node's model; an id outside the model table counts as the
// default object, so a damaged record never reads past the table.
void node_set_model_dimensions(int32_t id)
{
    if (id < 0 || id >= MAX_NODES)
        return;
    node_record *n = &node[id];
    int m = n->model_id;
    if (m < 0 || m >= MAX_MODELS)
        m = 0;
    n->min_x = models[m].min_x;
    n->max_x = models[m].max_x;
    n->min_y = models[m].min_y;
    n->max_y = models[m].max_y;
    n->min_z = models[m].min_z;
    n->max_z = models[m].max_z;
}

// Removes the node and its links; the nodes behind it move down one place (deep copies
// into the existing records) and link ends behind it are renumbered.
void node_delete_node(int32_t id)
{
    if (id < 0 || id >= node_total)
        return;
    node_remove_lines(id);
    node_total--;
    for (int k = id; k < node_total; k++)
        node_copy_node(k, k + 1);
    for (int i = 0; i < line_total; i++) {
        if (line[i].from_id > id)
            line[i].from_id--;
        if (line[i].to_id > id)
            line[i].to_id--;
    }
}

void node_remove_lines(int32_t id)
{
    int i = 0;
    while (i < line_total) {
        if (line[i].from_id == id || line[i].to_id == id) {
            line_delete_line(i);
            i = 0;   // restart the scan after every deletion
        } else {
            i++;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Links

// 1 when the table is full or the two nodes are already joined (either way round).
int32_t line_create_from_ids(int32_t from_id, int32_t to_id)
{
    if (line_total >= MAX_LINKS)
        return 1;
    for (int i = 0; i < line_total; i++) {
        if (line[i].from_id == from_id && line[i].to_id == to_id)
            return 1;
        if (line[i].from_id == to_id && line[i].to_id == from_id)
            return 1;
    }
    line_record *l = &line[line_total];
    l->from_id = from_id;
    l->to_id = to_id;
    l->colour[0] = 0.5f;
    l->colour[1] = 0.5f;
    l->colour[2] = 0.0f;
    l->colour[3] = 1.0f;
    l->depth = 99.0f;
    line_total++;
    return 0;
}

// Oldest page files name the ends of a link; 1 when a name is unknown or the table full.
int32_t line_create(const char *from_name, const char *to_name)
{
    if (line_total >= MAX_LINKS)
        return 1;
    int32_t from_id = node_return_id(from_name);
    int32_t to_id = node_return_id(to_name);
    if (from_id == -1 || to_id == -1)
        return 1;
    return line_create_from_ids(from_id, to_id);
}

void line_delete_line(int32_t index)
{
    if (index < 0 || index >= line_total)
        return;
    for (int i = index; i < line_total - 1; i++)
        line[i] = line[i + 1];
    line_total--;
}

void line_copy_line(int32_t dst_index, int32_t src_index)
{
    if (dst_index < 0 || dst_index >= MAX_LINKS || src_index < 0 || src_index >= MAX_LINKS)
        return;
    line[dst_index] = line[src_index];
}

void line_copy_line2(line_record *dst, const line_record *src)
{
    *dst = *src;
}

// 0 when at least one link touches the node, 1 when none does.
int32_t line_does_node_have_lines(int32_t id)
{
    for (int i = 0; i < line_total; i++)
        if (line[i].from_id == id || line[i].to_id == id)
            return 0;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Actions

// An occupied slot keeps its record. A new record starts zeroed; when memory runs out
// the process ends, because every caller goes on to fill the slot.
void action_allocate_action(action_record **slot)
{
    if (*slot)
        return;
    *slot = new (std::nothrow) action_record();
    if (!*slot) {
        fputs("Pelmora: out of memory for an action record\n", stderr);
        abort();
    }
}

// Texts only where the type uses them; the others are made empty. Commands and icon paths
// are copied whole: a cut copy of an over-long command would be one that runs.
void action_copy_action(action_record *dst, const action_record *src)
{
    if (dst == src)
        return;
    dst->type = src->type;
    dst->owner = src->owner;
    if (src->type == ACTION_COMMAND || src->type == ACTION_SUBMENU) {
        // Never read past the source's field, even when it lacks a terminator.
        const size_t length = strnlen(src->name, sizeof src->name);
        const size_t kept = utf8_cut(src->name, length, ACTION_NAME_MAX, sizeof dst->name - 1);
        memmove(dst->name, src->name, kept);
        dst->name[kept] = 0;
    } else {
        dst->name[0] = 0;
    }
    if (src->type == ACTION_COMMAND) {
        dst->command = src->command;
        dst->icon = src->icon;
    } else {
        dst->command.clear();
        dst->icon.clear();
    }
    dst->tree_id = src->tree_id;
}

void action_free_action(action_record **slot)
{
    delete *slot;
}
