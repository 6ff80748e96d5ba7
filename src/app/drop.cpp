// Dropped files, folders, desktop entries and web addresses made into objects: what each
// one is called, which model it stands as (the icon of its entry or file type where the
// theme has one, else a library model by its type), the command that opens it, and the
// drop itself, which edits the page as "New Object" does, in one undo step.
#include "app/drop.h"
#include "app/commands.h"
#include "app/editing.h"
#include "app/input.h"
#include "app/interaction.h"
#include "app/pelmora.h"
#include "commands/desktop_entry.h"
#include "commands/run_program.h"
#include "models/model.h"
#include "models/model_icon.h"
#include "platform/icons.h"
#include "platform/sys.h"
#include "scene/scene.h"
#include "support/paths.h"
#include "support/utf8.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

constexpr int DROP_TYPE_SIZE = 256;

// ---- library models by type ------------------------------------------------------------------

struct drop_model_rule {
    const char *mime;   // a whole type, or a prefix ending in '/'
    const char *model;
};
// The first rule that fits wins; a type no rule names stands as a document.
static const drop_model_rule drop_model_rules[] = {
    {"inode/directory", "folder.obj"},
    {"application/x-desktop", "computer.obj"},
    {"application/pdf", "book.obj"},
    {"application/x-executable", "terminal.obj"},
    {"application/x-pie-executable", "terminal.obj"},
    {"application/x-shellscript", "terminal.obj"},
    {"x-scheme-handler/mailto", "envelope.obj"},
    {"x-scheme-handler/", "globe.obj"},
    {"image/", "picture.obj"},
    {"audio/", "music.obj"},
    {"video/", "clapper.obj"},
};
constexpr int DROP_MODEL_RULE_TOTAL = sizeof drop_model_rules / sizeof drop_model_rules[0];

const char *drop_library_model(const char *mime)
{
    for (int i = 0; i < DROP_MODEL_RULE_TOTAL; i++) {
        const char *rule = drop_model_rules[i].mime;
        const size_t n = strlen(rule);
        const int prefix = rule[n - 1] == '/';
        if (prefix ? strncmp(mime, rule, n) == 0 : strcmp(mime, rule) == 0)
            return drop_model_rules[i].model;
    }
    return "document.obj";
}

// The tile of icon when the theme has it, else the library model of the type.
static std::string drop_model(const char *icon, const char *mime)
{
    if (icon && icon[0] && platform_icon_exists(icon))
        return std::string(MODEL_ICON_PREFIX) + icon;
    return drop_library_model(mime);
}

// ---- names -------------------------------------------------------------------------------------

int drop_address_host(const char *address, char *out, int cap)
{
    out[0] = 0;
    const size_t scheme = run_scheme_length(address);
    if (scheme == 0 || strncmp(address + scheme, "://", 3) != 0)
        return 1;
    const char *start = address + scheme + 3;
    const char *end = start + strcspn(start, "/?#");
    const char *at = (const char *)memchr(start, '@', (size_t)(end - start));
    if (at)
        start = at + 1;
    const char *colon = start[0] == '[' ? (const char *)memchr(start, ']', (size_t)(end - start))
                                        : (const char *)memchr(start, ':', (size_t)(end - start));
    if (colon && start[0] == '[')
        colon++;   // an IPv6 address keeps its brackets
    if (colon && colon < end)
        end = colon;
    if (end == start || end - start >= cap)
        return 1;
    memcpy(out, start, (size_t)(end - start));
    out[end - start] = 0;
    return 0;
}

// The last part of a path, trailing slashes left out.
static std::string drop_base_name(const char *path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const size_t slash = p.rfind('/');
    return slash == std::string::npos || p.size() == 1 ? p : p.substr(slash + 1);
}

// A file's name without its ending ("notes.final.txt" -> "notes.final"); a name that is
// all ending (".profile") keeps it.
static std::string drop_without_ending(const std::string &name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string drop_path_command(const char *path)
{
    if (!strchr(path, ' ') && !strchr(path, '\t'))
        return path;
    std::string quoted = "\"";
    for (const char *p = path; *p; p++)
        quoted += *p == '"' ? std::string("\"\"\"") : std::string(1, *p);
    return quoted + "\"";
}

// ---- describing one item ---------------------------------------------------------------------

// A readable desktop entry: its localised Name, its Icon, and the command that starts it
// (its path). 0 described, 1 it reads as no entry.
static int drop_describe_entry(const char *path, drop_object *out)
{
    desktop_entry entry;
    if (!desktop_entry_is_entry(path) || desktop_entry_read(path, &entry) != 0)
        return 1;
    char locale[64], name[4 * NODE_NAME_SIZE], icon[DROP_TYPE_SIZE];
    desktop_entry_locale(locale, sizeof locale);
    const int named = desktop_entry_get_localised(&entry, DESKTOP_ENTRY_GROUP, "Name", locale, name, sizeof name) == 0;
    if (desktop_entry_get(&entry, DESKTOP_ENTRY_GROUP, "Icon", icon, sizeof icon) != 0)
        icon[0] = 0;
    desktop_entry_free(&entry);
    if (!named || !name[0])
        return 1;
    out->kind = DROP_KIND_ENTRY;
    utf8_copy_field(out->name, sizeof out->name, name, NODE_NAME_MAX);
    out->model = drop_model(icon, "application/x-desktop");
    out->command = drop_path_command(path);
    return 0;
}

static int drop_describe_path(const char *path, drop_object *out)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return 1;
    if (S_ISREG(st.st_mode) && drop_describe_entry(path, out) == 0)
        return 0;
    char mime[DROP_TYPE_SIZE], icon[DROP_TYPE_SIZE];
    if (platform_file_type(path, mime, sizeof mime, icon, sizeof icon) != 0)
        mime[0] = icon[0] = 0;
    const std::string base = drop_base_name(path);
    const std::string name = S_ISDIR(st.st_mode) ? base : drop_without_ending(base);
    out->kind = DROP_KIND_PATH;
    utf8_copy_field(out->name, sizeof out->name, name.c_str(), NODE_NAME_MAX);
    out->model = drop_model(icon, mime);
    out->command = drop_path_command(path);
    return 0;
}

