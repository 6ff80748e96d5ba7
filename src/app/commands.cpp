// The window commands the menus and shortcuts send to the main window. Each id does what its
// menu entry says; ids without an entry here do nothing yet.
#include "app/editing.h"
#include "app/input.h"
#include "app/pelmora.h"
#include "scene/scene.h"
#include <cstring>

static void app_command_cut()
{
    const int under = app_node_under_mouse();
    if (under < 0 || under >= node_total)
        return;
    undo_push();
    redo_reset();
    node_copy_node2(&clipboard, &node[under]);
    clipboard_used = 2;
    scene_cut_node_transition(under);
    if (strcmp(node[under].name, "Template") == 0)
        template_object_delete();
    node_delete_node(under);
    scene_request_redraw();
    scene_changed = 1;
}

void app_command(int id)
{
    switch (id) {
    case APP_COMMAND_CENTER_PAGE:
        scene_return_to_center_transition();
        break;
    case APP_COMMAND_CUT:
        if (app_mode == 1)
            app_command_cut();
        break;
    default:
        if (id >= 2000 && id < 2000 + MAX_ACTIONS)
            action_menu_command(id - 2000);   // an action menu's entry
        break;
    }
}
