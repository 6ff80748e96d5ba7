// Writing the installed applications into pages: each page of the import is read (when
// it exists), merged with what the import wants on it, and written back only when its
// text changed, through the page reader and writer and the node table.
#include "commands/app_import.h"
#include "commands/app_entries.h"
#include "commands/desktop_entry.h"
#include "commands/run_program.h"
#include "models/model_icon.h"
#include "page/node.h"
#include "storage/xml.h"
#include "support/paths.h"
#include "support/read_file.h"
#include "support/utf8.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

// What each main category is called on its page object, and the library model it stands as.
struct app_import_category {
    const char *name;
    const char *model;
};
static const app_import_category app_import_categories[APP_CATEGORY_TOTAL] = {
    {"Sound & Video", "music.obj"}, {"Programming", "terminal.obj"}, {"Education", "book.obj"},
    {"Games", "gamepad.obj"},       {"Graphics", "palette.obj"},     {"Internet", "globe.obj"},
    {"Office", "document.obj"},     {"Science", "calculator.obj"},   {"Settings", "gear.obj"},
    {"System", "computer.obj"},     {"Accessories", "tools.obj"},    {"Other", "star.obj"},
};

static const char APP_IMPORT_HOME[] = "home.pelm";
static const char APP_IMPORT_PAGE_MODEL[] = "page_pelmora.obj";
static const char APP_IMPORT_MORE_MODEL[] = "page_portal.obj";
static const char APP_IMPORT_OWN_PREFIX[] = "applications";
static const int APP_IMPORT_SLOTS = APP_IMPORT_COLUMNS * APP_IMPORT_ROWS;
static const float APP_IMPORT_SPACING_X = 12.0f, APP_IMPORT_SPACING_Y = 12.0f;
static const float APP_IMPORT_TOP_Y = 11.0f;
// A spot is taken when an object stands nearer than this to it.
static const float APP_IMPORT_TAKEN = 5.0f;

// ---- file names ----------------------------------------------------------------------

// "applications-game.pelm", "applications-game-2.pelm" for its second page.
static std::string app_import_category_page(int category, int page)
{
    std::string key = app_category_key(category);
    for (char &c : key)
        c = (char)tolower((unsigned char)c);
    std::string name = std::string(APP_IMPORT_OWN_PREFIX) + "-" + key;
    if (page > 0)
        name += "-" + std::to_string(page + 1);
    return name + ".pelm";
}

const char *app_import_category_model(const char *command)
{
    char path[4096], categories[1024];
    desktop_entry e;
    if (run_entry_path(command, path, sizeof path) != 0 || desktop_entry_read(path, &e) != 0)
        return nullptr;
    int found = desktop_entry_get(&e, DESKTOP_ENTRY_GROUP, "Categories", categories, sizeof categories) == 0;
    desktop_entry_free(&e);
    return app_import_categories[found ? app_main_category(categories) : APP_CATEGORY_OTHER].model;
}

int app_import_is_own_page(const char *page_file)
{
    size_t n = strlen(APP_IMPORT_OWN_PREFIX);
    return page_file && strncmp(page_file, APP_IMPORT_OWN_PREFIX, n) == 0 &&
           (strcmp(page_file + n, ".pelm") == 0 || page_file[n] == '-') && !strchr(page_file, '/');
}

// ---- nodes ----------------------------------------------------------------------------

// The desktop-file id an object of the import names in its first action, or "".
static std::string app_import_object_id(const node_record *n)
{
    if (n->type != NODE_OBJECT || n->action_total < 1 || !n->actions[0])
        return "";
    const char *command = n->actions[0]->command.c_str();
    return !strchr(command, '/') && !strchr(command, ' ') && desktop_entry_is_entry(command)
               ? command
               : "";
}

static const char *app_import_page_target(const node_record *n)
{
    return n->type == NODE_PAGE && n->action_total > 0 && n->actions[0] ? n->actions[0]->command.c_str()
                                                                        : "";
}

// Only the model's name goes into the page: nothing is loaded or looked up, so importing
// hundreds of applications costs no model reads and no icon lookups.
static void app_import_set_model(node_record *n, const std::string &file)
{
    str_copy(n->model_file, file.c_str(), sizeof n->model_file);
    n->model_id = 0;
}

