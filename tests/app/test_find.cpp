// Type to find through the window procedure on the null platform: what starts a find and
// what does not, the matches in their order (rank, then use, then nearness to the page
// centre), stepping with Up, Down, Tab and Shift+Tab, Backspace, Escape twice, a click,
// Return running the hovered match and counting its use, the hover the find holds against
// the mouse, the dimming of the rest and the glide to a match beyond the view.
#include <gtest/gtest.h>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>
#include "app/find.h"
#include "app/input.h"
#include "app/pelmora.h"
#include "app/use.h"
#include "find/find_use.h"
#include "page/node.h"
#include "platform/null/process_null.h"
#include "platform/null/sys_null.h"
#include "platform/window.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "support/mouse.h"
#include "support/paths.h"
#include "support/timer.h"
#include "test_files.h"

namespace {

int fake_pick_result = -1;
int fake_pick(int, int) { return fake_pick_result; }
float fake_unproject(int x, int y, float *px, float *py, float depth)
{
    *px = (float)x * 0.1f;
    *py = (float)-y * 0.1f;
    return depth != 0 ? depth : 0.995f;
}
int fake_node_in_box(int, int) { return -1; }
int fake_window_bounds()
{
    scene_floor.view_left = -50;
    scene_floor.view_right = 50;
    scene_floor.view_top = 40;
    scene_floor.view_bottom = -40;
    return 1;
}
int fake_show_menu(int, int) { return -1; }
void no_wait(uint32_t) {}

// A key pressed and released, typing text (a name of a key: see keys_for).
void key(int code, const char *text = "")
{
    sys_event e{};
    e.type = SYS_EV_KEY_DOWN;
    e.key = code;
    snprintf(e.text, sizeof e.text, "%s", text);
    app_window_proc(&e);
    e.type = SYS_EV_KEY_UP;
    e.text[0] = 0;
    app_window_proc(&e);
}

// Types each character of ASCII text as its key would.
void type(const char *text)
{
    for (const char *p = text; *p; p++) {
        char one[2] = {*p, 0};
        const int code = *p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : (unsigned char)*p;
        key(code, one);
    }
}

// One step of a script: a key (or text typed), and what must hold afterwards.
struct find_step {
    const char *typed;   // typed as text, or null for the key below
    int key;             // a key without text (Down, Backspace, ...), with shift held when shift is 1
    int shift;
    int on;              // the find is on
    const char *text;    // what it shows
    std::vector<const char *> matches;   // the names, best first
    const char *current; // the name hovered, or null
};

class Find : public ::testing::Test {
protected:
    app_input_services saved = app_input_gl;
    void (*saved_wait)(uint32_t) = scene_wait;
    test_temp_folder folder{"pelmora-find"};
    std::string saved_dir = page_dir_location;
    void SetUp() override
    {
        app_input_gl = {fake_pick, fake_unproject, fake_node_in_box, fake_window_bounds, fake_show_menu};
        scene_wait = no_wait;
        fake_pick_result = -1;
        options_set_defaults();
        sys_null_reset();
        process_null_reset();
        snprintf(sys_null_state_folder, sizeof sys_null_state_folder, "%s/state", folder.path.c_str());
        sys_null_window_foreground = 1;
        memset(app_interaction.keys, 0, sizeof app_interaction.keys);
        mouse = {};
        app_interaction.mode = app_interaction.line_draw_mode = app_interaction.align_mode = 0;
        run = 1;
        node_total = line_total = 0;
        scene_stack_depth = 0;
        scene_floor = {};
        scene_floor.z = -30;
        scene_floor.zoom_level = 4;
        fake_window_bounds();
        snprintf(scene_page_file_name, sizeof scene_page_file_name, "%s/page.pelm", folder.path.c_str());
        find_use_clear();
        app_find_end();
        add("Firefox", "Web browser", 0, 0, "firefox");
        add("Files", "Browse the file system", 30, 0, "nautilus");
        add("GNU Image Manipulation", "Edit pictures", -20, 10, "gimp");
        add("Games", "", 10, -20, nullptr);   // a page object
        const int label = node_total++;
        node_init_node(label);
        node[label].type = NODE_LABEL;
        snprintf(node[label].description, sizeof node[label].description, "Firefox and friends");
        process_null_add_startable("firefox");
        process_null_add_startable("nautilus");
        process_null_add_startable("gimp");
    }
    void TearDown() override
    {
        app_find_end();
        app_find_folder_settle();
        str_copy(page_dir_location, saved_dir.c_str(), sizeof page_dir_location);
        app_input_gl = saved;
        scene_wait = saved_wait;
        sys_null_window_foreground = 0;
        sys_null_state_folder[0] = 0;
        node_total = 0;
        find_use_clear();
    }
    int add(const char *name, const char *description, float x, float y, const char *command)
    {
        const int id = node_total++;
        node_init_node(id);
        node[id].type = command ? NODE_OBJECT : NODE_PAGE;
        snprintf(node[id].name, sizeof node[id].name, "%s", name);
        snprintf(node[id].description, sizeof node[id].description, "%s", description);
        node[id].x = node[id].last_x = x;
        node[id].y = node[id].last_y = y;
        node[id].min_x = node[id].min_y = -3;
        node[id].max_x = node[id].max_y = 3;
        node[id].pick_name = id;
        action_allocate_action(&node[id].actions[0]);
        *node[id].actions[0] = action_record();
        node[id].actions[0]->command = command ? command : "games.pelm";
        node[id].action_total = 1;
        return id;
    }
    static int by_name(const char *name)
    {
        for (int i = 0; i < node_total; i++)
            if (strcmp(node[i].name, name) == 0)
                return i;
        return -1;
    }
    void run_steps(const std::vector<find_step> &steps)
    {
        int at = 0;
        for (const find_step &s : steps) {
            SCOPED_TRACE("step " + std::to_string(at++) + " " + (s.typed ? s.typed : "(key)"));
            app_interaction.keys[VK_SHIFT] = s.shift;
            if (s.typed)
                type(s.typed);
            else
                key(s.key);
            app_interaction.keys[VK_SHIFT] = 0;
            EXPECT_EQ(app_find_on, s.on);
            EXPECT_STREQ(app_find_text(), s.text);
            EXPECT_STREQ(scene_find_text, s.text);
            ASSERT_EQ(app_find_match_total(), (int)s.matches.size());
            for (size_t k = 0; k < s.matches.size(); k++)
                EXPECT_STREQ(node[app_find_match(k)].name, s.matches[k]) << k;
            if (s.current)
                EXPECT_STREQ(node[app_find_current()].name, s.current);
            else
                EXPECT_EQ(app_find_current(), -1);
        }
    }
};

TEST_F(Find, TypingSteppingAndEditing)
{
    run_steps({
        // Two prefixes of names: the nearer to the page centre first.
        {"f", 0, 0, 1, "f", {"Firefox", "Files"}, "Firefox"},
        {nullptr, VK_DOWN, 0, 1, "f", {"Firefox", "Files"}, "Files"},
        {nullptr, VK_DOWN, 0, 1, "f", {"Firefox", "Files"}, "Firefox"},   // round again
        {nullptr, VK_UP, 0, 1, "f", {"Firefox", "Files"}, "Files"},
        {nullptr, VK_TAB, 0, 1, "f", {"Firefox", "Files"}, "Firefox"},
        {nullptr, VK_TAB, 1, 1, "f", {"Firefox", "Files"}, "Files"},
        // "fil": only Files; the description's words count ("file" in Files' own).
        {"il", 0, 0, 1, "fil", {"Files"}, "Files"},
        {nullptr, VK_BACK, 0, 1, "fi", {"Firefox", "Files"}, "Firefox"},
        {nullptr, VK_BACK, 0, 1, "f", {"Firefox", "Files"}, "Firefox"},
        // The last character gone: the find ends.
        {nullptr, VK_BACK, 0, 0, "", {}, nullptr},
        // Initials, a description's word, a page object, nothing.
        {"gi", 0, 0, 1, "gi", {"GNU Image Manipulation"}, "GNU Image Manipulation"},
        {nullptr, VK_ESCAPE, 0, 0, "", {}, nullptr},
        {"pict", 0, 0, 1, "pict", {"GNU Image Manipulation"}, "GNU Image Manipulation"},
        {nullptr, VK_ESCAPE, 0, 0, "", {}, nullptr},
        {"gam", 0, 0, 1, "gam", {"Games", "GNU Image Manipulation"}, "Games"},   // a prefix before gaps
        {"zzz", 0, 0, 1, "gamzzz", {}, nullptr},
        {nullptr, VK_RETURN, 0, 1, "gamzzz", {}, nullptr},   // nothing to start: the text stays
        {nullptr, VK_BACK, 0, 1, "gamzz", {}, nullptr},
        {nullptr, VK_ESCAPE, 0, 0, "", {}, nullptr},
    });
    EXPECT_EQ(sys_null_quit_posted, 0);
    EXPECT_EQ(scene_stack_depth, 0);   // no Backspace went Back while a find was on
}

TEST_F(Find, EscapeEndsTheFindAndOnlyASecondOneQuits)
{
    type("fire");
    ASSERT_EQ(app_find_on, 1);
    key(VK_ESCAPE);
    EXPECT_EQ(app_find_on, 0);
    EXPECT_EQ(sys_null_quit_posted, 0);
    key(VK_ESCAPE);
    EXPECT_EQ(sys_null_quit_posted, 1);
}

TEST_F(Find, WhatStartsNoFind)
{
    struct no_start_case {
        const char *what;
        int key;
        const char *text;
        int control, edit_mode, option;
    };
    const no_start_case cases[] = {
        {"a space", VK_SPACE, " ", 0, 0, 1},
        {"a control character", VK_RETURN, "\r", 0, 0, 1},
        {"Ctrl with a letter", 'F', "\x06", 1, 0, 1},
        {"Ctrl and a letter's text", 'F', "f", 1, 0, 1},
        {"edit mode", 'F', "f", 0, 1, 1},
        {"the option off", 'F', "f", 0, 0, 0},
        {"plus zooms", VK_OEM_PLUS, "+", 0, 0, 1},
    };
    for (const no_start_case &c : cases) {
        SCOPED_TRACE(c.what);
        app_interaction.keys[VK_CONTROL] = c.control;
        app_interaction.mode = c.edit_mode;
        pelmora_options.type_to_find = c.option;
        key(c.key, c.text);
        app_interaction.keys[VK_CONTROL] = 0;
        EXPECT_EQ(app_find_on, 0);
        EXPECT_STREQ(scene_find_text, "");
        app_interaction.mode = 0;
    }
    // Plus zoomed in; once a find is on, it is typed.
    EXPECT_EQ(scene_floor.zoom_level, 5);
    pelmora_options.type_to_find = 1;
    type("f");
    key(VK_OEM_PLUS, "+");
    EXPECT_STREQ(app_find_text(), "f+");
    EXPECT_EQ(scene_floor.zoom_level, 5);
}

TEST_F(Find, AnyScriptAndAccents)
{
    snprintf(node[0].name, sizeof node[0].name, "Éditeur");
    snprintf(node[1].name, sizeof node[1].name, "Файлы");
    key(0, "e");   // text alone, as an input method commits it; the name's prefix comes first
    ASSERT_GE(app_find_match_total(), 1);
    EXPECT_STREQ(node[app_find_current()].name, "Éditeur");
    key(VK_ESCAPE);
    key(0, "ф");
    key(0, "А");
    ASSERT_EQ(app_find_match_total(), 1);
    EXPECT_STREQ(node[app_find_current()].name, "Файлы");
    EXPECT_STREQ(scene_find_text, "фА");
    key(VK_BACK);
    EXPECT_STREQ(scene_find_text, "ф");
}

TEST_F(Find, AClickAnywhereEndsIt)
{
    const int types[] = {SYS_EV_BUTTON_DOWN, SYS_EV_DOUBLE_CLICK};
    const int buttons[] = {SYS_BUTTON_LEFT, SYS_BUTTON_RIGHT};
    for (int type_ : types) {
        for (int button : buttons) {
            if (type_ == SYS_EV_DOUBLE_CLICK && button == SYS_BUTTON_RIGHT)
                continue;
            type("fi");
            ASSERT_EQ(app_find_on, 1);
            sys_event e{};
            e.type = type_;
            e.button = button;
            e.x = 300;
            e.y = 200;
            app_window_proc(&e);
            e.type = SYS_EV_BUTTON_UP;
            app_window_proc(&e);
            EXPECT_EQ(app_find_on, 0) << type_ << " " << button;
            EXPECT_STREQ(scene_find_text, "");
        }
    }
}

TEST_F(Find, ReturnRunsTheMatchAndCountsItsUseWhichThenBreaksTheTie)
{
    type("f");
    key(VK_DOWN);   // Files
    key(VK_RETURN, "\r");
    EXPECT_EQ(app_find_on, 0);
    ASSERT_EQ(process_null_call_total, 1);
    EXPECT_NE(std::string(process_null_calls[0].argv[0]).find("nautilus"), std::string::npos);
    EXPECT_GT(app_use_score(scene_page_file_name, "nautilus"), 0.0);
    EXPECT_EQ(app_use_score(scene_page_file_name, "firefox"), 0.0);
    // The use file holds it for the next start.
    find_use_clear();
    app_use_load();
    EXPECT_GT(app_use_score(scene_page_file_name, "nautilus"), 0.0);
    // Used, Files now comes before the nearer Firefox.
    type("f");
    ASSERT_EQ(app_find_match_total(), 2);
    EXPECT_STREQ(node[app_find_current()].name, "Files");
    // Return on a page object opens its page (one level down).
    key(VK_ESCAPE);
    type("gam");
    key(VK_RETURN, "\r");
    EXPECT_EQ(app_find_on, 0);
    EXPECT_EQ(process_null_call_total, 1);   // nothing started
}

TEST_F(Find, TheMatchHoldsTheHoverAndTheRestDim)
{
    scene_unattended = 0;
    pelmora_options.object_transitions = 1;
    pelmora_options.good_graphics_card = 1;
    fake_pick_result = by_name("GNU Image Manipulation");   // the mouse rests on another object
    mouse.x = 300;
    mouse.y = 200;
    type("fire");
    app_hover_poll();
    for (int i = 0; i < node_total; i++)
        EXPECT_EQ(node[i].mouse_state, i == by_name("Firefox") ? 1 : 0) << node[i].name;
    // The others dim at the pace of undo's fades (0.07 every 12 ms); labels stay as they are.
    for (int s = 0; s < 10; s++)
        scene_process_frame();
    for (int i = 0; i < node_total; i++) {
        const float want = node[i].type == NODE_LABEL || i == by_name("Firefox") ? 1.0f : SCENE_DIM_ALPHA;
        EXPECT_FLOAT_EQ(node[i].alpha, want) << node[i].name;
    }
    // Ended: every object lights up again and the mouse hovers again.
    key(VK_ESCAPE);
    scene_process_frame();
    EXPECT_GT(node[by_name("Files")].alpha, SCENE_DIM_ALPHA);
    EXPECT_LT(node[by_name("Files")].alpha, 1.0f);
    for (int s = 0; s < 10; s++)
        scene_process_frame();
    for (int i = 0; i < node_total; i++)
        EXPECT_FLOAT_EQ(node[i].alpha, 1.0f) << node[i].name;
    app_hover_poll();
    EXPECT_EQ(node[by_name("GNU Image Manipulation")].mouse_state, 1);
    EXPECT_EQ(node[by_name("Firefox")].mouse_state, 0);
}

TEST_F(Find, TheFloorGlidesToAMatchBeyondTheView)
{
    scene_unattended = 0;
    pelmora_options.good_graphics_card = 1;
    pelmora_options.floor_inertia = 1;
    add("Terminal", "", 95, 0, "xterm");
    add("Text editor", "", 20, 0, "gedit");
    type("te");
    ASSERT_STREQ(node[app_find_current()].name, "Text editor");   // nearer the centre
    EXPECT_FALSE(scene_floor_gliding());                             // in view: the floor stays
    key(VK_DOWN);
    ASSERT_STREQ(node[app_find_current()].name, "Terminal");
    EXPECT_TRUE(scene_floor_gliding());
    int steps = 0;
    while (scene_floor_gliding() && steps < 100) {
        scene_process_frame();
        steps++;
    }
    EXPECT_EQ(steps, 16);
    // Towards the object, stopping where the floor's edge meets the view's.
    EXPECT_FLOAT_EQ(scene_floor.x, 120.0f - 50.0f);
    EXPECT_FLOAT_EQ(scene_floor.y, 0.0f);
}

// The page folder: the shown page (this test's page.pelm) and two others.
void write_folder_pages(const std::string &folder)
{
    const auto object = [](const char *name, const char *x, const char *command) {
        return std::string("\t<node>\n\t\t<type>object</type>\n\t\t<name>") + name +
               "</name>\n\t\t<description></description>\n\t\t<x_position>" + x +
               "</x_position>\n\t\t<y_position>5.00</y_position>\n\t\t<model></model>\n\t\t<action>\n"
               "\t\t\t<type>command</type>\n\t\t\t<owner>0</owner>\n\t\t\t<name>Open</name>\n\t\t\t<command>" +
               command + "</command>\n\t\t\t<icon></icon>\n\t\t</action>\n\t</node>\n";
    };
    const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<page>\n\t<pffv>004</pffv>\n";
    std::ofstream(folder + "/tools.pelm") << head + object("Text editor", "-30.00", "gedit") +
                                                 object("Terminal", "40.00", "xterm") + "</page>\n";
    std::ofstream(folder + "/games.pelm") << head + object("Chess", "0.00", "chess") + "</page>\n";
    std::ofstream(folder + "/page.pelm") << head + object("Terminal on the shown page", "0.00", "no") + "</page>\n";
}

TEST_F(Find, NoMatchHereListsTheMatchesOnOtherPagesAndOpensTheOneChosen)
{
    snprintf(page_dir_location, sizeof page_dir_location, "%s/", folder.path.c_str());
    snprintf(scene_page_file_name, sizeof scene_page_file_name, "page.pelm");
    write_folder_pages(folder.path);
    process_null_add_startable("xterm");
    for (int i = 0; i < node_total; i++)
        node[i].description[0] = 0;   // nothing on the shown page has "te" then
    type("ter");
    EXPECT_EQ(app_find_match_total(), 0);
    // Read by a thread; taken over at a hover poll, the shown page's tables untouched.
    app_find_folder_settle();
    app_hover_poll();
    ASSERT_EQ(app_find_list_total_now(), 2);
    EXPECT_STREQ(scene_find_list[0], "Terminal  (tools)");      // the name's start
    EXPECT_STREQ(scene_find_list[1], "Text editor  (tools)");   // the letters with gaps
    EXPECT_EQ(scene_find_list_current, 0);
    EXPECT_EQ(node_total, 5);
    EXPECT_STREQ(node[0].name, "Firefox");
    // One letter less: two starts of names, the nearer its page's centre first.
    key(VK_BACK);
    ASSERT_EQ(app_find_list_total_now(), 2);
    EXPECT_STREQ(scene_find_list[0], "Text editor  (tools)");
    EXPECT_STREQ(scene_find_list[1], "Terminal  (tools)");
    key(VK_DOWN);
    EXPECT_EQ(scene_find_list_current, 1);
    key(VK_DOWN);
    EXPECT_EQ(scene_find_list_current, 0);
    key(VK_UP);
    EXPECT_EQ(scene_find_list_current, 1);
    // Return opens its page one level down, the object hovered and the find going on there.
    key(VK_RETURN, "\r");
    EXPECT_STREQ(scene_page_file_name, "tools.pelm");
    EXPECT_EQ(scene_stack_depth, 1);
    EXPECT_EQ(app_find_on, 1);
    EXPECT_STREQ(app_find_text(), "te");
    ASSERT_GE(app_find_current(), 0);
    EXPECT_STREQ(node[app_find_current()].name, "Terminal");
    app_hover_poll();
    EXPECT_EQ(node[app_find_current()].mouse_state, 1);
    EXPECT_EQ(app_find_list_total_now(), 0);   // matches here: no list
    // And Return there starts it.
    key(VK_RETURN, "\r");
    ASSERT_EQ(process_null_call_total, 1);
    EXPECT_STREQ(process_null_calls[0].argv[0], "xterm");
    EXPECT_GT(app_use_score("tools.pelm", "xterm"), 0.0);
}

TEST_F(Find, AListedObjectUsedBeforeComesFirst)
{
    snprintf(page_dir_location, sizeof page_dir_location, "%s/", folder.path.c_str());
    snprintf(scene_page_file_name, sizeof scene_page_file_name, "page.pelm");
    write_folder_pages(folder.path);
    find_use_record("tools.pelm", "xterm", (int64_t)time(nullptr));
    for (int i = 0; i < node_total; i++)
        node[i].description[0] = 0;   // nothing on the shown page has "te" then
    type("te");
    app_find_folder_settle();
    app_hover_poll();
    ASSERT_EQ(app_find_list_total_now(), 2);
    EXPECT_STREQ(scene_find_list[0], "Terminal  (tools)");
    // Escape ends it all: no text, no list.
    key(VK_ESCAPE);
    EXPECT_EQ(app_find_list_total_now(), 0);
    EXPECT_EQ(scene_find_list_total, 0);
}

} // namespace
