// A page being edited on the null platform for the editing tests: a page folder of its own,
// the GL view replaced by a fake (a window pixel is a tenth of a floor unit, y upwards), the
// undo stacks made once, the waits of transitions recorded instead of slept, and helpers to
// add nodes and links.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "app/commands.h"
#include "app/editing.h"
#include "app/input.h"
#include "app/pelmora.h"
#include "page/node.h"
#include "platform/null/edit_dialogs_null.h"
#include "platform/null/sys_null.h"
#include "platform/sys.h"
#include "platform/window.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "support/mouse.h"
#include "support/paths.h"
#include "support/safe_file.h"
#include "test_files.h"

namespace editing_test {

// Tests set this to what the mouse should be over; since add_node gives each node its own index as
// pick_name, node 3 is picked with 3, and -1 means nothing. Being inline, it is one variable for
// every test file that includes the header.
inline int pick_result = -1;
inline int box_result = -1;
inline std::vector<int64_t> wait_lengths;          // deadline - clock at every wait
inline void (*on_wait)() = nullptr;                // sampled at every wait

inline int fake_pick(int, int) { return pick_result; }
inline int fake_box(int, int) { return box_result; }
// Pixel (120, 30) becomes floor point (12, -3): window y grows downwards and floor y upwards,
// hence the sign. A depth of 0 is answered with 0.995, any other comes back unchanged.
inline float fake_unproject(int x, int y, float *px, float *py, float depth)
{
    *px = (float)x * 0.1f;
    *py = (float)-y * 0.1f;
    return depth != 0 ? depth : 0.995f;
}
// A fixed view of 100 by 80 floor units around the origin, with top above bottom because y runs
// upwards.
inline int fake_bounds()
{
    scene_floor.view_left = -50;
    scene_floor.view_right = 50;
    scene_floor.view_top = 40;
    scene_floor.view_bottom = -40;
    return 1;
}
inline int fake_menu(int, int) { return -1; }
inline void fake_wait(uint32_t deadline)
{
    // Both times are widened to signed 64 bits before subtracting, so a deadline already past
    // gives a negative length: deadline 990 at clock 1000 records -10 instead of a huge unsigned
    // number.
    wait_lengths.push_back((int64_t)deadline - (int64_t)scene_clock_ms());
    // Called after the push, so the hook finds the length of its own wait at the back of
    // wait_lengths.
    if (on_wait)
        on_wait();
}
inline FILE *refusing_open(const char *, const char *) { return nullptr; }

// Goes in through app_window_proc, so a test exercises the program's own event handling; the
// zeroed event keeps unset fields from carrying stack garbage.
inline void send_key(int code, int down = 1)
{
    sys_event e{};
    e.type = down ? SYS_EV_KEY_DOWN : SYS_EV_KEY_UP;
    e.key = code;
    app_window_proc(&e);
}
inline void send_mouse(int type, int x, int y, int button = SYS_BUTTON_LEFT)
{
    sys_event e{};
    e.type = type;
    e.x = x;
    e.y = y;
    e.button = button;
    app_window_proc(&e);
}
// Ctrl held with letter, then both released.
inline void ctrl(int letter)
{
    send_key(VK_CONTROL);
    send_key(letter);
    send_key(letter, 0);
    send_key(VK_CONTROL, 0);
}

// Swaps the program's global hooks for the fakes above and puts them back afterwards. The saved_
// members with initialisers are filled while the test object is constructed, before SetUp replaces
// anything, so they hold the values to restore. A new global changed in SetUp or by a test needs
// the same treatment, or it leaks into the next suite.
class EditingPage : public ::testing::Test {
protected:
    app_input_services saved_gl = app_input_gl;
    void (*saved_wait)(uint32_t) = scene_wait;
    safe_file_ops saved_files = safe_file;
    char saved_dir[sizeof page_dir_location] = {};
    test_temp_folder folder{"pelmora-editing"};

