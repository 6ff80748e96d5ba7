// The dialogs' entry points for the commands: each prepares its dialog's data, frees the
// models' display lists around the dialog (its preview draws with a context of its own),
// runs the window, and carries out what a confirmed dialog leaves to its caller.
#include "app/dialogs.h"
#include "app/editing.h"
#include "app/input.h"
#include "app/interaction.h"
#include "app/pelmora.h"
#include "app/update.h"
#include "dialogs/update_dialog.h"
#include "models/model_draw.h"
#include "platform/window.h"
#include "scene/scene.h"
#include "scene/scene_text.h"
#include "storage/options.h"

int dialog_node_id = -1;

// Display lists belong to the context that made them: the main window's are freed before a
// dialog with a model preview opens (the preview frees its own as it closes).
static void dialog_free_main_lists()
{
    gl_window_make_current();
    model_free_display_lists();
}

// A confirmed dialog has written its node: the steps to redo belonged to the page before.
static int dialog_ended(int result)
{
    if (result != DIALOG_OK)
        return DIALOG_CANCEL;
    redo_reset();
    return DIALOG_OK;
}

void dialog_floor_point(int window_x, int window_y, float *x, float *y)
{
    app_input_gl.unproject(window_x, window_y, x, y, scene_floor.depth);
}

int dialog_object()
{
    static dialog_object_state state;
    dialog_free_main_lists();
    dialog_object_open(&state);
    int result = dialog_ui_object(&state);
    gl_window_make_current();
    return dialog_ended(result);
}

int dialog_page()
{
    static dialog_page_state state;
    dialog_free_main_lists();
    dialog_page_open(&state);
    int result = dialog_ui_page(&state);
    gl_window_make_current();
    return dialog_ended(result);
}

int dialog_new_object(int window_x, int window_y)
{
    dialog_node_id = -1;
    float x = 0, y = 0;
    dialog_floor_point(window_x, window_y, &x, &y);
    dialog_object_set_place(x, y);
    dialog_object_set_node(-1);
    return dialog_object();
}

int dialog_new_page(int window_x, int window_y)
{
    dialog_node_id = -1;
    dialog_page_set_node(-1);
    float x = 0, y = 0;
    dialog_floor_point(window_x, window_y, &x, &y);
    dialog_page_set_place(x, y);
    return dialog_page();
}

int dialog_node_properties(int id)
{
    dialog_node_id = id;
    if (id < 0 || id >= node_total)
        return 0;
    if (node[id].type == NODE_OBJECT) {
        dialog_object_set_node(id);
        return dialog_object() == DIALOG_OK;
    }
    if (node[id].type == NODE_PAGE) {
        dialog_page_set_node(id);
        return dialog_page() == DIALOG_OK;
    }
    if (node[id].type == NODE_LABEL)
        return dialog_edit_label() == 1;
    return 0;
}

void dialog_update_connect()
{
    update_dialog_update.offer_text = auto_update_offer_text;
    update_dialog_update.connecting_text = auto_update_connecting_text;
    update_dialog_update.status_text = auto_update_status_text;
    update_dialog_update.server_address = auto_update_server_address;
    update_dialog_update.start_installer = auto_update_start_installer;
    update_dialog_update.cancel_download = auto_update_cancel_download;
    update_dialog_update.installer_file = auto_update_file_name;
    update_dialog_start_download = auto_update_start_download;
}

void dialog_about()
{
    dialog_ui_about();
    gl_window_make_current();
    reset_frame_timer();
}

int dialog_options()
{
    static dialog_options_state state;
    options_colour_change_flag = 0;
    dialog_options_folder_change_reload = 0;
    dialog_options_recreate_window = 0;
    dialog_options_fonts_changed = 0;
    dialog_options_open(&state);
    int result = dialog_ui_options(&state) == DIALOG_OK ? DIALOG_OK : DIALOG_CANCEL;
    gl_window_make_current();
    if (result == DIALOG_OK) {
        if (dialog_options_fonts_changed)
            scene_fonts_init();
        if (dialog_options_recreate_window)
            toggle_fsaa();
        // The colour transition and the new page folder's home page are the command's
        // (app_after_options_dialog): an edited page is saved into its old folder first.
        scene_request_redraw();
    }
    reset_frame_timer();
    return result;
}
