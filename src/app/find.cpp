// Type to find: the typed text, the page's objects and page objects prepared once per find
// for matching, the ordered matches with the one hovered, and what the find does to the
// scene (the line below the title, the dimming, the hover and the glide to the match).
#include "app/find.h"
#include "app/actions.h"
#include "app/most_used.h"
#include "app/pelmora.h"
#include "app/use.h"
#include "find/find_folder.h"
#include "find/find_match.h"
#include "platform/window.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "support/paths.h"
#include "support/utf8.h"
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

int app_find_on;

static char app_find_typed[utf8_field_size(APP_FIND_TEXT_MAX)];
// Per node, prepared when the find starts (the page cannot change while it is on):
// its name and its description, and its use score.
constexpr int APP_FIND_TEXTS = 2;
static find_text app_find_texts[MAX_NODES][APP_FIND_TEXTS];
static double app_find_use[MAX_NODES];
static int app_find_matches[MAX_NODES];
static int app_find_total;
static int app_find_at = -1;   // index into app_find_matches of the match hovered

// The page folder, read by a thread of its own when a find starts: the thread owns the
// snapshot until it publishes APP_FIND_FOLDER_READ, the main thread afterwards.
enum { APP_FIND_FOLDER_NONE, APP_FIND_FOLDER_READING, APP_FIND_FOLDER_READ };
static find_folder_snapshot app_find_folder;
static std::atomic<int> app_find_folder_state{APP_FIND_FOLDER_NONE};
// Joined when the program's statics go, should it end without app_find_folder_settle, so no
// reader outlives the snapshot it writes.
struct app_find_reader_thread {
    std::thread thread;
    ~app_find_reader_thread()
    {
        if (thread.joinable())
            thread.join();
    }
};
static app_find_reader_thread app_find_reader;
static int app_find_folder_taken;             // the main thread has the snapshot and its use scores
static std::vector<double> app_find_folder_use;
static int app_find_list[SCENE_FIND_LIST_MAX];   // snapshot objects listed, best first
static int app_find_list_total;

int app_find_match_total() { return app_find_total; }
int app_find_match(int k) { return k >= 0 && k < app_find_total ? app_find_matches[k] : -1; }
int app_find_current() { return app_find_at >= 0 ? app_find_matches[app_find_at] : -1; }
const char *app_find_text() { return app_find_typed; }

static int app_find_candidate(const node_record *n)
{
    return n->type == NODE_OBJECT || n->type == NODE_PAGE;
}

// What the prepared texts were made from: the page's file, its nodes' types and texts and
// first commands, and the use counts; equal digests need no preparing again.
static uint64_t app_find_page_digest()
{
    uint64_t h = 0xcbf29ce484222325ull;
    const auto add = [&h](const void *data, size_t n) {
        const unsigned char *p = static_cast<const unsigned char *>(data);
        for (size_t i = 0; i < n; i++)
            h = (h ^ p[i]) * 0x100000001b3ull;
    };
    add(scene_page_file_name, strlen(scene_page_file_name));
    add(&node_total, sizeof node_total);
    add(&app_use_generation, sizeof app_use_generation);
    for (int i = 0; i < node_total; i++) {
        const node_record *n = &node[i];
        add(&n->type, sizeof n->type);
        add(n->name, strlen(n->name) + 1);
        add(n->description, strlen(n->description) + 1);
        if (n->action_total > 0 && n->actions[0])
            add(n->actions[0]->command.data(), n->actions[0]->command.size() + 1);
    }
    return h;
}

static uint64_t app_find_prepared_digest;
static int app_find_prepared;

// Prepares the page's texts and use scores unless they are prepared for the page as it is.
static void app_find_prepare_page()
{
    const uint64_t digest = app_find_page_digest();
    if (app_find_prepared && digest == app_find_prepared_digest)
        return;
    for (int i = 0; i < node_total; i++) {
        const node_record *n = &node[i];
        find_text_prepare(n->name, strlen(n->name), &app_find_texts[i][0]);
        find_text_prepare(n->description, strlen(n->description), &app_find_texts[i][1]);
        const char *command = n->action_total > 0 && n->actions[0] ? n->actions[0]->command.c_str() : "";
        app_find_use[i] = n->type == NODE_OBJECT ? app_use_score(scene_page_file_name, command) : 0;
    }
    app_find_prepared_digest = digest;
    app_find_prepared = 1;
}

