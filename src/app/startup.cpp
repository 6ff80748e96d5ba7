// Start-up and shutdown: single instance with hand-over, folders, options, the window, the
// subsystems in their fixed order, the home page and a page named on the command line.
// Every step keeps its order and its message; the main loop itself is in main_loop.cpp.
#include "app/editing.h"
#include "app/first_start.h"
#include "app/pelmora.h"
#include "app/startup.h"
#include "commands/app_import.h"
#include "app/update.h"
#include "app/window_state.h"
#include "app/find.h"
#include "app/use.h"
#include "commands/misc.h"
#include "dialogs/dialog_object.h"
#include "dialogs/dialog_page.h"
#include "dialogs/splash_screen.h"
#include "gl/vorn_gl.h"
#include "models/model.h"
#include "models/object_files.h"
#include "net/http_client.h"
#include "page/node.h"
#include "platform/event_queue.h"
#include "platform/folders.h"
#include "platform/instance.h"
#include "platform/sys.h"
#include "platform/window.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "storage/page_folder.h"
#include "storage/xml.h"
#include "support/console.h"
#include "support/mouse.h"
#include "support/paths.h"
#include "support/safe_file.h"
#include "support/timer.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

int last_host_model_used = -1, last_page_model_used = -1;
const char window_title[] = "Pelmora";

static const char app_caption[] = "Pelmora";
// 1 when options.xml was written by a newer version: this run uses the defaults and must
// not write them over that file, or the newer version's settings would be lost.
static int app_options_from_newer_version;

static int app_show(const char *text, int flags)
{
    splash_screen_hide();
    return sys_message_box(text, app_caption, flags);
}

// The caps of 1280 x 1024 hold up to a screen height of 1200. Above it they grow with the
// height, so the window covers the share of the screen it covers at 1920 x 1200; the field
// of view follows the same height, and the page shows as on that screen, only larger.
void app_window_size(int screen_width, int screen_height, int *width, int *height)
{
    int cap_width = 1280, cap_height = 1024;
    if (screen_height > 1200) {
        cap_width = (int)((int64_t)1280 * screen_height / 1200);
        cap_height = (int)((int64_t)1024 * screen_height / 1200);
    }
    *width = screen_width > cap_width ? cap_width : screen_width - 200;
    float ratio = screen_height > 0 ? (float)screen_width / (float)screen_height : 1.0f;
    *height = ratio >= 1.55f ? screen_height - 100 : screen_height - 200;
    if (*height > cap_height)
        *height = cap_height;
}

// The path a command line names: the text inside its quotes, or all of it. 1 when it fits.
static int app_command_line_path(const char *text, char *path, size_t cap)
{
    const char *quote = strchr(text, '"');
    const char *start = quote ? quote + 1 : text;
    const char *end = strrchr(start, '"');
    size_t length = end ? (size_t)(end - start) : strlen(start);
    if (length >= cap)
        return 0;
    memcpy(path, start, length);
    path[length] = 0;
    return 1;
}

// A page is named by its ending, or, for a page renamed without one (which the file
// manager still recognises as a page by its content), by naming an existing regular file.
int app_names_page(const char *command_line)
{
    if (!command_line[0])
        return 0;
    if (strstr(command_line, ".pelm") || strstr(command_line, ".xml"))
        return 1;
    char path[261];
    struct stat st;
    return app_command_line_path(command_line, path, sizeof path) && path[0] && stat(path, &st) == 0 &&
           S_ISREG(st.st_mode);
}

// Removes what killed writes of an earlier run left beside the pages and the options.
static void app_remove_leftovers()
{
    page_folder_remove_leftovers(page_dir_location, page_template_dir_location);
    char options_folder[300];
    if (local_data_location[0] &&
        snprintf(options_folder, sizeof options_folder, "%s/Pelmora", local_data_location) < (int)sizeof options_folder)
        safe_file_remove_leftovers(options_folder, nullptr, nullptr, nullptr);
}

// Copies folder into page_dir_location when it fits with its closing "/". 1 when it does
// not: a cut folder would be another folder, so start-up ends after saying so.
static int app_take_page_folder(const char *folder, const char *message)
{
    if (strlen(folder) + 2 > sizeof page_dir_location) {
        char text[600];
        snprintf(text, sizeof text, "%s\n\n%s\n", message, folder);
        app_show(text, SYS_MB_OK | SYS_MB_ICONSTOP);
        return 1;
    }
    str_copy(page_dir_location, folder, sizeof page_dir_location);
    return 0;
}

// 1 when this start made the page folder from the templates.
static int app_page_folder_made_now = 0;

