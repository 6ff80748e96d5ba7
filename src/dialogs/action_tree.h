// The object dialog's working copy of an action list and the tree it is shown as: loading
// from a node, the tree's order, new, delete, type changes, the moves, and writing back.
// Plain data, no window: the tree widget is rebuilt from this after every change.
#pragma once
#include "page/node.h"

// The working copy. action[] is in creation order; order[] holds the tree ids in display
// order, each submenu directly followed by its items. Inside the working copy an action's
// owner is the tree id of its submenu, or -1 at the top level (in a node it is the
// submenu's 1-based position among the node's submenus, or 0).
struct action_tree {
    action_record action[MAX_ACTIONS];
    int total;
    int next_tree_id;
    int order[MAX_ACTIONS];
    int selected;   // tree id of the selected item, -1 none
};

// The state of the Actions page's controls for the selection.
struct action_tree_controls {
    int tree_enabled, delete_enabled, up_enabled, down_enabled;
    int command_enabled;       // the command edit, "Browse..." and "Test"
    int type_enabled;          // the type list and its label
    int type_choice_total;     // 2 ("Action", "Separator") or 3 (with "Submenu")
    int type_index;            // the entry shown: the action's type
    int new_enabled;
    int command_label_grey;
    const char *command;       // what the command edit shows
};

constexpr int ACTION_TREE_NAME_MAX = ACTION_NAME_MAX;   // characters of a name
constexpr int ACTION_TREE_COMMAND_MAX = 260;            // characters a user types into a command

// Loads the working copy from n's actions (n null or without actions: empty); the first
// item of the tree is selected.
void action_tree_load(action_tree *t, const node_record *n);
// Writes the working copy into n in display order, owners translated back. n's action
// slots are allocated where empty; action_total = the number written.
void action_tree_save(const action_tree *t, node_record *n);

// Lookups; -1 when there is no such item.
int action_tree_index(const action_tree *t, int tree_id);      // into action[]
int action_tree_position(const action_tree *t, int tree_id);   // into order[]
action_record *action_tree_find(action_tree *t, int tree_id);
// The text the tree shows for a working action.
const char *action_tree_item_text(const action_record *a);
// Items that belong to the submenu tree_id.
int action_tree_children(const action_tree *t, int tree_id);

// Keeps the controls' values in the selected action: type = the type list's index, a
// separator's name emptied, a command takes command whole, others none.
void action_tree_keep_edits(action_tree *t, int type_index, const char *command);
// Gives the selected action another type. 0 changed; 1 refused (no selection, the same
// type, a submenu that holds items, or a submenu inside a submenu).
int action_tree_set_type(action_tree *t, int type);
// Sets an action's name, cut to 60 characters; a separator's name stays empty. 0 set, 1 not.
int action_tree_set_name(action_tree *t, int tree_id, const char *name);

// Adds "New action" placed by the selection and selects it. Its tree id, or -1 at 50.
int action_tree_new(action_tree *t);
// 1 when deleting the selection must ask first (a submenu holding items).
int action_tree_delete_asks(const action_tree *t);
// Deletes the selection with everything inside it; the item now at its row (or above it
// at the end) is selected. 0 deleted, 1 nothing selected.
int action_tree_delete_selected(action_tree *t);

// Moving the selection by one row (a submenu moves with its items). 0 moved, 1 not.
int action_tree_can_move_up(const action_tree *t);
int action_tree_can_move_down(const action_tree *t);
int action_tree_move_up(action_tree *t);
int action_tree_move_down(action_tree *t);

void action_tree_get_controls(const action_tree *t, action_tree_controls *c);
