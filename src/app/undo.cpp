// Undo and redo by whole-page snapshots: two stacks of UNDO_MAX copies of the node and link
// tables, allocated once at start-up, and bringing a snapshot back with the glide to a change
// outside the window and the fades of the nodes that disappear and appear.
#include "app/editing.h"
#include "app/pelmora.h"
#include "platform/sys.h"
#include "scene/scene.h"
#include <cstdlib>
#include <cstring>

// A change sits between two calls: undo_push copies the live tables before it, and
// undo_duplicate_check afterwards either keeps that copy and clears redo, or drops it when the
// node is unchanged. undo_pop and redo_pop mirror each other: each pushes the live page on the
// opposite stack, then hands the entry it takes off to undo_bring_back, which overwrites the live
// tables. Entries keep their memory and the totals say how many count, so removing one only lowers
// a total. Until undo_init has built the stacks, pushes do nothing.
undo_snapshot *undo_stack, *redo_stack;
int undo_total, redo_total;
// Complete entries per stack: UNDO_MAX, or fewer when an allocation failed. A total never exceeds
// its capacity.
int undo_capacity, redo_capacity;

static void *undo_calloc(size_t bytes)
{
    return calloc(1, bytes);
}
// A replacement must return zeroed memory that free() accepts: undo_free_stack relies on null
// pointers in entries that were never filled in.
void *(*undo_allocate)(size_t bytes) = undo_calloc;

// ---- the stacks ---------------------------------------------------------------------------

