// The context menus of the main window: the page state read into the menu's items, the
// menu shown through the painted popup at the mouse, and the choice carried out as a
// window command.
#include "app/menus.h"
#include "app/commands.h"
#include "app/editing.h"
#include "app/pelmora.h"
#include "commands/app_import.h"
#include "menus/menu_build.h"
#include "menus/menu_ui.h"
#include "page/node.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "support/mouse.h"
#include <cstring>

static menu_tree menu_shown;

static void menu_read_page_state(int node_index, menu_page_state *s)
{
    s->action_menu_title = pelmora_options.action_menu_title;
    s->action_menu_icons = pelmora_options.action_menu_icons;
    s->clipboard_filled = clipboard_used != 0;
    s->clipboard_has_actions = clipboard_paste_actions_available() == 0;
    s->undo_possible = undo_available() == 0;
    s->redo_possible = redo_available() == 0;
    s->page_changed = scene_changed != 0;
    s->colour_default = scene_floor.colour_default == 1;
    s->node_has_links = node_index >= 0 && line_does_node_have_lines(node_index) == 0;
    const char *slash = strrchr(scene_page_file_name, '/');
    s->applications_page = app_import_is_own_page(slash ? slash + 1 : scene_page_file_name);
}

int menu_show_menu(int kind, int node_index)
{
    if (!menu_pictures_loaded)
        menu_init();
    const node_record *n = node_index >= 0 && node_index < node_total ? &node[node_index] : nullptr;
    menu_page_state state;
    menu_read_page_state(n ? node_index : -1, &state);
    if (menu_build(&menu_shown, kind, n, &state) != 0)
        return -1;
    const int chosen = menu_ui_track(&menu_shown, mouse.x, mouse.y);
    menu_free_memory(&menu_shown);
    if (chosen > 0)
        app_command(chosen);
    return chosen;
}
