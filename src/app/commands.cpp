// The window commands the menus and shortcuts send to the main window: the page editing
// commands (new nodes, properties, links, alignment, the clipboard, delete, undo and redo,
// revert, the page centre and colour), the mode switches and the options and About boxes.
// Every change is bracketed by the undo stack: a step before it, dropped again when the
// change was cancelled or left the node as it was.
#include "app/commands.h"
#include "commands/app_import.h"
#include "app/editing.h"
#include "app/input.h"
#include "app/pelmora.h"
#include "platform/sys.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "storage/xml.h"
#include "support/paths.h"
#include <cstdio>
#include <cstring>

struct app_colour_entry {
    float red, green, blue;
};
// Blue, Gray, Turquoise, Purple, Orange, Black: the "Page Color" entries 1200 to 1205.
static const app_colour_entry app_page_colour_table[] = {
    {0.07f, 0.13f, 0.19f}, {0.14f, 0.14f, 0.14f}, {0.05f, 0.19f, 0.18f},
    {0.11f, 0.09f, 0.19f}, {0.25f, 0.13f, 0.0f},  {0.0f, 0.0f, 0.0f},
};
static_assert(sizeof app_page_colour_table / sizeof app_page_colour_table[0] ==
              MENU_ID_COLOUR_LAST - MENU_ID_COLOUR_FIRST + 1);

static void app_box(const char *text, int flags)
{
    sys_message_box(text, "Pelmora", flags);
    reset_frame_timer();
}

static int app_ask(const char *text)
{
    const int answer = sys_message_box(text, "Pelmora", SYS_MB_YESNO | SYS_MB_ICONQUESTION);
    reset_frame_timer();
    return answer == SYS_IDYES;
}

// The node index under the mouse, or -1 (a navigation button is no node).
static int app_command_node()
{
    const int under = app_node_under_mouse();
    const int i = app_node_by_pick(under);
    if (i >= 0)
        return i;
    return under >= 0 && under < node_total ? under : -1;
}