static int drop_describe_address(const char *address, drop_object *out)
{
    const size_t scheme = run_scheme_length(address);
    if (scheme == 0 || strchr(address, ' ') || strchr(address, '\t'))
        return 1;
    char host[4 * NODE_NAME_SIZE];
    if (drop_address_host(address, host, sizeof host) != 0) {
        if (strncmp(address + scheme, "://", 3) == 0)
            return 1;   // an authority part without a host
        // An address without a host ("mailto:someone@example.org") is named by what follows
        // its scheme.
        utf8_copy(host, address + scheme + 1, sizeof host);
    }
    if (!host[0])
        return 1;
    const std::string type = "x-scheme-handler/" + std::string(address, scheme);
    out->kind = DROP_KIND_ADDRESS;
    utf8_copy_field(out->name, sizeof out->name, host, NODE_NAME_MAX);
    out->model = drop_library_model(type.c_str());
    out->command = address;
    return 0;
}

int drop_describe(const char *item, drop_object *out)
{
    *out = drop_object();
    int result = 1;
    if (item[0] == '/')
        result = drop_describe_path(item, out);
    else if (strncasecmp(item, "file:", 5) != 0)
        result = drop_describe_address(item, out);
    if (result == 0 && utf8_count(out->command.c_str(), out->command.size()) > (size_t)ACTION_COMMAND_MAX)
        result = 1;
    if (result != 0)
        *out = drop_object();
    return result;
}

// ---- the drop ------------------------------------------------------------------------------------

static std::vector<drop_object> drop_read_items(const char *items)
{
    std::vector<drop_object> objects;
    const char *p = items;
    while (*p) {
        const char *end = p + strcspn(p, "\n");
        std::string line(p, (size_t)(end - p));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        drop_object object;
        if (!line.empty() && line[0] != '#' && drop_describe(line.c_str(), &object) == 0)
            objects.push_back(std::move(object));
        p = *end ? end + 1 : end;
    }
    return objects;
}

// Appends the object o at floor point (x, y) with one action that opens it.
static int drop_append(const drop_object &o, float x, float y)
{
    const int id = node_total;
    node_init_node(id);
    node_record *n = &node[id];
    n->type = NODE_OBJECT;
    str_copy(n->name, o.name, sizeof n->name);
    n->x = n->last_x = x;
    n->y = n->last_y = y;
    str_copy(n->model_file, o.model.c_str(), sizeof n->model_file);
    n->model_id = model_return_model_id(n->model_file);
    node_set_model_dimensions(id);
    action_allocate_action(&n->actions[0]);
    action_record *a = n->actions[0];
    a->type = ACTION_COMMAND;
    a->owner = 0;
    char action_name[4 * ACTION_NAME_SIZE];
    snprintf(action_name, sizeof action_name, "Open %s", o.name);
    utf8_copy_field(a->name, sizeof a->name, action_name, ACTION_NAME_MAX);
    a->command = o.command;
    n->action_total = 1;
    node_total++;
    return id;
}

// Enters edit mode for the drop. 1 the page is edited, 0 it refused (after its message).
static int drop_edit_mode()
{
    if (app_interaction.mode != 1)
        page_edit_begin();
    return app_interaction.mode == 1;
}

static void drop_report_left_out(int left_out)
{
    char text[160];
    snprintf(text, sizeof text,
             "The maximum number of items has been reached on this page.\n\n%d of the dropped items %s left out.",
             left_out, left_out == 1 ? "was" : "were");
    sys_message_box(text, "Pelmora", SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
    reset_frame_timer();
}

int app_drop(int x, int y, const char *items)
{
    std::vector<drop_object> objects = drop_read_items(items);
    if (objects.empty() || !drop_edit_mode() || app_page_full())
        return 0;
    const int room = MAX_NODES - node_total;
    const int made = (int)objects.size() < room ? (int)objects.size() : room;
    float px = 0, py = 0;
    app_input_gl.unproject(x, y, &px, &py, scene_floor.depth);
    // A square of places around the drop point, row by row.
    const int columns = (int)std::ceil(std::sqrt((double)made));
    const int rows = (made + columns - 1) / columns;
    undo_push();
    redo_reset();
    const int first = node_total;
    for (int k = 0; k < made; k++) {
        const float dx = ((float)(k % columns) - (float)(columns - 1) / 2.0f) * DROP_SPACING;
        const float dy = ((float)(rows - 1) / 2.0f - (float)(k / columns)) * DROP_SPACING;
        drop_append(objects[(size_t)k], px + scene_floor.x + dx, py + scene_floor.y + dy);
    }
    const int last = node_total - 1;
    template_object_load();
    scene_changed = 1;
    // The new objects stand at full size from the first frame (no growing in from nothing),
    // and the others make room around them, all in the same passes.
    scene_request_redraw();
    scene_nodes_avoid_nodes_area(first, last);
    undo_duplicate_check(last);
    scene_request_redraw();
    if ((int)objects.size() > made)
        drop_report_left_out((int)objects.size() - made);
    return made;
}
