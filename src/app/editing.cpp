// Stand-ins for the editing services the input handlers call: undo, clipboard, edit mode.
#include "app/editing.h"
#include "app/pelmora.h"
#include "platform/sys.h"
#include "scene/scene.h"
#include "storage/xml.h"
#include <cstdio>

node_record clipboard;

// No snapshots are kept yet: there is nothing to undo or redo.
void undo_push() {}
void undo_reset() {}
void redo_reset() {}
void undo_duplicate_check(int) {}
void undo_pop() {}
void redo_pop() {}

// Pasting places nothing yet: the page stays as it is.
void clipboard_paste(float, float) {}

// Edit mode without its checks: the grid takes the edit colours.
void page_edit_begin()
{
    app_mode = 1;
    scene_invalidate_floor();
}

