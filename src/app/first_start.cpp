// First-start home page: the page read into the node tables, the template objects found by
// the command of their first action, their commands replaced, the page written back.
#include "app/first_start.h"
#include "commands/default_apps.h"
#include "commands/run_program.h"
#include "page/node.h"
#include "scene/scene.h"
#include "storage/xml.h"
#include <cstring>

// The template home page's objects that start a desktop program, by the command of their
// first action there, and the kind of application each stands for.
struct first_start_object {
    const char *template_command;
    int kind;
};
static const first_start_object first_start_objects[] = {
    {"x-www-browser", DEFAULT_APP_BROWSER},
    {"sh -c \"xdg-open ~\"", DEFAULT_APP_FILES},
    {"gnome-text-editor", DEFAULT_APP_EDITOR},
    {"x-terminal-emulator", DEFAULT_APP_TERMINAL},
    {"gnome-calculator", DEFAULT_APP_CALCULATOR},
};
static const int first_start_object_total = sizeof first_start_objects / sizeof first_start_objects[0];

// The kind the node's first action stands for, or -1.
static int first_start_kind(const node_record *n)
{
    if (n->type != NODE_OBJECT || n->action_total < 1 || !n->actions[0] ||
        n->actions[0]->type != ACTION_COMMAND)
        return -1;
    for (int i = 0; i < first_start_object_total; i++)
        if (n->actions[0]->command == first_start_objects[i].template_command)
            return first_start_objects[i].kind;
    return -1;
}

// Empty, as the page reader leaves them before it reads (the action records stay for reuse).
static void first_start_clear_tables()
{
    node_total = 0;
    node_label_total = 0;
    line_init();
}

int first_start_adopt_defaults(const char *home_page)
{
    page_properties props = scene_page_properties();
    int renamed = 0;
    if (xml_read_page(home_page, &props, &renamed) != PAGE_READ_OK) {
        first_start_clear_tables();
        return 1;
    }
    // One look-up per kind: the page may hold a kind twice.
    char commands[DEFAULT_APP_TOTAL][RUN_TEXT_MAX * 4 + 1];
    int looked[DEFAULT_APP_TOTAL] = {}, found[DEFAULT_APP_TOTAL] = {};
    int changed = 0;
    for (int i = 0; i < node_total; i++) {
        const int kind = first_start_kind(&node[i]);
        if (kind < 0)
            continue;
        if (!looked[kind]) {
            looked[kind] = 1;
            found[kind] = default_apps_command(kind, commands[kind], sizeof commands[kind]) == 0;
        }
        if (found[kind] && node[i].actions[0]->command != commands[kind]) {
            node[i].actions[0]->command = commands[kind];
            changed = 1;
        }
    }
    const int result = changed && xml_save_page(home_page, &props) != 0 ? 1 : 0;
    first_start_clear_tables();
    return result;
}