static void undo_report(const char *text)
{
    sys_message_box(text, "Pelmora", SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
}

// Builds one stack; returns its complete entries. Zeroed records have empty action slots.
static int undo_build_stack(undo_snapshot **stack, const char *table_fail, const char *nodes_fail)
{
    *stack = static_cast<undo_snapshot *>(undo_allocate(sizeof(undo_snapshot) * UNDO_MAX));
    if (!*stack) {
        undo_report(table_fail);
        return 0;
    }
    for (int k = 0; k < UNDO_MAX; k++) {
        undo_snapshot *s = &(*stack)[k];
        s->nodes = static_cast<node_record *>(undo_allocate(sizeof(node_record) * MAX_NODES));
        if (!s->nodes) {
            undo_report(nodes_fail);
            return k;
        }
        // Zeroed by the allocation, every action slot is already empty; leaving the records
        // untouched keeps the stacks' pages unused until snapshots fill them.
        s->lines = static_cast<line_record *>(undo_allocate(sizeof(line_record) * MAX_LINKS));
        // Entry k has nodes but no lines here, so it is not counted; undo_free_stack still finds
        // and frees its nodes.
        if (!s->lines) {
            undo_report("Failed to allocate undo memory (3)");
            return k;
        }
    }
    return UNDO_MAX;
}

void undo_init()
{
    undo_total = redo_total = 0;
    undo_capacity = undo_build_stack(&undo_stack, "Failed to allocate undo memory (1)",
                                     "Failed to allocate undo memory (2)");
    redo_capacity = undo_build_stack(&redo_stack, "Failed to allocate undo memory (4)",
                                     "Failed to allocate undo memory (5)");
}

static void undo_free_stack(undo_snapshot **stack)
{
    if (!*stack)
        return;
    // Runs over UNDO_MAX entries rather than the capacity, to reach a half-built entry as well.
    for (int k = 0; k < UNDO_MAX; k++) {
        undo_snapshot *s = &(*stack)[k];
        if (s->nodes) {
            // Goes through the whole table, not just node_count: an earlier, larger snapshot can
            // have left actions in records beyond the current count.
            for (int i = 0; i < MAX_NODES; i++)
                for (int a = 0; a < MAX_ACTIONS; a++)
                    action_free_action(&s->nodes[i].actions[a]);
        }
        free(s->nodes);
        free(s->lines);
    }
    free(*stack);
    *stack = nullptr;
}

void undo_stop()
{
    undo_free_stack(&undo_stack);
    undo_free_stack(&redo_stack);
    // With totals and capacities at 0, later pushes and pops return at once instead of touching
    // the freed stacks.
    undo_total = redo_total = 0;
    undo_capacity = redo_capacity = 0;
}

// ---- snapshots ------------------------------------------------------------------------------

static void undo_take_snapshot(undo_snapshot *s)
{
    s->node_count = node_total;
    for (int i = 0; i < node_total; i++)
        node_copy_node2(&s->nodes[i], &node[i]);
    s->line_count = line_total;
    for (int i = 0; i < line_total; i++)
        line_copy_line2(&s->lines[i], &line[i]);
}

static void undo_copy_entry(undo_snapshot *dst, const undo_snapshot *src)
{
    dst->node_count = src->node_count;
    for (int i = 0; i < src->node_count; i++)
        node_copy_node2(&dst->nodes[i], &src->nodes[i]);
    dst->line_count = src->line_count;
    for (int i = 0; i < src->line_count; i++)
        line_copy_line2(&dst->lines[i], &src->lines[i]);
}

// A full stack gives up its oldest entry: every entry moves down one place.
static void undo_push_on(undo_snapshot *stack, int *total, int capacity)
{
    // A stack without entries ignores the push; undo still restores pages when only the redo stack
    // is missing.
    if (capacity <= 0)
        return;
    if (*total < capacity) {
        undo_take_snapshot(&stack[*total]);
        (*total)++;
        return;
    }
    // Ascending order reads each entry before it is overwritten. With capacity 3, entries A, B, C
    // and a new D become B, C, D, and the total stays 3.
    for (int k = 1; k < capacity; k++)
        undo_copy_entry(&stack[k - 1], &stack[k]);
    undo_take_snapshot(&stack[capacity - 1]);
}

void undo_push()
{
    undo_push_on(undo_stack, &undo_total, undo_capacity);
}

void redo_push()
{
    undo_push_on(redo_stack, &redo_total, redo_capacity);
}

// Drops the newest snapshot without restoring it; the redo stack is left alone.
void undo_reject()
{
    if (undo_total > 0)
        undo_total--;
}

void undo_reset()
{
    undo_total = 0;
    redo_reset();
}

void redo_reset()
{
    redo_total = 0;
}

// Returns 0 when there is something to undo and 1 when there is not, so the result cannot be used
// as a plain truth value.
int undo_available()
{
    return undo_total > 0 ? 0 : 1;
}

int redo_available()
{
    return redo_total > 0 ? 0 : 1;
}

// ---- the duplicate check ------------------------------------------------------------------

static int undo_actions_differ(const node_record *a, const node_record *b)
{
    // Uses one total for both nodes; undo_node_differs compares the totals first, so they are
    // equal here.
    for (int j = 0; j < a->action_total; j++) {
        const action_record *x = a->actions[j], *y = b->actions[j];
        if (!x || !y)
            return x != y;
        if (x->type != y->type || x->owner != y->owner)
            return 1;
        if ((x->type == ACTION_COMMAND || x->type == ACTION_SUBMENU) && strcmp(x->name, y->name) != 0)
            return 1;
        if (x->type == ACTION_COMMAND && x->command != y->command)
            return 1;
    }
    return 0;
}

static int undo_node_differs(const node_record *was, const node_record *now)
{
    return was->x != now->x || was->y != now->y || was->model_id != now->model_id ||
           was->action_total != now->action_total || strcmp(was->name, now->name) != 0 ||
           strcmp(was->description, now->description) != 0 || undo_actions_differ(was, now);
}

// Compares node n with its record in the newest snapshot. A node missing on either side counts as
// changed, which keeps the snapshot. If a node is renamed and then named back, a total of 3
// returns to 2 and redo survives.
void undo_duplicate_check(int n)
{
    if (undo_total == 0 || n < 0 || n >= MAX_NODES)
        return;
    const undo_snapshot *s = &undo_stack[undo_total - 1];
    if (n >= s->node_count || n >= node_total || undo_node_differs(&s->nodes[n], &node[n]))
        redo_reset();
    else
        undo_total--;
}

// ---- bringing a snapshot back ---------------------------------------------------------------

static int undo_has_partner(float x, float y, const node_record *side, int count)
{
    // Nodes are matched by exact position, not index. A moved node therefore has no partner on
    // either side and fades out at one place and in at the other, while one renamed in place does
    // not fade.
    for (int i = 0; i < count; i++)
        if (side[i].x == x && side[i].y == y)
            return 1;
    return 0;
}

struct undo_box {
    // The edges start inverted, so the first point added inside the floor sets both: adding (3, 5)
    // gives 3 to 3 and 5 to 5.
    float min_x = SCENE_FLOOR_HALF_SIZE, max_x = -SCENE_FLOOR_HALF_SIZE;
    float min_y = SCENE_FLOOR_HALF_SIZE, max_y = -SCENE_FLOOR_HALF_SIZE;
    int widened = 0;
    void add(float x, float y)
    {
        min_x = x < min_x ? x : min_x;
        max_x = x > max_x ? x : max_x;
        min_y = y < min_y ? y : min_y;
        max_y = y > max_y ? y : max_y;
        widened = 1;
    }
};

// Glides the view to the change when its centre lies outside the view less the margin.
static void undo_show_change(const undo_box &box)
{
    // An untouched box would have its centre at 0, 0 and pull the view there for no reason.
    if (!box.widened)
        return;
    const float cx = (box.min_x + box.max_x) / 2, cy = (box.min_y + box.max_y) / 2;
    // The view edges are relative to the floor position, so the centre is made relative too.
    const float dx = cx - scene_floor.x, dy = cy - scene_floor.y;
    const scene_floor_record &f = scene_floor;
    if (dx >= f.view_left + UNDO_VIEW_MARGIN && dx <= f.view_right - UNDO_VIEW_MARGIN &&
        dy >= f.view_bottom + UNDO_VIEW_MARGIN && dy <= f.view_top - UNDO_VIEW_MARGIN)
        return;
    scene_move_floor_transition(cx, cy);
    scene_wait(scene_clock_ms() + UNDO_GLIDE_PAUSE_MS);
}

static void undo_bring_back(undo_snapshot *s)
{
    // The fades run behind the object gate, so nodes are only marked when they will run.
    const int fades = scene_object_gate_open();
    undo_box box;
    for (int i = 0; i < s->node_count; i++) {
        node_record *n = &s->nodes[i];
        if (undo_has_partner(n->x, n->y, node, node_total))
            continue;
        box.add(n->x, n->y);
        if (n->type != NODE_LABEL && fades) {
            n->fade_state = SCENE_FADE_IN;
            n->alpha = 0;
        }
    }
    // Only when the snapshot brings no new position do the disappearing nodes decide the view.
    // Undoing an added node is such a case: 4 snapshot nodes all have partners among 5 live ones,
    // and the fifth sets the box.
    if (!box.widened)
        for (int i = 0; i < node_total; i++)
            if (!undo_has_partner(node[i].x, node[i].y, s->nodes, s->node_count))
                box.add(node[i].x, node[i].y);
    undo_show_change(box);

    // Must run before the tables are overwritten, since the leaving nodes exist only in the live
    // page.
    if (fades) {
        int leaving = 0;
        for (int i = 0; i < node_total; i++) {
            if (node[i].type == NODE_LABEL || undo_has_partner(node[i].x, node[i].y, s->nodes, s->node_count))
                continue;
            node[i].fade_state = SCENE_FADE_OUT;
            leaving++;
        }
        if (leaving > 0)
            scene_node_fade_out_transition();
    }

    node_total = s->node_count;
    for (int i = 0; i < node_total; i++) {
        node_copy_node2(&node[i], &s->nodes[i]);
        node_reset_motion(&node[i]);
    }
    line_total = s->line_count;
    for (int i = 0; i < line_total; i++)
        line_copy_line2(&line[i], &s->lines[i]);

    // Comes after the copy, because the arriving nodes are in the live table only from then on.
    if (fades)
        scene_node_fade_in_transition();
}

void undo_pop()
{
    if (undo_total == 0)
        return;
    // Saves the live page before it is overwritten. This writes only to the redo stack, so the
    // undo entry about to be restored stays intact.
    redo_push();
    undo_total--;
    undo_bring_back(&undo_stack[undo_total]);
}

void redo_pop()
{
    if (redo_total == 0)
        return;
    // Pushing here does not clear redo, so the remaining redo entries can still be stepped
    // through.
    undo_push();
    redo_total--;
    undo_bring_back(&redo_stack[redo_total]);
}
