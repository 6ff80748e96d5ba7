// The object dialog's working copy of an action list: its tree order and every edit the
// Actions page offers, on plain records. The widget only mirrors this state.
#include "dialogs/action_tree.h"
#include "support/paths.h"
#include "support/utf8.h"
#include <cstring>
#include <utility>

// Keeps actions in two parallel tables: action holds the records in no display order, and order
// holds their tree ids row by row. While loaded, a record's owner is the tree id of its submenu,
// or -1 at the top level, and a submenu's items stand in the rows directly below it. Loading turns
// the node's submenu numbers into tree ids, the edits work mostly on the selected id, and saving
// turns ids back into numbers. Each edit must keep both tables and the blocks in step, since rows
// are resolved through ids.
int action_tree_index(const action_tree *t, int tree_id)
{
    for (int i = 0; i < t->total; i++)
        if (t->action[i].tree_id == tree_id)
            return i;
    return -1;
}

// The result is a row in order, not an index into action; the two differ as soon as anything is
// moved or inserted.
int action_tree_position(const action_tree *t, int tree_id)
{
    for (int p = 0; p < t->total; p++)
        if (t->order[p] == tree_id)
            return p;
    return -1;
}

// The pointer names a slot of action. Moving rows leaves it valid, but action_tree_remove shifts
// records between slots, so it must not be kept across a deletion.
action_record *action_tree_find(action_tree *t, int tree_id)
{
    int i = action_tree_index(t, tree_id);
    return i < 0 ? nullptr : &t->action[i];
}

// The lookup is not checked, so position must be below total and each id in order must have its
// record.
static const action_record *action_tree_at(const action_tree *t, int position)
{
    return &t->action[action_tree_index(t, t->order[position])];
}

const char *action_tree_item_text(const action_record *a)
{
    if (a->type == ACTION_SEPARATOR)
        return "<Separator>";
    if (a->name[0])
        return a->name;
    return a->type == ACTION_SUBMENU ? "Unnamed Menu" : "Unnamed Action";
}

int action_tree_children(const action_tree *t, int tree_id)
{
    // Counts by owner alone, so it does not depend on the rows.
    int total = 0;
    for (int i = 0; i < t->total; i++)
        if (t->action[i].owner == tree_id && t->action[i].tree_id != tree_id)
            total++;
    return total;
}

// The row behind the block that starts at position: a submenu's block holds its items.
static int action_tree_block_end(const action_tree *t, int position)
{
    const action_record *a = action_tree_at(t, position);
    int end = position + 1;
    // With rows M, a, b, x, where M owns a and b, the block at row 0 ends at 3. For anything but a
    // submenu the end is simply the next row.
    if (a->type == ACTION_SUBMENU)
        while (end < t->total && action_tree_at(t, end)->owner == a->tree_id)
            end++;
    return end;
}

// Moves the rows [from, end) so that they stand before row to (to outside the block).
static void action_tree_move_rows(action_tree *t, int from, int end, int to)
{
    int moved[MAX_ACTIONS];
    int count = end - from;
    memcpy(moved, &t->order[from], sizeof(int) * count);
    // Moving up, the rows between shift down by count: A B C D with from 2, end 3, to 0 gives C A
    // B D.
    if (to < from) {
        memmove(&t->order[to + count], &t->order[to], sizeof(int) * (from - to));
        memcpy(&t->order[to], moved, sizeof(int) * count);
    } else {
        // Moving down, to is still counted with the block in place, so once the gap closes the
        // block starts at to - count: A B C D with from 0, end 1, to 3 gives B C A D.
        memmove(&t->order[from], &t->order[end], sizeof(int) * (to - end));
        memcpy(&t->order[to - count], moved, sizeof(int) * count);
    }
}

// ---- loading and writing back -------------------------------------------------------------

