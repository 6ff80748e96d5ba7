// Tools for page and model authors: convert a page through the reader and writer, print a
// model's totals and materials, list the model catalogue, and render one frame to a PNG.
// Each loads files exactly as the launcher does.
#include "platform/sys.h"
#include "app/pelmora.h"
#include "app/startup.h"
#include "app/tools.h"
#include "commands/app_import.h"
#include "models/model.h"
#include "models/model_info.h"
#include "models/object_files.h"
#include "page/node.h"
#include "platform/folders.h"
#include "platform/window.h"
#include "scene/scene_draw.h"
#include "storage/options.h"
#include "storage/page_folder.h"
#include "storage/xml.h"
#include "support/paths.h"
#include "support/safe_file.h"
#include "support/timer.h"
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// A path as given on the command line, made absolute against the current folder.
static int tool_full_path(const char *path, char *out, int cap)
{
    if (path[0] == '/')
        return snprintf(out, cap, "%s", path) < cap ? 0 : 1;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd))
        return 1;
    return snprintf(out, cap, "%s/%s", cwd, path) < cap ? 0 : 1;
}

static void tool_models_beside_program()
{
    if (platform_exe_folder(exe_location, sizeof exe_location) != 0)
        str_copy(exe_location, "./", sizeof exe_location);
    app_program_subfolder(object_dir_location, sizeof object_dir_location, "models/");
}

// SIGTERM, SIGINT and SIGHUP end the conversion as they would, but without leaving the
// temporary file of a write in progress behind.
static void tool_on_signal(int sig)
{
    safe_file_remove_current_temp();
    signal(sig, SIG_DFL);
    raise(sig);
}

static void tool_clean_up_when_killed()
{
    static const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction action = {};
    action.sa_handler = tool_on_signal;
    sigemptyset(&action.sa_mask);
    for (int sig : signals)
        sigaction(sig, &action, nullptr);
}

// What an earlier conversion to the same file left when it was killed outright.
static void tool_remove_leftovers_of(const char *path)
{
    char folder[1000];
    const char *slash = strrchr(path, '/');
    if (!slash || snprintf(folder, sizeof folder, "%.*s", (int)(slash - path) + 1, path) >= (int)sizeof folder)
        return;
    safe_file_remove_leftovers(folder, slash + 1, nullptr, nullptr);
}

int tool_convert_page(const char *in, const char *out)
{
    char in_path[1000], out_path[1000];
    if (tool_full_path(in, in_path, sizeof in_path) != 0 || tool_full_path(out, out_path, sizeof out_path) != 0) {
        fprintf(stderr, "%s\n", xml_page_result_message(1));
        return 1;
    }
    tool_clean_up_when_killed();
    tool_remove_leftovers_of(out_path);
    options_set_defaults();
    tool_models_beside_program();
    model_init();
    node_init_nodes();
    page_properties props{};
    int renamed = 0;
    int result = xml_read_page(in_path, &props, &renamed);
    if (result != PAGE_READ_OK) {
        fprintf(stderr, "%s\n", xml_page_result_message(result));
        return result;
    }
    if (xml_save_page(out_path, &props) != 0) {
        fprintf(stderr, "Failed to write page file.\n");
        return 6;
    }
    return 0;
}

int tool_model_info(const char *file)
{
    char path[1000];
    if (tool_full_path(file, path, sizeof path) != 0) {
        fprintf(stderr, "Failed to load model.\n");
        return 1;
    }
    char *slash = strrchr(path, '/');
    *slash = 0;
    if (snprintf(object_dir_location, sizeof object_dir_location, "%s/", path) >= (int)sizeof object_dir_location) {
        fprintf(stderr, "Failed to load model.\n");
        return 1;
    }
    model_record m{};
    if (model_load(slash + 1, &m, 1.0f) != 0) {
        fprintf(stderr, "Failed to load model.\n");
        return 1;
    }
    model_info_print(&m, stdout);
    model_unload(&m);
    return 0;
}

int tool_list_models()
{
    tool_models_beside_program();
    object_files_init();
    object_files_load();
    object_files_print(stdout);
    return 0;
}

// Draws one frame of the started launcher and writes it as a PNG. Message boxes were
// answered unattended. 0 when the picture was written; 1, with the reason on standard
// error, when start-up ended (a page that did not load) or the picture was not written.
int app_render(const char *out_png, const char *page, int width, int height)
{
    scene_unattended = 1;
    char command_line[300];
    app_command_line_text(page, command_line, sizeof command_line);
    if (app_start(command_line, width, height) != 0) {
        fprintf(stderr, "pelmora: no picture written: the launcher did not start\n");
        return 1;
    }
    // Wait until the window is on screen, so the back buffer has its final size.
    uint32_t start = timer_get_time_ms(&frame_timer);
    while (!gl_window_is_exposed() && timer_get_time_ms(&frame_timer) - start < 3000)
        sys_process_events(10);
    sys_process_events(0);
    gl_window_make_current();
    scene_resize(scene_floor.window_width, scene_floor.window_height);
    // The extents come from the projection alone, so the one frame drawn culls against them.
    scene_refresh_view_extents();
    scene_draw_frame();
    int failed = gl_window_save_png(out_png);
    app_shutdown();
    if (failed) {
        fprintf(stderr, "Failed to write %s\n", out_png);
        return 1;
    }
    return 0;
}

// The launcher's page folder: the options' choice, else "Pelmora Pages" in the documents
// folder, made from the templates when it is missing, as the first start makes it.
static int tool_default_page_folder(char *out, int cap)
{
    if (platform_local_data_folder(local_data_location, sizeof local_data_location) != 0)
        local_data_location[0] = 0;
    if (xml_load_options() != 0)
        options_set_defaults();
    if (pelmora_options.page_folder[0])
        return snprintf(out, cap, "%s", pelmora_options.page_folder) < cap ? 0 : 1;
    char documents[PATH_MAX];
    if (platform_documents_folder(documents, sizeof documents) != 0)
        return 1;
    if (snprintf(out, cap, "%s/Pelmora Pages", documents) >= cap)
        return 1;
    char templates[PATH_MAX];
    app_program_subfolder(templates, sizeof templates, "pages/");
    return page_folder_create(out, templates);
}

int tool_import_applications(const char *folder)
{
    options_set_defaults();
    tool_models_beside_program();
    char path[PATH_MAX];
    int found = folder ? tool_full_path(folder, path, sizeof path) : tool_default_page_folder(path, sizeof path);
    if (found != 0 || !page_folder_exists(path)) {
        fprintf(stderr, "pelmora: no page folder %s\n", found == 0 ? path : (folder ? folder : ""));
        return 1;
    }
    page_folder_append_slash(path, sizeof path);
    model_init();
    node_init_nodes();
    return app_import_applications(path) != 0;
}