static void app_import_set_action(action_record *a, const std::string &name,
                                  const std::string &command, const std::string &icon)
{
    a->type = ACTION_COMMAND;
    a->owner = 0;
    a->tree_id = 0;
    utf8_copy_field(a->name, sizeof a->name, name.c_str(), ACTION_NAME_MAX);
    a->command = command;
    a->icon = icon;
}

// A new node at (x, y); -1 when the page is full.
static int app_import_add_node(int type, float x, float y)
{
    if (node_total >= MAX_NODES)
        return -1;
    int id = node_total++;
    node_init_node(id);
    node[id].type = type;
    node[id].name[0] = node[id].description[0] = node[id].model_file[0] = 0;
    node[id].model_id = 0;
    node[id].action_total = 0;
    node[id].x = node[id].last_x = x;
    node[id].y = node[id].last_y = y;
    return id;
}

static int app_import_add_page_object(const std::string &name, const std::string &model,
                                      const std::string &target, float x, float y)
{
    int id = app_import_add_node(NODE_PAGE, x, y);
    if (id < 0)
        return -1;
    utf8_copy_field(node[id].name, sizeof node[id].name, name.c_str(), NODE_NAME_MAX);
    app_import_set_model(&node[id], model);
    action_allocate_action(&node[id].actions[0]);
    app_import_set_action(node[id].actions[0], "", target, "");
    node[id].action_total = 1;
    return id;
}

// The first grid spot, row by row, that no object stands on; beyond the grid, further
// rows below it.
static void app_import_free_spot(float *x, float *y)
{
    for (int slot = 0;; slot++) {
        float sx = ((float)(slot % APP_IMPORT_COLUMNS) - (APP_IMPORT_COLUMNS - 1) / 2.0f) *
                   APP_IMPORT_SPACING_X;
        float sy = APP_IMPORT_TOP_Y - (float)(slot / APP_IMPORT_COLUMNS) * APP_IMPORT_SPACING_Y;
        int taken = 0;
        for (int i = 0; i < node_total && !taken; i++)
            taken = hypotf(node[i].x - sx, node[i].y - sy) < APP_IMPORT_TAKEN;
        if (!taken || slot > 4 * MAX_NODES) {
            *x = sx;
            *y = sy;
            return;
        }
    }
}

// The import's actions of an application: its start, then one per [Desktop Action].
static int app_import_is_own_action(const action_record *a, const std::string &id)
{
    return a && a->type == ACTION_COMMAND && (a->command == id || a->command.compare(0, id.size() + 1, id + "#") == 0);
}

static void app_import_fill_actions(node_record *n, const app_entry &e)
{
    // The user's own actions, in their order, follow the import's.
    // Every slot is emptied first; spare records beyond the list go too.
    std::vector<action_record *> kept;
    for (int j = 0; j < MAX_ACTIONS; j++) {
        if (j < n->action_total && n->actions[j] && !app_import_is_own_action(n->actions[j], e.id))
            kept.push_back(n->actions[j]);
        else if (n->actions[j])
            action_free_action(&n->actions[j]);
        n->actions[j] = nullptr;
    }
    int total = 0;
    action_allocate_action(&n->actions[total]);
    app_import_set_action(n->actions[total++], "Start " + e.name, e.id, e.icon);
    for (int k = 0; k < e.action_total && total < MAX_ACTIONS - (int)kept.size(); k++) {
        action_allocate_action(&n->actions[total]);
        app_import_set_action(n->actions[total++], e.actions[k].name, e.id + "#" + e.actions[k].id,
                              e.actions[k].icon.empty() ? e.icon : e.actions[k].icon);
    }
    for (action_record *a : kept)
        if (total < MAX_ACTIONS)
            n->actions[total++] = a;
        else
            action_free_action(&a);
    n->action_total = total;
}