int app_resolve_page_folder()
{
    char text[600];
    int made_now = 0;
    if (pelmora_options.page_folder[0]) {
        if (app_take_page_folder(pelmora_options.page_folder, "Failed to open page folder...") != 0)
            return 1;
        if (!page_folder_exists(page_dir_location)) {
            snprintf(text, sizeof text, "Failed to open page folder...\n\n%s\n", page_dir_location);
            app_show(text, SYS_MB_OK | SYS_MB_ICONSTOP);
        }
    } else {
        char documents[261] = "";
        if (platform_documents_folder(documents, sizeof documents) != 0)
            app_show("Failed to locate users documents folder.", SYS_MB_OK | SYS_MB_ICONSTOP);
        char folder[300];
        snprintf(folder, sizeof folder, "%s/Pelmora Pages", documents);
        if (app_take_page_folder(folder, "Failed to create page folder...") != 0)
            return 1;
        // A missing folder is made complete or not at all: a half-filled one would never
        // be refilled, since an existing folder is left as it is.
        made_now = !page_folder_exists(page_dir_location);
        if (page_folder_create(page_dir_location, page_template_dir_location) != 0) {
            snprintf(text, sizeof text, "Failed to create page folder...\n\n%s\n", page_dir_location);
            app_show(text, SYS_MB_OK | SYS_MB_ICONSTOP);
            made_now = 0;
        }
    }
    page_folder_append_slash(page_dir_location, sizeof page_dir_location);
    app_page_folder_made_now = made_now;
    app_remove_leftovers();
    return 0;
}

int open_page_from_command_line(const char *text)
{
    char path[261];
    // A path cut to fit would name another file: refuse it as unreadable instead.
    if (!app_command_line_path(text, path, sizeof path))
        return PAGE_READ_UNREADABLE;
    char title[PAGE_TITLE_SIZE];
    generate_page_name_from_file_name(path, title);
    int result = scene_load_page(path, title);
    if (result == PAGE_READ_OK)
        app_interaction.open_mode = 1;
    return result;
}

static void app_graphics_check()
{
    if (pelmora_options.good_graphics_card != 1 || pelmora_options.disable_graphics_card_warning != 0)
        return;
    if (!graphics_adapter_check())
        return;
    app_show("Pelmora couldn\u2019t find a 3D accelerated graphics adapter.\n\n"
             "Pelmora will still work just fine, but to speed things up, some graphics options will be disabled.\n\n"
             "If you think that your PC does have a 3D capable graphics card, make sure that you have the correct drivers for it installed.",
             SYS_MB_OK | SYS_MB_ICONINFORMATION);
    pelmora_options.good_graphics_card = 0;
    pelmora_options.disable_graphics_card_warning = 1;
    if (!app_options_from_newer_version)
        xml_save_options();
    // The marker goes beside the options: the program's own folder may be read-only.
    char marker[300];
    if (local_data_location[0] &&
        snprintf(marker, sizeof marker, "%s/Pelmora/gcard", local_data_location) < (int)sizeof marker)
        safe_file_write(marker, "", 0);
}