// ---- the scene's side ---------------------------------------------------------------------

static void app_find_show_text()
{
    snprintf(scene_find_text, sizeof scene_find_text, "%s", app_find_typed);
    scene_request_redraw();
}

// The match hovered as the mouse would hover it; the floor glides to it when it lies near
// or beyond the edge of the view.
constexpr float APP_FIND_VIEW_MARGIN = 8.0f;

static void app_find_hover_and_show()
{
    const int current = app_find_current();
    app_find_hold_hover();
    if (current < 0)
        return;
    const node_record *n = &node[current];
    const scene_floor_record *f = &scene_floor;
    const float x = n->x - f->x, y = n->y - f->y;
    if (x < f->view_left + APP_FIND_VIEW_MARGIN || x > f->view_right - APP_FIND_VIEW_MARGIN ||
        y < f->view_bottom + APP_FIND_VIEW_MARGIN || y > f->view_top - APP_FIND_VIEW_MARGIN)
        scene_floor_glide_start(n->x, n->y);
}

int app_find_hold_hover()
{
    if (!app_find_on)
        return 0;
    const int current = app_find_current();
    for (int i = 0; i < node_total; i++) {
        if (node[i].mouse_state == 2 || node[i].mouse_state == 4)
            continue;
        const int state = i == current ? 1 : 0;
        if (node[i].mouse_state != state) {
            node[i].mouse_state = state;
            scene_request_redraw();
        }
    }
    return 1;
}

// ---- matching -------------------------------------------------------------------------------

static void app_find_match_page()
{
    find_query query;
    find_query_prepare(app_find_typed, strlen(app_find_typed), &query);
    static find_candidate candidates[MAX_NODES];
    int total = 0;
    for (int i = 0; i < node_total; i++) {
        const node_record *n = &node[i];
        if (!app_find_candidate(n))
            continue;
        const int rank = find_match_best(query, app_find_texts[i], APP_FIND_TEXTS);
        if (rank == FIND_RANK_NONE)
            continue;
        const float dx = n->x - scene_floor.home_x, dy = n->y - scene_floor.home_y;
        candidates[total++] = {rank, app_find_use[i], sqrtf(dx * dx + dy * dy), i};
    }
    find_sort(candidates, total);
    for (int k = 0; k < total; k++)
        app_find_matches[k] = candidates[k].index;
    app_find_total = total;
    app_find_at = total > 0 ? 0 : -1;
}

static void app_find_dim_the_rest()
{
    static unsigned char matched[MAX_NODES];
    memset(matched, 0, sizeof matched);
    for (int k = 0; k < app_find_total; k++)
        matched[app_find_matches[k]] = 1;
    for (int i = 0; i < node_total; i++)
        if (app_find_candidate(&node[i]))
            scene_node_set_dim(i, !matched[i]);
}

// ---- other pages -------------------------------------------------------------------------------

void app_find_folder_settle()
{
    if (app_find_reader.thread.joinable())
        app_find_reader.thread.join();
}

static void app_find_folder_start_reading()
{
    if (app_find_folder_state.load(std::memory_order_acquire) == APP_FIND_FOLDER_READING)
        return;   // still reading for an earlier find: that snapshot will do
    app_find_folder_settle();
    app_find_folder_taken = 0;
    app_find_folder_state.store(APP_FIND_FOLDER_READING, std::memory_order_relaxed);
    const std::string folder = page_dir_location;
    const char *slash = strrchr(scene_page_file_name, '/');
    const std::string shown = slash ? slash + 1 : scene_page_file_name;
    app_find_reader.thread = std::thread([folder, shown] {
        find_folder_read(folder.c_str(), shown.c_str(), &app_find_folder);
        app_find_folder_state.store(APP_FIND_FOLDER_READ, std::memory_order_release);
    });
}