static void action_tree_build_order(action_tree *t)
{
    int n = 0;
    for (int i = 0; i < t->total; i++) {
        const action_record *a = &t->action[i];
        // Items are skipped here and placed right behind their submenu below, so items scattered
        // in the list still form one block. An owner that is neither -1 nor a submenu's id would
        // get no row, which action_tree_load rules out.
        if (a->owner != -1)
            continue;
        t->order[n++] = a->tree_id;
        if (a->type != ACTION_SUBMENU)
            continue;
        for (int k = 0; k < t->total; k++)
            if (t->action[k].owner == a->tree_id)
                t->order[n++] = t->action[k].tree_id;
    }
}

void action_tree_load(action_tree *t, const node_record *n)
{
    *t = action_tree();
    t->selected = -1;
    int total = n ? n->action_total : 0;
    if (total > MAX_ACTIONS)
        total = MAX_ACTIONS;
    int submenu_ids[MAX_ACTIONS];
    int submenu_total = 0;
    for (int i = 0; i < total; i++) {
        // Empty slots are passed over, so t->total can end up smaller than the node's count.
        if (!n->actions[i])
            continue;
        action_record *a = &t->action[t->total];
        action_copy_action(a, n->actions[i]);
        a->tree_id = t->next_tree_id++;
        if (a->type == ACTION_SUBMENU)
            submenu_ids[submenu_total++] = a->tree_id;
        t->total++;
    }
    // A second pass, because an item may come before its submenu in the list. Until here owner is
    // the node's number, counted from 1 among the submenus: 2 becomes the second submenu's tree
    // id, while 0 or a number out of range becomes -1.
    for (int i = 0; i < t->total; i++) {
        action_record *a = &t->action[i];
        int k = a->owner;
        // Submenus are never nested: a submenu always stands at the top level.
        a->owner = (a->type != ACTION_SUBMENU && k > 0 && k <= submenu_total) ? submenu_ids[k - 1] : -1;
    }
    action_tree_build_order(t);
    if (t->total > 0)
        t->selected = t->order[0];
}

void action_tree_save(const action_tree *t, node_record *n)
{
    int submenu_ids[MAX_ACTIONS];
    int submenu_total = 0;
    // Records are written in row order, so the saved list follows the tree and submenus are
    // numbered as they appear in it.
    for (int p = 0; p < t->total; p++) {
        const action_record *a = action_tree_at(t, p);
        action_allocate_action(&n->actions[p]);
        action_copy_action(n->actions[p], a);
        if (a->type == ACTION_SUBMENU)
            submenu_ids[submenu_total++] = a->tree_id;
    }
    n->action_total = t->total;
    // The copies still carry tree ids as owners. If the submenus have ids 7 and 3 in row order, an
    // item owned by 3 gets 2; a top-level action gets 0.
    for (int p = 0; p < t->total; p++) {
        action_record *a = n->actions[p];
        int position = 0;
        for (int k = 0; k < submenu_total && a->owner != -1; k++)
            if (submenu_ids[k] == a->owner)
                position = k + 1;
        a->owner = position;
    }
}

// ---- edits of the selection ----------------------------------------------------------------

void action_tree_keep_edits(action_tree *t, int type_index, const char *command)
{
    action_record *a = action_tree_find(t, t->selected);
    if (!a)
        return;
    // The type is taken without the checks of action_tree_set_type, so the caller must pass one
    // that the selected action may have.
    a->type = type_index;
    if (a->type == ACTION_SEPARATOR)
        a->name[0] = 0;
    // Whole: the edit limits what is typed, and a longer command the page had stays as it was.
    if (a->type == ACTION_COMMAND)
        a->command = command;
    else
        a->command.clear();
}

int action_tree_set_type(action_tree *t, int type)
{
    action_record *a = action_tree_find(t, t->selected);
    // Choosing the type it already has also returns 1, meaning nothing changed.
    if (!a || a->type == type || type < ACTION_COMMAND || type > ACTION_SUBMENU)
        return 1;
    // Its items would be left with an owner that is no longer a submenu.
    if (a->type == ACTION_SUBMENU && action_tree_children(t, a->tree_id) > 0)
        return 1;
    // An item cannot become a submenu, which keeps the tree at two levels.
    if (type == ACTION_SUBMENU && a->owner != -1)
        return 1;
    a->type = type;
    return 0;
}