    static void SetUpTestSuite()
    {
        // The stacks outlive a suite, so a second suite in the same process must not make them
        // again.
        if (!undo_stack)
            undo_init();
        // Suites that ran the program's shutdown leave freed action records in the slots.
        for (int i = 0; i < MAX_NODES; i++)
            node_init_node_actions(&node[i]);
        node_init_node_actions(&clipboard);
    }
    void SetUp() override
    {
        memcpy(saved_dir, page_dir_location, sizeof saved_dir);
        snprintf(page_dir_location, sizeof page_dir_location, "%s/", folder.path.c_str());
        // Filled by position, so the fakes must stay in the member order of app_input_services.
        app_input_gl = {fake_pick, fake_unproject, fake_box, fake_bounds, fake_menu};
        scene_wait = fake_wait;
        wait_lengths.clear();
        on_wait = nullptr;
        pick_result = box_result = -1;
        options_set_defaults();
        sys_null_reset();
        edit_dialogs_null_reset();
        sys_null_window_foreground = 1;
        memset(app_interaction.keys, 0, sizeof app_interaction.keys);
        mouse = {};
        app_interaction.mode = 1;
        app_interaction.line_draw_mode = app_interaction.align_mode = 0;
        app_interaction.line_from_node = app_interaction.align_from_node = app_interaction.align_to_node = -1;
        app_interaction.open_mode = 0;
        run = 1;
        node_total = line_total = 0;
        node_label_total = 0;
        scene_stack_depth = 0;
        scene_changed = 0;
        // This wipes the whole floor, so the values below and the view bounds from fake_bounds
        // have to be set after it.
        scene_floor = {};
        scene_floor.z = -30;
        scene_floor.zoom_level = 4;
        scene_floor.depth = 0.99f;
        scene_floor.colour[3] = PAGE_COLOUR_ALPHA;
        fake_bounds();
        template_object_init();
        clipboard_used = 0;
        clipboard.type = 0;
        clipboard.action_total = 0;
        undo_reset();
        dialog_node_id = -1;
        pre_dialog_mouse_x = pre_dialog_mouse_y = 0;
        snprintf(scene_page_file_name, sizeof scene_page_file_name, "page.pelm");
        snprintf(scene_page_title, sizeof scene_page_title, "Page");
    }
    void TearDown() override
    {
        app_input_gl = saved_gl;
        scene_wait = saved_wait;
        // Also undoes refuse_writes, which changes the global table.
        safe_file = saved_files;
        memcpy(page_dir_location, saved_dir, sizeof saved_dir);
        app_interaction.mode = app_interaction.line_draw_mode = app_interaction.align_mode = 0;
        scene_changed = 0;
        sys_null_window_foreground = 0;
        node_total = line_total = 0;
        undo_reset();
        clipboard_used = 0;
        on_wait = nullptr;
    }
    // Takes the next free slot and returns its index. The caller keeps node_total below MAX_NODES.
    int add_node(int type, float x, float y, const char *name = "")
    {
        int id = node_total++;
        node_init_node(id);
        node_record *n = &node[id];
        n->type = type;
        n->model_id = 0;
        n->x = n->last_x = x;
        n->y = n->last_y = y;
        n->min_x = n->min_y = -5;
        n->max_x = n->max_y = 5;
        n->pick_name = id;
        snprintf(n->name, sizeof n->name, "%s", name);
        n->description[0] = 0;
        return id;
    }
    void add_action(int id, const char *name, const char *command)
    {
        node_record *n = &node[id];
        // action_total is both the count and the index of the next free slot; it is raised last,
        // once the record is filled.
        action_allocate_action(&n->actions[n->action_total]);
        action_record *a = n->actions[n->action_total];
        *a = action_record();
        a->type = ACTION_COMMAND;
        a->owner = -1;
        snprintf(a->name, sizeof a->name, "%s", name);
        a->command = command;
        n->action_total++;
    }
    int add_page_object(float x, float y, const char *name, const char *file)
    {
        int id = add_node(NODE_PAGE, x, y, name);
        // The page file is the command of the object's first action, so running action 0 opens it.
        add_action(id, "Open this page", file);
        return id;
    }
    // The mouse over node id (picked), or over nothing with -1.
    void point_at(int id)
    {
        pick_result = id;
        box_result = -1;
    }
    std::string page_path(const char *name) const { return folder.file(name); }
    // Gives an empty string when no box has been shown.
    std::string last_box() const
    {
        return sys_null_box_total > 0 ? sys_null_boxes[sys_null_box_total - 1].text : "";
    }
    // Counts whole-text matches only; a box that merely contains the text is not counted.
    int boxes_with(const char *text) const
    {
        int n = 0;
        for (int i = 0; i < sys_null_box_total; i++)
            n += strcmp(sys_null_boxes[i].text, text) == 0;
        return n;
    }
    // From here until TearDown every open through safe_file fails, as on a folder that cannot be
    // written.
    void refuse_writes() { safe_file.open = refusing_open; }
};

}   // namespace editing_test
