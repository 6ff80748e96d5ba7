// Editing services the input handlers call where the interaction needs them: the undo stack,
// the clipboard and entering edit mode. (Actions: actions.h; dialogs: dialogs.h.)
// Until their modules exist these keep the program correct and change nothing they cannot.
#pragma once
#include "page/node.h"
#include "app/actions.h"
#include "app/dialogs.h"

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