int action_tree_set_name(action_tree *t, int tree_id, const char *name)
{
    action_record *a = action_tree_find(t, tree_id);
    // A separator shows a fixed text and carries no name.
    if (!a || a->type == ACTION_SEPARATOR)
        return 1;
    utf8_copy_field(a->name, sizeof a->name, name, ACTION_TREE_NAME_MAX);
    return 0;
}

int action_tree_new(action_tree *t)
{
    if (t->total >= MAX_ACTIONS)
        return -1;
    // Without a selection the new action goes to the first row at the top level. With a submenu
    // selected it becomes that submenu's first item; otherwise it goes right below the selection
    // with the same owner. Rows M, a, b with a selected give row 2, owned by M.
    int position = 0, owner = -1;
    const action_record *sel = action_tree_find(t, t->selected);
    if (sel) {
        position = action_tree_position(t, sel->tree_id) + 1;
        owner = sel->type == ACTION_SUBMENU ? sel->tree_id : sel->owner;
    }
    // The record goes to the end of action; only order is opened up to show it at its place.
    action_record *a = &t->action[t->total];
    *a = action_record();
    a->type = ACTION_COMMAND;
    a->owner = owner;
    str_copy(a->name, "New action", sizeof a->name);
    a->tree_id = t->next_tree_id++;
    memmove(&t->order[position + 1], &t->order[position], sizeof(int) * (t->total - position));
    t->order[position] = a->tree_id;
    t->total++;
    t->selected = a->tree_id;
    return a->tree_id;
}

// True when deleting would take a submenu's items along with it.
int action_tree_delete_asks(const action_tree *t)
{
    int i = action_tree_index(t, t->selected);
    return i >= 0 && t->action[i].type == ACTION_SUBMENU && action_tree_children(t, t->selected) > 0;
}

static void action_tree_remove(action_tree *t, int tree_id)
{
    // The id must be present in both tables. Both shifts use the old total, so it is lowered last.
    int i = action_tree_index(t, tree_id);
    for (int k = i; k + 1 < t->total; k++)
        t->action[k] = std::move(t->action[k + 1]);
    int p = action_tree_position(t, tree_id);
    memmove(&t->order[p], &t->order[p + 1], sizeof(int) * (t->total - p - 1));
    t->total--;
}

int action_tree_delete_selected(action_tree *t)
{
    int p = action_tree_position(t, t->selected);
    if (p < 0)
        return 1;
    int end = action_tree_block_end(t, p);
    // The ids are copied first, since each removal shifts order under the block.
    int ids[MAX_ACTIONS];
    int count = end - p;
    memcpy(ids, &t->order[p], sizeof(int) * count);
    for (int k = 0; k < count; k++)
        action_tree_remove(t, ids[k]);
    if (t->total == 0)
        t->selected = -1;
    else
        t->selected = t->order[p < t->total ? p : t->total - 1];
    return 0;
}

// ---- moves ---------------------------------------------------------------------------------

// The start of the top-level block just above row p, or -1.
static int action_tree_previous_top(const action_tree *t, int p)
{
    for (int q = p - 1; q >= 0; q--)
        if (action_tree_at(t, q)->owner == -1)
            return q;
    return -1;
}

int action_tree_can_move_up(const action_tree *t)
{
    // A missing selection gives -1 and fails here too.
    return action_tree_position(t, t->selected) > 0;
}

int action_tree_can_move_down(const action_tree *t)
{
    int p = action_tree_position(t, t->selected);
    if (p < 0)
        return 0;
    const action_record *a = action_tree_at(t, p);
    // A top-level block that reaches the end has nowhere to go, but an item in the last row can
    // still move down by leaving its submenu.
    if (a->owner == -1 && action_tree_block_end(t, p) >= t->total)
        return 0;
    return p < t->total - 1 || a->owner != -1;
}