static void app_import_fill_object(int id, const app_entry &e)
{
    node_record *n = &node[id];
    utf8_copy(n->name, e.name.c_str(), sizeof n->name);
    utf8_copy(n->description, (e.comment.empty() ? e.generic_name : e.comment).c_str(),
              sizeof n->description);
    std::string model =
        !e.icon.empty() && e.icon.size() < sizeof n->model_file - MODEL_ICON_PREFIX_LENGTH
            ? std::string(MODEL_ICON_PREFIX) + e.icon
            : std::string(app_import_categories[e.category].model);
    app_import_set_model(n, model);
    app_import_fill_actions(n, e);
}

// ---- pages ----------------------------------------------------------------------------

struct app_import_page {
    page_properties props;
    std::string name; // in the page folder
    int readable;     // 0: it exists but cannot be read; it is left alone
};

static const page_properties app_import_new_props = {0, 0, 0,
                                                     0, 1, {-1, -1, -1, PAGE_COLOUR_ALPHA}};

// Reads name into the node tables, or starts an empty page when there is none.
static int app_import_open(const char *folder, const char *name, app_import_page *p)
{
    p->name = name;
    p->props = app_import_new_props;
    std::string path = std::string(folder) + name;
    node_free_nodes();
    node_init_nodes();
    node_total = 0;
    node_label_total = 0;
    line_init();
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 && errno == ENOENT)
        return p->readable = 1;
    int renamed = 0;
    p->readable = xml_read_page(path.c_str(), &p->props, &renamed) == PAGE_READ_OK;
    if (!p->readable)
        fprintf(stderr, "pelmora: the page %s could not be read and was left as it is\n",
                path.c_str());
    return p->readable;
}

// Writes the tables as the page, unless its file already holds exactly that text.
static int app_import_close(const char *folder, const app_import_page *p)
{
    if (!p->readable)
        return 1;
    std::string path = std::string(folder) + p->name;
    long cap = 1 << 20;
    std::vector<char> text;
    long length = -1;
    while (length < 0 && cap <= READ_FILE_PAGE_CAP) {
        text.resize((size_t)cap);
        length = xml_format_page(&p->props, text.data(), cap);
        cap *= 4;
    }
    char *old = nullptr;
    int64_t old_length = 0;
    int same = length >= 0 &&
               read_file_whole(path.c_str(), READ_FILE_PAGE_CAP, &old, &old_length) == 0 &&
               old_length == length && memcmp(old, text.data(), (size_t)length) == 0;
    free(old);
    if (same)
        return 0;
    if (xml_save_page(path.c_str(), &p->props) == 0)
        return 0;
    fprintf(stderr, "pelmora: the page %s could not be written\n", path.c_str());
    return 1;
}

// One page of a category: the applications first .. first+count of the list, and a "More"
// object leading to next_page when it is not empty.
static int app_import_category_page(const char *folder, const std::vector<int> &apps, size_t first,
                                    size_t count, const std::string &page,
                                    const std::string &next_page)
{
    app_import_page p;
    if (!app_import_open(folder, page.c_str(), &p))
        return 1;
    // What stands on the page already: drop what no longer belongs here, update the rest.
    std::vector<int> placed(count, -1);
    for (int i = node_total - 1; i >= 0; i--) {
        std::string id = app_import_object_id(&node[i]);
        const char *target = app_import_page_target(&node[i]);
        if (!id.empty()) {
            size_t k = 0;
            while (k < count && app_entries[apps[first + k]].id != id)
                k++;
            if (k == count || placed[k] >= 0)
                node_delete_node(i);
            else
                placed[k] = 1;
        } else if (node[i].type == NODE_PAGE && app_import_is_own_page(target) &&
                   next_page != target) {
            node_delete_node(i);
        }
    }
    for (int i = 0; i < node_total; i++) {
        std::string id = app_import_object_id(&node[i]);
        for (size_t k = 0; !id.empty() && k < count; k++)
            if (app_entries[apps[first + k]].id == id)
                app_import_fill_object(i, app_entries[apps[first + k]]);
    }
    for (size_t k = 0; k < count; k++) {
        if (placed[k] >= 0)
            continue;
        float x, y;
        app_import_free_spot(&x, &y);
        int id = app_import_add_node(NODE_OBJECT, x, y);
        if (id >= 0)
            app_import_fill_object(id, app_entries[apps[first + k]]);
    }
    int has_more = 0;
    for (int i = 0; i < node_total; i++)
        has_more |= node[i].type == NODE_PAGE && next_page == app_import_page_target(&node[i]);
    if (!next_page.empty() && !has_more) {
        float x, y;
        app_import_free_spot(&x, &y);
        app_import_add_page_object("More", APP_IMPORT_MORE_MODEL, next_page, x, y);
    }
    return app_import_close(folder, &p);
}