// Takes over a snapshot the thread has finished, with the use of each object read.
static int app_find_folder_take()
{
    if (app_find_folder_taken)
        return 1;
    if (app_find_folder_state.load(std::memory_order_acquire) != APP_FIND_FOLDER_READ)
        return 0;
    app_find_folder_settle();
    // The page of the most used objects repeats objects of other pages: they are listed there.
    auto &objects = app_find_folder.objects;
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [](const find_folder_object &o) { return app_most_used_is(o.page.c_str()) != 0; }),
                  objects.end());
    app_find_folder_use.assign(app_find_folder.objects.size(), 0.0);
    for (size_t i = 0; i < app_find_folder.objects.size(); i++) {
        const find_folder_object &o = app_find_folder.objects[i];
        if (o.type == NODE_OBJECT)
            app_find_folder_use[i] = app_use_score(o.page.c_str(), o.command.c_str());
    }
    app_find_folder_taken = 1;
    return 1;
}

// "Name (page)" for a listed object: its page without the ending.
static void app_find_list_line(const find_folder_object &o, char *out, size_t cap)
{
    std::string page = o.page.size() > 5 ? o.page.substr(0, o.page.size() - 5) : o.page;
    snprintf(out, cap, "%s  (%s)", o.name.c_str(), page.c_str());
}

// With no match on the page, the matches on the other pages of the folder are offered as
// a list below the text, the first one chosen.
static void app_find_match_folder()
{
    app_find_list_total = 0;
    if (app_find_total == 0 && app_find_typed[0] && app_find_folder_take()) {
        find_query query;
        find_query_prepare(app_find_typed, strlen(app_find_typed), &query);
        app_find_list_total =
            find_folder_match(app_find_folder, query, app_find_folder_use.data(), app_find_list, SCENE_FIND_LIST_MAX);
    }
    scene_find_list_total = app_find_list_total;
    for (int k = 0; k < app_find_list_total; k++)
        app_find_list_line(app_find_folder.objects[(size_t)app_find_list[k]], scene_find_list[k],
                           sizeof scene_find_list[k]);
    scene_find_list_current = app_find_list_total > 0 ? 0 : -1;
    scene_request_redraw();
}

int app_find_list_total_now() { return app_find_list_total; }
const char *app_find_list_page(int k)
{
    return k >= 0 && k < app_find_list_total ? app_find_folder.objects[(size_t)app_find_list[k]].page.c_str() : "";
}

void app_find_poll()
{
    // Between finds the page's texts are made ready, so the first key of a find costs no
    // more than the others.
    if (!app_find_on && app_interaction.mode == 0 && pelmora_options.type_to_find == 1)
        app_find_prepare_page();
    if (app_find_on && !app_find_folder_taken && app_find_total == 0 && app_find_folder_take())
        app_find_match_folder();
}

static void app_find_update()
{
    app_find_match_page();
    app_find_match_folder();
    app_find_dim_the_rest();
    app_find_show_text();
    app_find_hover_and_show();
}

// ---- the text ---------------------------------------------------------------------------------

// Text that types something: no control character leads it, and a space alone starts nothing.
static int app_find_printable(const char *text)
{
    if (!text || !text[0])
        return 0;
    for (const unsigned char *p = (const unsigned char *)text; *p; p++)
        if (*p < 0x20 || *p == 0x7f)
            return 0;
    return 1;
}

static void app_find_append(const char *text)
{
    char joined[sizeof app_find_typed + SYS_EVENT_TEXT_SIZE];
    snprintf(joined, sizeof joined, "%s%s", app_find_typed, text);
    utf8_copy_field(app_find_typed, sizeof app_find_typed, joined, APP_FIND_TEXT_MAX);
}

// Removes the last character with the marks that belong to it.
static void app_find_remove_last()
{
    size_t length = strlen(app_find_typed);
    const size_t chars = utf8_count(app_find_typed, length);
    length = chars > 0 ? utf8_cut(app_find_typed, length, chars - 1, length) : 0;
    app_find_typed[length] = 0;
}

// ---- starting, stepping, ending -----------------------------------------------------------------

static void app_find_start(const char *text)
{
    app_find_on = 1;
    app_find_typed[0] = 0;
    app_find_prepare_page();
    app_find_folder_start_reading();
    app_find_append(text);
    app_find_update();
}