int action_tree_move_up(action_tree *t)
{
    if (!action_tree_can_move_up(t))
        return 1;
    int p = action_tree_position(t, t->selected);
    action_record *a = action_tree_find(t, t->selected);
    // A submenu carries its items along and jumps over the whole block above, never entering
    // another submenu.
    if (a->type == ACTION_SUBMENU) {
        int q = action_tree_previous_top(t, p);
        if (q < 0)
            return 1;
        action_tree_move_rows(t, p, action_tree_block_end(t, p), q);
        return 0;
    }
    if (a->owner != -1) {
        int s = action_tree_position(t, a->owner);
        if (s == p - 1) {   // first of its submenu: out, just before the submenu
            // Rows M, a, b become a, M, b. The owner must be cleared as well, or a would stand
            // outside the block it belongs to.
            action_tree_move_rows(t, p, p + 1, s);
            a->owner = -1;
        } else {
            action_tree_move_rows(t, p, p + 1, p - 1);
        }
        return 0;
    }
    int q = action_tree_previous_top(t, p);
    const action_record *above = action_tree_at(t, q);
    // No row moves: in M, a, x the row x already stands behind M's last item, so changing its
    // owner is enough.
    if (above->type == ACTION_SUBMENU)   // just below a submenu: in, as its last item
        a->owner = above->tree_id;
    else
        action_tree_move_rows(t, p, p + 1, q);
    return 0;
}

int action_tree_move_down(action_tree *t)
{
    if (!action_tree_can_move_down(t))
        return 1;
    int p = action_tree_position(t, t->selected);
    action_record *a = action_tree_find(t, t->selected);
    if (a->type == ACTION_SUBMENU) {
        int end = action_tree_block_end(t, p);
        // The target is the end of the next block: M, a, X, b, with X a submenu owning b, becomes
        // X, b, M, a.
        action_tree_move_rows(t, p, end, action_tree_block_end(t, end));
        return 0;
    }
    if (a->owner != -1) {
        // Here too only the owner changes, as the row already stands right behind the remaining
        // items.
        if (p + 1 >= t->total || action_tree_at(t, p + 1)->owner != a->owner)
            a->owner = -1;   // last of its submenu: out, just after the submenu
        else
            action_tree_move_rows(t, p + 1, p + 2, p);
        return 0;
    }
    // below points to a record, not a row, so it still names the same action after the rows are
    // swapped. With x, M, a the rows become M, x, a and x joins M.
    const action_record *below = action_tree_at(t, p + 1);
    action_tree_move_rows(t, p + 1, p + 2, p);
    if (below->type == ACTION_SUBMENU)   // just above a submenu: in, as its first item
        a->owner = below->tree_id;
    return 0;
}

void action_tree_get_controls(const action_tree *t, action_tree_controls *c)
{
    memset(c, 0, sizeof *c);
    // Set after the clearing so that command is never null, even with nothing selected.
    c->command = "";
    c->type_choice_total = 3;
    c->command_label_grey = 1;
    const action_record *a = nullptr;
    int i = action_tree_index(t, t->selected);
    if (i >= 0)
        a = &t->action[i];
    // Adding needs no selection, so this is set before the early return.
    c->new_enabled = t->total < MAX_ACTIONS;
    if (!a)
        return;
    c->tree_enabled = c->delete_enabled = 1;
    c->up_enabled = action_tree_can_move_up(t);
    c->down_enabled = action_tree_can_move_down(t);
    c->type_enabled = 1;
    c->type_index = a->type;
    // An action inside a submenu is offered two types, without the submenu type that
    // action_tree_set_type would refuse.
    c->type_choice_total = (a->type == ACTION_SUBMENU || a->owner == -1) ? 3 : 2;
    if (a->type == ACTION_COMMAND) {
        c->command_enabled = 1;
        c->command_label_grey = 0;
        // Points into the record's own text, so it holds only until that command is changed or the
        // record is moved or removed.
        c->command = a->command.c_str();
    } else if (a->type == ACTION_SUBMENU && action_tree_children(t, a->tree_id) > 0) {
        // A submenu with items cannot change its type, matching the refusal in
        // action_tree_set_type.
        c->type_enabled = 0;
    }
}