static int app_import_category(const char *folder, int category, const std::vector<int> &apps)
{
    int failed = 0;
    size_t first = 0;
    for (int page = 0; first < apps.size() || page == 0; page++) {
        size_t left = apps.size() - first;
        size_t count = left <= (size_t)APP_IMPORT_SLOTS ? left : (size_t)APP_IMPORT_SLOTS - 1;
        std::string next =
            first + count < apps.size() ? app_import_category_page(category, page + 1) : "";
        failed |= app_import_category_page(folder, apps, first, count,
                                           app_import_category_page(category, page), next);
        first += count;
    }
    return failed;
}

// The Applications page: one page object per category that has applications.
static int app_import_overview(const char *folder, const std::vector<int> *by_category)
{
    app_import_page p;
    if (!app_import_open(folder, APP_IMPORT_PAGE, &p))
        return 1;
    int present[APP_CATEGORY_TOTAL] = {0};
    for (int i = node_total - 1; i >= 0; i--) {
        const char *target = app_import_page_target(&node[i]);
        if (!app_import_is_own_page(target))
            continue;
        int category = -1;
        for (int c = 0; c < APP_CATEGORY_TOTAL; c++)
            if (app_import_category_page(c, 0) == target)
                category = c;
        if (category < 0 || by_category[category].empty() || present[category])
            node_delete_node(i);
        else
            present[category] = 1;
    }
    for (int c = 0; c < APP_CATEGORY_TOTAL; c++) {
        if (by_category[c].empty() || present[c])
            continue;
        float x, y;
        app_import_free_spot(&x, &y);
        app_import_add_page_object(app_import_categories[c].name, app_import_categories[c].model,
                                   app_import_category_page(c, 0), x, y);
    }
    return app_import_close(folder, &p);
}

// The home page gets its "Applications" page object once; after that it is the user's.
static int app_import_home(const char *folder)
{
    app_import_page p;
    if (!app_import_open(folder, APP_IMPORT_HOME, &p))
        return 1;
    for (int i = 0; i < node_total; i++)
        if (strcmp(app_import_page_target(&node[i]), APP_IMPORT_PAGE) == 0)
            return 0;
    float x, y;
    app_import_free_spot(&x, &y);
    if (app_import_add_page_object("Applications", APP_IMPORT_PAGE_MODEL, APP_IMPORT_PAGE, x, y) >=
        0)
        utf8_copy(node[node_total - 1].description, "Your installed programs",
                  sizeof node[0].description);
    return app_import_close(folder, &p);
}

int app_import_entries(const char *page_folder)
{
    // Nothing installed and nothing imported before: no empty Applications page appears.
    struct stat st;
    if (app_entry_total == 0 && lstat((std::string(page_folder) + APP_IMPORT_PAGE).c_str(), &st) != 0)
        return 0;
    std::vector<int> by_category[APP_CATEGORY_TOTAL];
    for (int i = 0; i < app_entry_total; i++)
        by_category[app_entries[i].category].push_back(i);
    int failed = 0;
    for (int c = 0; c < APP_CATEGORY_TOTAL; c++)
        if (!by_category[c].empty())
            failed |= app_import_category(page_folder, c, by_category[c]);
    failed |= app_import_overview(page_folder, by_category);
    failed |= app_import_home(page_folder);
    node_free_nodes();
    node_init_nodes();
    node_total = 0;
    line_init();
    return failed;
}

int app_import_applications(const char *page_folder)
{
    char locale[64];
    desktop_entry_locale(locale, sizeof locale);
    app_entries_read(getenv("XDG_CURRENT_DESKTOP"), locale);
    return app_import_entries(page_folder);
}
