// Running a node's actions and opening a page one level down.
#include "app/actions.h"
#include "app/input.h"
#include "app/pelmora.h"
#include "commands/run_program.h"
#include "menus/menu_ui.h"
#include "platform/sys.h"
#include "platform/window.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "storage/xml.h"
#include "support/utf8.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

static const char ACTION_START_FAILED[] =
    "Pelmora failed to execute the action.\n\nMake sure that you have specified the full path to the executable.";
static const char ACTION_PAGE_SUFFIX[] = ".pelm";

// Room for a command of ACTION_COMMAND_MAX characters with the name put in. A longer
// command is cut here after at least ACTION_COMMAND_MAX + 1 characters' worth of bytes, so
// what reaches the program starter is still over the limit: it is refused, never run cut.
static constexpr size_t ACTION_RUN_SIZE = utf8_field_size(ACTION_COMMAND_MAX + 1) + 4 * NODE_NAME_SIZE;

// The node's name put for each spelling of the name variable, in this order.
static void action_substitute_name(char *command, const char *name)
{
    static const char *const names[] = {"$NAME", "$name", "${NAME}", "${name}"};
    for (const char *variable : names)
        variable_substitute(command, variable, name, (int)ACTION_RUN_SIZE);
}

// A command that names a page file: longer than the suffix and whose first ".pelm" ends it.
static int action_names_page(const char *command)
{
    const size_t length = strlen(command), suffix = sizeof ACTION_PAGE_SUFFIX - 1;
    const char *first = strstr(command, ACTION_PAGE_SUFFIX);
    return length > suffix && first && (size_t)(first - command) == length - suffix;
}

int run_action(int i, int action)
{
    if (i < 0 || i >= node_total)
        return 1;
    node_record *n = &node[i];
    if (action < 0 || action >= n->action_total || !n->actions[action])
        return 1;
    std::vector<char> command(ACTION_RUN_SIZE);
    utf8_copy(command.data(), n->actions[action]->command.c_str(), command.size());
    action_substitute_name(command.data(), n->name);
    if (n->type == NODE_PAGE) {
        if (!n->actions[0])
            return 1;
        // Copies: opening the page replaces the node table the action lives in.
        const std::string file = n->actions[0]->command;
        char title[NODE_NAME_SIZE];
        snprintf(title, sizeof title, "%s", n->name);
        load_page(file.c_str(), title);
        return 0;
    }
    if (n->type != NODE_OBJECT)
        return 1;
    if (action_names_page(command.data())) {
        const std::string file = n->actions[action]->command;
        char title[sizeof n->actions[action]->name];
        snprintf(title, sizeof title, "%s", n->actions[action]->name);
        load_page(file.c_str(), title);
        return 0;
    }
    if (run_program(command.data()) == 0)
        return 0;
    sys_message_box(ACTION_START_FAILED, "Pelmora", SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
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