int app_page_full()
{
    if (node_total <= MAX_NODES - 1)
        return 0;
    app_box("The maximum number of items has been reached on this page.", SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
    return 1;
}

// Moves the other nodes out of node n's area while n is hidden, so it is not drawn or
// picked in the passes before it appears.
static void app_make_room(int n)
{
    node[n].mouse_state = 4;
    scene_nodes_avoid_node_area(n);
    node[n].mouse_state = 0;
}

static int app_is_template(int i)
{
    return node[i].type == NODE_OBJECT && strcmp(node[i].name, "Template") == 0;
}

// ---- creating nodes -------------------------------------------------------------------------

static void app_new_object()
{
    if (app_page_full())
        return;
    undo_push();
    redo_reset();
    if (dialog_new_object(pre_dialog_mouse_x, pre_dialog_mouse_y) != 1) {
        undo_reject();
        scene_request_redraw();
        return;
    }
    const int n = node_total - 1;
    app_make_room(n);
    scene_new_node_transition(n);
    scene_changed = 1;
    undo_duplicate_check(n);
    scene_request_redraw();
}

static const char *app_edit_now_load_message(int result)
{
    return result >= PAGE_READ_UNREADABLE && result <= PAGE_READ_SYNTAX ? xml_page_result_message(result)
                                                                       : "Failed to load page file.";
}

// Opens the page file a new page object made, one level down, still in edit mode.
static void app_edit_new_page_now(int n)
{
    char file[261] = "", title[NODE_NAME_SIZE];
    if (node[n].action_total > 0 && node[n].actions[0])
        str_copy(file, node[n].actions[0]->command.c_str(), sizeof file);
    str_copy(title, node[n].name, sizeof title);
    if (page_edit_save_changes() != 0)
        return;   // the page it leaves must be on disk first
    if (app_page_level_push("The maximum number of page levels has been reached on this page.") != 0)
        return;
    scene_floor_init();
    app_page_level_read(file, title, app_edit_now_load_message);
    undo_reset();   // the history belongs to the page left behind
    scene_page_in_transition(0);
    scene_draw();
}

static void app_new_page()
{
    dialog_node_id = -1;
    if (app_page_full())
        return;
    undo_push();
    redo_reset();
    if (dialog_new_page(pre_dialog_mouse_x, pre_dialog_mouse_y) != 1) {
        undo_reject();
        scene_request_redraw();
        return;
    }
    scene_changed = 1;
    const int n = node_total - 1;
    app_make_room(n);
    scene_new_node_transition(n);
    undo_duplicate_check(n);
    if (dialog_page_existing_page_linked() != 0 && app_ask("Do you want to edit this page now?"))
        app_edit_new_page_now(n);
}

static void app_new_label()
{
    dialog_node_id = -1;
    if (app_page_full())
        return;
    undo_push();
    redo_reset();
    if (dialog_edit_label() != 1) {
        undo_reject();
        return;
    }
    const int n = node_total - 1;
    app_make_room(n);
    undo_duplicate_check(n);
    scene_request_redraw();
    scene_changed = 1;
}

// ---- changing nodes -------------------------------------------------------------------------

static void app_properties(int i)
{
    dialog_node_id = i;
    undo_push();
    redo_reset();
    if (node[i].type == NODE_LABEL) {
        if (dialog_edit_label() == 1) {
            scene_changed = 1;
            scene_request_redraw();
            scene_draw();   // the label's new extents come from drawing its text
            scene_nodes_avoid_node_area(i);
        }
    } else if (dialog_node_properties(i) == 1) {
        scene_changed = 1;
        app_make_room(i);
    }
    undo_duplicate_check(i);
    scene_request_redraw();
}

static void app_align_with_grid(int i)
{
    undo_push();   // the redo steps stay unless the node moves
    scene_align_with_grid(i);
    undo_duplicate_check(i);
    scene_changed = 1;
}

// ---- clipboard ------------------------------------------------------------------------------

// Pastes the clipboard at view point (x, y) on the floor after the caller's undo_push: a
// paste that cannot happen drops that step again (a page file copy without a free name is
// refused with a message). 0 pasted.
static int app_paste_at(float x, float y)
{
    const int result = clipboard_paste(x, y);
    if (result == CLIPBOARD_PASTED)
        return 0;
    if (result == CLIPBOARD_NO_FREE_NAME)
        app_box("No free name was found for a copy of the page file.", SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
    undo_reject();
    return 1;
}

void app_copy(int i)
{
    node_copy_node2(&clipboard, &node[i]);
    clipboard_used = 1;
}

static void app_cut(int i)
{
    undo_push();
    redo_reset();
    node_copy_node2(&clipboard, &node[i]);
    clipboard_used = 2;
    scene_cut_node_transition(i);
    if (app_is_template(i))
        template_object_delete();
    node_delete_node(i);
    scene_request_redraw();
    scene_changed = 1;
}

int app_paste(int x, int y)
{
    if (app_page_full())
        return 1;
    undo_push();
    redo_reset();
    float px = 0, py = 0;
    app_input_gl.unproject(x, y, &px, &py, scene_floor.depth);
    if (app_paste_at(px, py) == 0)
        scene_changed = 1;   // a pasted node is an edit like any other: saved when editing ends
    scene_request_redraw();
    return 0;
}

static void app_paste_actions(int i)
{
    undo_push();
    redo_reset();
    clipboard_paste_actions(i);
    scene_changed = 1;
    undo_duplicate_check(i);
    if (app_is_template(i))
        template_object_load();   // objects made from now on take the pasted actions
}

// ---- deleting -------------------------------------------------------------------------------

static void app_delete_page_object(int i)
{
    undo_push();
    redo_reset();
    char file[261] = "";
    if (node[i].action_total > 0 && node[i].actions[0])
        str_copy(file, node[i].actions[0]->command.c_str(), sizeof file);
    scene_delete_node_transition(i);
    node_delete_node(i);
    scene_request_redraw();
    scene_draw();
    if (strcmp(file, "home.pelm") == 0)
        return;   // the home page's file is never offered for deletion
    if (pelmora_options.confirm_page_file_delete == 1 &&
        !app_ask("The Page has been deleted.\nDo you also want to delete the page file?"))
        return;
    if (xml_delete_page(file) != 0)
        app_box("Failed to remove page file", SYS_MB_OK | SYS_MB_ICONSTOP);
    // The page must never point at a deleted file, and no undo may bring the link back.
    page_edit_save_changes();
    undo_reset();
}

static void app_delete(int i)
{
    if (pelmora_options.confirm_object_delete == 1 && !app_ask("Are you sure?"))
        return;
    if (node[i].type == NODE_PAGE) {
        app_delete_page_object(i);
        return;
    }
    undo_push();
    redo_reset();
    scene_delete_node_transition(i);
    if (app_is_template(i))
        template_object_delete();
    node_delete_node(i);
    scene_request_redraw();
}

// ---- history and the page -------------------------------------------------------------------

static void app_revert_to_saved()
{
    const float x = scene_floor.x, y = scene_floor.y;
    scene_changed = 0;
    scene_page_out_transition(1);
    scene_load_page(scene_page_file_name, scene_page_title);
    scene_floor.x = x;
    scene_floor.y = y;
    scene_invalidate_floor();
    app_interaction.mode = 0;
    app_interaction.align_mode = 0;
    page_edit_remove_orphaned_copies();
    scene_page_in_transition(1);
    undo_reset();
    scene_draw();
}

// The Applications pages follow what is installed: the import runs again over the page
// folder, then the page shown is read again where the view stands. Only offered outside
// editing, so no unsaved edit is in the tables the import reuses.
static void app_update_applications()
{
    if (app_interaction.mode == 1)
        return;
    const float x = scene_floor.x, y = scene_floor.y;
    if (app_import_applications(page_dir_location) != 0)
        app_box("Some of the Applications pages could not be updated.", SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
    scene_load_page(scene_page_file_name, scene_page_title);
    scene_floor.x = x;
    scene_floor.y = y;
    scene_invalidate_floor();
    scene_draw();
}

static void app_set_page_center()
{
    app_box("The Page Center has been set.", SYS_MB_OK | SYS_MB_ICONINFORMATION);
    scene_floor.home_x = scene_floor.x;
    scene_floor.home_y = scene_floor.y;
    scene_changed = 1;
}

static void app_page_colour(int id)
{
    const app_colour_entry &c = app_page_colour_table[id - MENU_ID_COLOUR_FIRST];
    scene_page_colour_transition(c.red, c.green, c.blue);
    scene_floor.colour_default = 0;
    scene_changed = 1;
}

static void app_default_page_colour()
{
    const page_colour_option &c = pelmora_options.default_page_colour;
    scene_page_colour_transition(c.red, c.green, c.blue);
    scene_floor.colour_default = 1;
    scene_changed = 1;
}

// ---- options --------------------------------------------------------------------------------

// After the options dialog moved the page folder: the edited page is saved into the folder
// it came from, and only then is the new folder's home page opened.
static void app_reload_after_folder_change(const char *old_folder)
{
    if (app_interaction.mode == 1 && scene_changed == 1) {
        if (!strchr(scene_page_file_name, '/')) {
            char path[XML_PATH_SIZE];
            snprintf(path, sizeof path, "%s%s", old_folder, scene_page_file_name);
            if (strlen(path) >= sizeof scene_page_file_name) {
                page_edit_report_save_failure(path);
                return;
            }
            str_copy(scene_page_file_name, path, sizeof scene_page_file_name);
        }
        if (page_edit_save_changes() != 0)
            return;
    }
    page_edit_cancel();
    scene_page_out_transition(0);
    scene_stack_depth = 0;
    scene_load_page("home.pelm", "Home");
    app_show_read_page();
}

void app_after_options_dialog(const char *old_folder)
{
    if (options_colour_change_flag == 1 && scene_floor.colour_default == 1) {
        const page_colour_option &c = pelmora_options.default_page_colour;
        scene_page_colour_transition(c.red, c.green, c.blue);
    }
    if (dialog_options_folder_change_reload == 1)
        app_reload_after_folder_change(old_folder);
}

static void app_options()
{
    char old_folder[sizeof page_dir_location];
    str_copy(old_folder, page_dir_location, sizeof old_folder);
    dialog_options();
    app_after_options_dialog(old_folder);
}

// ---- dispatch -------------------------------------------------------------------------------

// The commands that work on the node under the mouse; they do nothing without one.
static void app_node_command(int id)
{
    if (id == MENU_ID_DELETE || id == MENU_ID_REMOVE_LINKS)
        scene_changed = 1;   // also when the node is missing or the deletion is cancelled
    const int i = app_command_node();
    if (i < 0)
        return;
    switch (id) {
    case MENU_ID_DELETE: app_delete(i); break;
    case MENU_ID_DRAW_LINK:
        app_interaction.line_draw_mode = 1;
        app_interaction.line_from_node = i;
        app_interaction.line_to_node = -1;
        break;
    case MENU_ID_REMOVE_LINKS:
        undo_push();
        redo_reset();
        node_remove_lines(i);
        break;
    case MENU_ID_PROPERTIES: app_properties(i); break;
    case MENU_ID_ALIGN_OBJECT:
        app_interaction.align_mode = 1;
        app_interaction.align_from_node = i;
        break;
    case MENU_ID_ALIGN_GRID: app_align_with_grid(i); break;
    case MENU_ID_CUT: app_cut(i); break;
    case MENU_ID_COPY: app_copy(i); break;
    case MENU_ID_PASTE_ACTIONS: app_paste_actions(i); break;
    default: break;
    }
}

// 1 for the ids whose menus exist only while the page is edited.
static int app_edit_only(int id)
{
    return (id >= MENU_ID_FINISH_EDITING && id <= MENU_ID_ALIGN_GRID) || id == MENU_ID_REVERT ||
           (id >= MENU_ID_SET_PAGE_CENTER && id <= MENU_ID_REDO) ||
           (id >= MENU_ID_COLOUR_FIRST && id <= MENU_ID_COLOUR_LAST) ||
           id == MENU_ID_COLOUR_DEFAULT || id == MENU_ID_COLOUR_CUSTOM;
}

static void app_unknown_command(int id)
{
    char text[64];
    snprintf(text, sizeof text, "Unkonwn option (%d).", id);
    sys_message_box(text, "Not implemented", SYS_MB_OK);
}

void app_command(int id)
{
    if (id >= MENU_ID_ACTION_FIRST) {
        if (id < MENU_ID_ACTION_FIRST + MAX_ACTIONS)
            action_menu_command(id - MENU_ID_ACTION_FIRST);   // an action menu's entry
        return;
    }
    if (app_edit_only(id) && app_interaction.mode != 1)
        return;   // a stale menu entry or shortcut from before editing ended
    switch (id) {
    case MENU_ID_ABOUT: dialog_about(); break;
    case MENU_ID_OPTIONS: app_options(); break;
    case MENU_ID_EDIT_PAGE: page_edit_begin(); break;
    case MENU_ID_FINISH_EDITING: page_edit_end(); break;
    case MENU_ID_NEW_OBJECT: app_new_object(); break;
    case MENU_ID_NEW_PAGE: app_new_page(); break;
    case MENU_ID_NEW_LABEL: app_new_label(); break;
    case MENU_ID_DELETE:
    case MENU_ID_DRAW_LINK:
    case MENU_ID_REMOVE_LINKS:
    case MENU_ID_PROPERTIES:
    case MENU_ID_ALIGN_OBJECT:
    case MENU_ID_ALIGN_GRID:
    case MENU_ID_CUT:
    case MENU_ID_COPY:
    case MENU_ID_PASTE_ACTIONS: app_node_command(id); break;
    case MENU_ID_REVERT: app_revert_to_saved(); break;
    case MENU_ID_CENTER_PAGE: scene_return_to_center_transition(); break;
    case MENU_ID_UPDATE_APPLICATIONS: app_update_applications(); break;
    case MENU_ID_SET_PAGE_CENTER: app_set_page_center(); break;
    case MENU_ID_PASTE: app_paste(pre_dialog_mouse_x, pre_dialog_mouse_y); break;
    case MENU_ID_UNDO:
        undo_pop();
        scene_request_redraw();
        break;
    case MENU_ID_REDO:
        redo_pop();
        scene_request_redraw();
        break;
    case MENU_ID_COLOUR_DEFAULT: app_default_page_colour(); break;
    case MENU_ID_COLOUR_CUSTOM: get_custom_colour_menu(); break;
    default:
        if (id >= MENU_ID_COLOUR_FIRST && id <= MENU_ID_COLOUR_LAST)
            app_page_colour(id);
        else
            app_unknown_command(id);
        break;
    }
    reset_frame_timer();
}