void app_find_end()
{
    if (!app_find_on)
        return;
    app_find_on = 0;
    app_find_typed[0] = 0;
    app_find_total = 0;
    app_find_at = -1;
    scene_find_text[0] = 0;
    app_find_list_total = scene_find_list_total = 0;
    scene_find_list_current = -1;
    for (int i = 0; i < node_total; i++) {
        if (app_find_candidate(&node[i]))
            scene_node_set_dim(i, 0);
        if (node[i].mouse_state == 1)
            node[i].mouse_state = 0;   // the mouse hovers again from its next poll
    }
    scene_request_redraw();
}

static void app_find_step(int by)
{
    if (app_find_total == 0 && app_find_list_total > 0) {
        const int n = app_find_list_total;
        scene_find_list_current = ((scene_find_list_current + by) % n + n) % n;
        scene_request_redraw();
        return;
    }
    if (app_find_total == 0)
        return;
    app_find_at = ((app_find_at + by) % app_find_total + app_find_total) % app_find_total;
    app_find_hover_and_show();
}

// Return: the match runs its first action as a double-click would run it, or opens its page.
// The object chosen from the list: its page opens one level down, with the find going on
// there and that object hovered.
static void app_find_open_listed(int k)
{
    const find_folder_object o = app_find_folder.objects[(size_t)app_find_list[k]];
    char text[sizeof app_find_typed];
    snprintf(text, sizeof text, "%s", app_find_typed);
    app_find_end();
    const std::string title = o.page.substr(0, o.page.size() - 5);
    load_page(o.page.c_str(), title.c_str());
    if (strcmp(scene_page_file_name, o.page.c_str()) != 0)
        return;   // not opened (told why)
    app_find_start(text);
    for (int m = 0; m < app_find_total; m++) {
        const node_record *n = &node[app_find_matches[m]];
        if (o.name == n->name && o.x == n->x && o.y == n->y) {
            app_find_at = m;
            break;
        }
    }
    app_find_hover_and_show();
    reset_frame_timer();
}

static void app_find_run()
{
    const int i = app_find_current();
    if (i < 0 && app_find_list_total > 0 && scene_find_list_current >= 0) {
        app_find_open_listed(scene_find_list_current);
        return;
    }
    if (i < 0)
        return;   // nothing to start: the text stays, to be mended
    app_find_end();
    scene_prepare_for_menu_activation();
    if (node[i].type == NODE_OBJECT) {
        if (run_action(i, 0) == 0 && pelmora_options.action_exit_action_1 == 1 && app_interaction.keys[VK_SHIFT] == 0)
            run = 0;
        app_interaction.keys[VK_SHIFT] = 0;
    } else {
        run_action(i, 0);
    }
    reset_frame_timer();
}

// The zoom keys type no find: they zoom, as ever, until a find is on.
static int app_find_zoom_key(int key)
{
    return key == VK_ADD || key == VK_SUBTRACT || key == VK_OEM_PLUS || key == VK_OEM_MINUS;
}

static int app_find_key_while_on(int key, const char *text)
{
    switch (key) {
    case VK_ESCAPE:
        app_find_end();
        return 1;
    case VK_BACK:
        app_find_remove_last();
        if (app_find_typed[0] == 0)
            app_find_end();
        else
            app_find_update();
        return 1;
    case VK_RETURN:
        app_find_run();
        return 1;
    case VK_UP:
        app_find_step(-1);
        return 1;
    case VK_DOWN:
        app_find_step(1);
        return 1;
    case VK_TAB:
        app_find_step(app_interaction.keys[VK_SHIFT] ? -1 : 1);
        return 1;
    default:
        break;
    }
    if (app_interaction.keys[VK_CONTROL] || app_interaction.keys[VK_MENU] || !app_find_printable(text) || key == VK_ADD || key == VK_SUBTRACT)
        return 0;
    app_find_append(text);
    app_find_update();
    return 1;
}

int app_find_key(int key, const char *text)
{
    if (app_interaction.mode != 0) {
        app_find_end();
        return 0;
    }
    if (app_find_on)
        return app_find_key_while_on(key, text);
    if (pelmora_options.type_to_find != 1 || app_interaction.keys[VK_CONTROL] || app_interaction.keys[VK_MENU] || app_find_zoom_key(key))
        return 0;
    if (!app_find_printable(text) || strcmp(text, " ") == 0)
        return 0;
    app_find_start(text);
    return 1;
}
