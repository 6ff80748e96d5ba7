// Running a node's actions and opening a page one level down.
#include "app/actions.h"
#include "app/input.h"
#include "app/pelmora.h"
#include "app/most_used.h"
#include "app/use.h"
#include "commands/run_program.h"
#include "menus/menu_ui.h"
#include "platform/sys.h"
#include "platform/window.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "storage/xml.h"
#include <cstdio>
#include <cstring>
#include <string>

int app_page_level_push(const char *full_text)
{
    scene_page_out_transition(0);
    if (scene_stack_push() == 0)
        return 0;
    sys_message_box(full_text, "Pelmora", SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
    reset_frame_timer();
    scene_page_in_transition(0);
    scene_request_redraw();
    return 1;
}

int app_page_level_read(const char *file, const char *title, const char *(*failure_text)(int result))
{
    const int result = scene_load_page(file, title);
    if (result != PAGE_READ_OK) {
        sys_message_box(failure_text(result), "Pelmora", SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
        reset_frame_timer();
        scene_stack_pop();
    }
    return result;
}

int load_page(const char *file_name, const char *title)
{
    if (app_page_level_push("The maximum number of page levels has been reached.") != 0) {
        scene_draw();
        return 1;
    }
    app_page_level_read(file_name, title, xml_page_result_message);
    app_show_read_page();
    return 0;
}

void app_show_read_page()
{
    scene_floor_init();
    scene_page_in_transition(0);
    scene_invalidate_floor();
    app_interaction.open_mode = 0;
    scene_request_redraw();
    scene_draw();
}

static const char ACTION_PAGE_SUFFIX[] = ".pelm";

// A command that names a page file once the name is put in: longer than the suffix and
// whose first ".pelm" ends it.
static int action_names_page(const char *command, const char *name)
{
    std::string text(RUN_WORDS_TEXT, '\0');
    if (run_put_name(command, name, text.data(), RUN_WORDS_TEXT) != 0)
        return 0;
    const size_t length = strlen(text.c_str()), suffix = sizeof ACTION_PAGE_SUFFIX - 1;
    const char *first = strstr(text.c_str(), ACTION_PAGE_SUFFIX);
    return length > suffix && first && (size_t)(first - text.c_str()) == length - suffix;
}

// Tells the user that command (the name put in) could not be started, naming it.
static void action_report_failure(const char *command, const char *name, int result)
{
    std::string text(RUN_WORDS_TEXT, '\0');
    if (run_put_name(command, name, text.data(), RUN_WORDS_TEXT) != 0)
        text = command;
    std::string message(RUN_SHOWN_SIZE + 512, '\0');
    run_failure_message(text.c_str(), result, message.data(), (int)message.size());
    sys_message_box(message.c_str(), "Pelmora", SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
}

int run_action(int i, int action)
{
    if (i < 0 || i >= node_total)
        return 1;
    node_record *n = &node[i];
    if (action < 0 || action >= n->action_total || !n->actions[action])
        return 1;
    if (n->type == NODE_PAGE) {
        if (!n->actions[0])
            return 1;
        const std::string file = n->actions[0]->command, title = n->name;
        if (app_most_used_is(file.c_str()))
            app_most_used_write();   // the page shows the use table as it is now
        load_page(file.c_str(), title.c_str());
        return 0;
    }
    if (n->type != NODE_OBJECT)
        return 1;
    // Copies: opening a page replaces the node table the action lives in.
    const std::string command = n->actions[action]->command, name = n->name;
    if (action_names_page(command.c_str(), name.c_str())) {
        const std::string title = n->actions[action]->name;
        load_page(command.c_str(), title.c_str());
        return 0;
    }
    const int result = run_program_named(command.c_str(), name.c_str());
    if (result == RUN_STARTED) {
        app_use_count(scene_page_file_name, command.c_str());
        return 0;
    }
    action_report_failure(command.c_str(), name.c_str(), result);
    return 1;
}

int action_watch_poll()
{
    char command[RUN_SHOWN_SIZE];
    if (run_watch_poll(command, sizeof command) == 0)
        return 0;
    action_report_failure(command, nullptr, RUN_FAILED);
    return 1;
}

// The node index under the mouse record's position, or -1.
static int action_node_under_mouse()
{
    return app_node_by_pick(app_node_under_mouse());
}

void action_menu_command(int k)
{
    const int i = action_node_under_mouse();
    if (i < 0)
        return;
    if (node[i].type == NODE_PAGE) {
        run_action(i, 0);
        reset_frame_timer();
        return;
    }
    const int started = run_action(i, k) == 0;
    // The menu's loop had the keys: Shift counts when it was held as the entry was chosen;
    // and a Shift released meanwhile was never seen here.
    const int shift = app_interaction.keys[VK_SHIFT] || menu_ui_choice_shift();
    app_interaction.keys[VK_SHIFT] = 0;
    if (started && shift == 0 &&
        (pelmora_options.action_exit_any == 1 || pelmora_options.action_exit_action_1 == 1))
        run = 0;
    reset_frame_timer();
}
