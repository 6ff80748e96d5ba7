// Editing services the input handlers call where the interaction needs them: the undo stack,
// the clipboard, entering edit mode, running a node's actions and the properties dialogs.
// Until their modules exist these keep the program correct and change nothing they cannot.
#pragma once
#include "page/node.h"

// Undo and redo by page snapshots.
void undo_push();
void undo_reset();
void redo_reset();
void undo_duplicate_check(int node);
void undo_pop();
void redo_pop();

// The clipboard record and pasting it at the floor point (x, y) in view coordinates.
extern node_record clipboard;
void clipboard_paste(float x, float y);

// Enters page edit mode.
void page_edit_begin();

// Runs action index of node: a page object opens its page one level down. 0 when a page
// was opened (or its opening attempted) or a command started; 1 otherwise.
int run_action(int node, int action);
// Opens a page one level down with the page turns. 0 after the attempt (a failed page is
// reported and the previous page comes back); 1 when the page stack is full.
int load_page(const char *file_name, const char *title);

// The node the properties dialogs work on, and the dialog for it (object, page or label).
// 1 when the user pressed OK.
extern int dialog_node_id;
int dialog_node_properties(int node);