// 1 when the options file is not a Pelmora file: start-up ends after saying so.
static int app_load_options()
{
    options_set_defaults();
    for (int i = 0; i < 3; i++)
        scene_floor.colour[i] = SCENE_START_COLOUR[i];
    scene_floor.colour[3] = PAGE_COLOUR_ALPHA;
    scene_floor.colour_default = 1;
    int result = xml_load_options();
    if (result == 3) {
        app_show("options.xml is not valid Pelmora file.  Please correct or remove the file.",
                 SYS_MB_OK | SYS_MB_ICONSTOP);
        return 1;
    }
    if (result == 4) {
        app_options_from_newer_version = 1;
        options_set_defaults();
        app_show("The options.xml apears to be from a newer version of Pelmora.\n\n"
                 "It will be ignored, and default options will be used instead.",
                 SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
    }
    return 0;
}

static void app_resolve_folders()
{
    if (platform_exe_folder(exe_location, sizeof exe_location) != 0)
        str_copy(exe_location, "./", sizeof exe_location);
    if (platform_local_data_folder(local_data_location, sizeof local_data_location) != 0)
        local_data_location[0] = 0;
}

static void app_init_subsystems()
{
    timer_init(&frame_timer);
    console_start();
    mouse_init();
    model_init();
    node_init_nodes();
    scene_init();
    scene_floor_init();
    scene_invalidate_floor();
    clipboard_init();
    undo_init();
    app_interaction_connect_scene();
    dialog_object_init();
    dialog_page_init();
    dialog_update_connect();
    // The model catalogue is read on its own thread from here on; the dialogs that list
    // models wait for it.
    object_files_init();
    object_files_background_load();
}

static const char *app_start_result_message(int result)
{
    if (result == PAGE_READ_TOO_MANY)
        return "The Home Page (home.pelm) contains too many items and cannot be loaded.";
    return xml_page_result_message(result);
}

// Loads the home page and the command-line page; returns the result that counts.
static int app_open_first_pages(const char *command_line)
{
    char home[300];
    snprintf(home, sizeof home, "%shome.pelm", page_dir_location);
    char home_xml[300];
    snprintf(home_xml, sizeof home_xml, "%shome.xml", page_dir_location);
    struct stat st;
    if (stat(home, &st) != 0 && stat(home_xml, &st) == 0)
        change_file_extensions(page_dir_location, ".xml", ".pelm");

    scene_stack_depth = 0;
    int result = scene_load_page("home.pelm", "Home");
    app_interaction.open_mode = 0;
    if (app_names_page(command_line) && !strstr(command_line, "home.pelm")) {
        if (result == PAGE_READ_OK)
            scene_stack_push();
        result = open_page_from_command_line(command_line);
    }
    return result;
}

void app_program_subfolder(char *out, size_t cap, const char *name)
{
    char data[4096];
    if (paths_program_data_folder(exe_location, data, sizeof data) != 0 ||
        (size_t)snprintf(out, cap, "%s%s", data, name) >= cap)
        out[0] = 0;
}

// The part of start-up shared by the launcher and --render: everything up to the first
// drawn frame. command_line is the quoted page text (app_command_line_text) or empty.
// width and height, when above 0, replace the computed window size.
// Returns 0 when the pages loaded; otherwise the program must end.
int app_start(const char *command_line, int width, int height)
{
    srand((unsigned)time(nullptr));
    last_host_model_used = last_page_model_used = -1;
    app_resolve_folders();
    if (app_load_options() != 0)
        return 1;
    app_program_subfolder(object_dir_location, sizeof object_dir_location, "models/");
    app_program_subfolder(page_template_dir_location, sizeof page_template_dir_location, "pages/");
    if (app_resolve_page_folder() != 0)
        return 1;
    memset(app_interaction.keys, 0, sizeof app_interaction.keys);
    app_find_end();
    app_use_load();
    // Shown and painted during its 500 ms pause; start-up goes on behind it.
    if (pelmora_options.splash_screen == 1 && !scene_unattended)
        splash_screen_display();

    int screen_w, screen_h;
    gl_window_screen_size(&screen_w, &screen_h);
    screen_size_x = screen_w;
    screen_size_y = screen_h;
    app_window_size(screen_w, screen_h, &scene_floor.window_width, &scene_floor.window_height);
    // The window as the last run left it, while that place still lies on a screen; the
    // size for the screen otherwise. --render draws at the size for the screen or its own.
    app_window_state kept;
    int use_kept = !scene_unattended && width <= 0 && app_window_state_load(&kept) == 0;
    if (use_kept) {
        scene_floor.window_width = kept.place.width;
        scene_floor.window_height = kept.place.height;
    }
    if (width > 0 && height > 0) {
        scene_floor.window_width = width;
        scene_floor.window_height = height;
    }
    if (gl_create_window(window_title, scene_floor.window_width, scene_floor.window_height, screen_size_x,
                         screen_size_y, app_graphics_check) != 0) {
        app_show("Pelmora could not create its OpenGL window.", SYS_MB_OK | SYS_MB_ICONSTOP);
        return 1;
    }
    if (use_kept)
        gl_window_set_place(&kept.place);
    evq_set_redraw_hook(app_redraw_current_scene);
    scene_wait = app_transition_wait;
    gl_window_show();
    if (use_kept && kept.maximised)
        gl_window_set_maximised(1);
    gl_window_raise();
    app_interaction_new_window();

    app_init_subsystems();
    // Once the node tables and models are ready. A home page that cannot be adapted stays
    // the template's copy, which still works wherever its programs are installed.
    if (app_page_folder_made_now) {
        first_start_adopt_defaults("home.pelm");
        // A new user's own programs are there from the first start on.
        app_import_applications(page_dir_location);
    }
    app_page_folder_made_now = 0;
    console_printf("exe location:  '%s'", exe_location);
    console_printf("obj location:  '%s'", object_dir_location);
    console_printf("template location: '%s'", page_template_dir_location);
    console_printf("page location: '%s'", page_dir_location);

    int result = app_open_first_pages(command_line);
    scene_resize(scene_floor.window_width, scene_floor.window_height);
    scene_request_redraw();
    if (mouse_trails > 0)
        mouse_disable_trails();
    // --render draws only the frame it saves.
    if (!scene_unattended)
        scene_draw();
    if (result != PAGE_READ_OK) {
        app_show(app_start_result_message(result), SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
        scene_stop();
        console_stop();
        gl_destroy_window();
        return result;
    }
    scene_invalidate_floor();
    scene_request_redraw();
    http_client_init_proxy_settings();
    // --render draws one frame and ends: it asks no server.
    if (!scene_unattended)
        auto_update_start();
    clipboard_used = 0;
    return 0;
}

void app_shutdown()
{
    auto_update_stop();
    app_find_end();
    app_find_folder_settle();
    // Leaving edit mode by quitting: copies no saved page links to go, unless the page could
    // not be saved (its edits, which may link to them, are not on disk).
    if (app_interaction.mode == 1 && scene_changed != 1)
        page_edit_remove_orphaned_copies();
    if (!scene_unattended)
        app_window_state_save();
    instance_stop();
    undo_stop();
    clipboard_stop();
    scene_stop();
    node_free_nodes();
    console_stop();
    gl_destroy_window();
    if (mouse_trails > 0)
        mouse_enable_trails();
}
