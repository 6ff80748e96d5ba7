// Stand-ins for the editing services the input handlers call (undo, clipboard, edit mode,
// the properties dialogs), and opening a page object's page one level down.
#include "app/editing.h"
#include "app/pelmora.h"
#include "platform/sys.h"
#include "scene/scene.h"
#include "storage/xml.h"
#include <cstdio>

node_record clipboard;
int dialog_node_id = -1;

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

// No dialog is shown yet: answered as if cancelled, so nothing changes.
int dialog_node_properties(int node)
{
    dialog_node_id = node;
    return 0;
}

int load_page(const char *file_name, const char *title)
{
    scene_page_out_transition(0);
    if (scene_stack_push() != 0) {
        sys_message_box("The maximum number of page levels has been reached.", "Pelmora",
                        SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
        reset_frame_timer();
        scene_page_in_transition(0);
        scene_request_redraw();
        scene_draw();
        return 1;
    }
    int result = scene_load_page(file_name, title);
    if (result != PAGE_READ_OK) {
        sys_message_box(xml_page_result_message(result), "Pelmora", SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
        reset_frame_timer();
        scene_stack_pop();
    }
    scene_floor_init();
    scene_page_in_transition(0);
    scene_invalidate_floor();
    open_mode = 0;
    scene_request_redraw();
    scene_draw();
    return 0;
}

// Page objects open their page; starting an object's command is not available yet, so an
// object's action reports that nothing was started.
int run_action(int i, int action)
{
    if (i < 0 || i >= node_total)
        return 1;
    node_record *n = &node[i];
    if (action < 0 || action >= n->action_total || !n->actions[action])
        return 1;
    if (n->type == NODE_PAGE) {
        if (n->action_total < 1 || !n->actions[0])
            return 1;
        char file[261], title[NODE_NAME_MAX + 1];
        snprintf(file, sizeof file, "%s", n->actions[0]->command);
        snprintf(title, sizeof title, "%s", n->name);
        load_page(file, title);
        return 0;
    }
    return 1;
}
