// The object properties dialog's data: what it edits (a node, or a new object at the floor
// point of the right click), the Details page's fields, the model chooser and the working
// copy of the actions, filled when the dialog opens and written to the node at OK.
#pragma once
#include "dialogs/action_tree.h"
#include "dialogs/dialog_models.h"

struct dialog_object_state {
    int node_id;                              // -1 for a new object
    char name[NODE_NAME_SIZE];
    char description[NODE_DESCRIPTION_SIZE];
    dialog_models models;
    action_tree actions;
};

extern int dialog_object_node_id;
extern float dialog_object_place_x, dialog_object_place_y;
extern int dialog_object_last_model_used;   // -1 until a confirmed dialog while remembering

// -1 into dialog_object_last_model_used (start-up).
void dialog_object_init();
// What the next dialog edits: a node index, or -1 for a new object.
void dialog_object_set_node(int node_id);
// Where a new object goes: a point in view coordinates at the floor's depth (the caller
// unprojects the window point); the floor's offset is added when the node is written.
void dialog_object_set_place(float x, float y);

// Fills the state for the node set: fields, the model shown and the working copy. Loads the
// model catalogue (waiting for its thread when it runs).
void dialog_object_open(dialog_object_state *s);
// The model id the viewer shows for the current selection.
int dialog_object_model_id(const dialog_object_state *s);
// OK: writes the state into the node (a new object becomes the next record). The caller has
// kept the selected action's edits. Returns the node's index, or -1 when the table is full.
int dialog_object_confirm(dialog_object_state *s);

// Delete: a submenu holding items asks once first ("No" keeps everything). 0 deleted, 1 kept.
int dialog_object_delete_selected(dialog_object_state *s);

// The command Test starts, as text: command with every spelling of the name variable
// replaced by name (cut to a node name's length), into out (261 bytes, cut there).
void dialog_object_test_text(const char *command, const char *name, char *out);
// Test: starts command with that name as a whole argument where the variable stands alone
// (run_program_named). 0 started or nothing to start; 1 it failed (after the message,
// which names the command).
int dialog_object_test(const char *command, const char *name);

// Browse: where the file chooser starts for the command in the edit, and the arguments
// kept behind the choice: on the command's program (an existing path, or a bare name
// found in PATH) with its arguments kept; else in the home folder ("HOME", ending in "/";
// "/" without one) with no arguments.
void dialog_object_browse_start(const char *command, char *start, char *arguments);
// The edit's text after choosing file: the file, then a blank and the kept arguments.
void dialog_object_browse_result(const char *file, const char *arguments, char *out);
