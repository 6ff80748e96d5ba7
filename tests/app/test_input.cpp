// Mouse and keyboard through the window procedure on the null platform, with the GL view
// replaced by a fake (a window pixel is a tenth of a floor unit, y upwards): the throw
// speed limit, the rubber band, dragging and throwing the floor and objects, links, the
// menu chosen by mode and target, Escape, the close question, paste on a full page, the
// wheel and double-clicks, what a press grabs and clears, the depth the floor is dragged at,
// Back and Home, and the hover poll of an inactive window.
#include <gtest/gtest.h>
#include <vector>
#include <cmath>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "app/editing.h"
#include "app/input.h"
#include "app/pelmora.h"
#include "page/node.h"
#include "platform/event_queue.h"
#include "platform/null/process_null.h"
#include "platform/null/sys_null.h"
#include "platform/window.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "support/mouse.h"
#include "support/paths.h"
#include "test_files.h"

namespace {

// What the next pick reports: -1 for nothing hit, a node's pick_name, or one of the SCENE_PICK_
// button values. Tests set it just before the event, so the coordinates of a press do not decide
// what is hit.
int fake_pick_result = -1;
int fake_box_result = -1;
// The menu recorder starts at values no expected menu uses: a menu for the bare floor passes node
// -1, so -2 is what tells "no menu opened" apart from "opened for no node".
int fake_menu_total = 0, fake_menu_kind = -1, fake_menu_node = -2;
float fake_measured_depth = 0.995f;   // what the depth buffer holds under any point

int fake_pick(int, int) { return fake_pick_result; }
int fake_node_in_box(int, int) { return fake_box_result; }
// Pixel (120, 100) becomes floor point (12, -10) whatever the depth, so a drag covers the same
// distance at every depth and the tests can check position and depth apart. A depth of 0 asks for
// a measurement and gets fake_measured_depth back; any other depth is returned as it came.
float fake_unproject(int x, int y, float *px, float *py, float depth)
{
    *px = (float)x * 0.1f;
    *py = (float)-y * 0.1f;
    return depth != 0 ? depth : fake_measured_depth;
}
// A view 100 units wide and 80 high around the floor's centre.
int fake_window_bounds()
{
    scene_floor.view_left = -50;
    scene_floor.view_right = 50;
    scene_floor.view_top = 40;
    scene_floor.view_bottom = -40;
    return 1;
}
// Opens nothing: it counts the call and keeps the kind and node of the latest one for the
// assertions. The kinds the menu table expects are 0 and 1 in normal mode and 2 to 4 in edit mode.
int fake_show_menu(int kind, int node)
{
    fake_menu_total++;
    fake_menu_kind = kind;
    fake_menu_node = node;
    return -1;
}
// Put in place of scene_wait so that page turns and other animations run through all their frames
// without spending real time.
void no_wait(uint32_t) {}

// The event is value-initialised, so the fields without a parameter here, such as key and
// wheel_delta, are 0 until the caller sets them.
sys_event ev(int type, int x = 0, int y = 0, int button = 0)
{
    sys_event e{};
    e.type = type;
    e.x = x;
    e.y = y;
    e.button = button;
    return e;
}

void send(sys_event e) { app_window_proc(&e); }
// A full keystroke, down and then up, so the key does not stay marked as held. Use press() for a
// modifier that must still be down when the next event arrives.
void key(int code)
{
    sys_event e = ev(SYS_EV_KEY_DOWN);
    e.key = code;
    app_window_proc(&e);
    e.type = SYS_EV_KEY_UP;
    app_window_proc(&e);
}
// Sends the key-down alone. The key stays held in app_interaction.keys until something clears it:
// a key-up, the code under test, or the next SetUp().
void press(int code)
{
    sys_event e = ev(SYS_EV_KEY_DOWN);
    e.key = code;
    app_window_proc(&e);
}

// The table-driven tests call SetUp() again for each case, while construction and TearDown() run
// once per test. So the originals are saved in member initialisers: saving them in SetUp() would
// overwrite them with the fakes at the second call. For the same reason SetUp() has to reset
// whatever a case may change.
class Input : public ::testing::Test {
protected:
    app_input_services saved = app_input_gl;
    void (*saved_wait)(uint32_t) = scene_wait;
    test_temp_folder folder{"pelmora-input"};
    std::string saved_dir = page_dir_location;
    void SetUp() override
    {
        app_input_gl = {fake_pick, fake_unproject, fake_node_in_box, fake_window_bounds, fake_show_menu};
        scene_wait = no_wait;
        fake_pick_result = fake_box_result = -1;
        fake_measured_depth = 0.995f;
        fake_menu_total = 0;
        fake_menu_kind = -1;
        fake_menu_node = -2;
        options_set_defaults();
        sys_null_reset();
        process_null_reset();
        // Moves are dropped while the window is not the foreground one, so the tests need an
        // active window unless they check exactly that.
        sys_null_window_foreground = 1;
        sys_null_window_maximised = 0;
        memset(app_interaction.keys, 0, sizeof app_interaction.keys);
        mouse = {};
        app_interaction.mode = app_interaction.line_draw_mode = app_interaction.align_mode = 0;
        // Node ids start at 0, so "no node" has to be -1; zero would name the first node.
        app_interaction.line_from_node = app_interaction.align_from_node = app_interaction.align_to_node = -1;
        app_interaction.open_mode = 0;
        run = 1;
        node_total = line_total = 0;
        scene_stack_depth = 0;
        scene_changed = 0;
        scene_floor = {};
        // The zoom tests count their steps of 10 from this height of -30. The zoom level of 4
        // picks the entries of depth_lookup that the depth tests expect: 4 + 3 for the floor and 4
        // + 4 for the labels.
        scene_floor.z = -30;
        scene_floor.zoom_level = 4;
        // Clearing scene_floor above also wiped the view edges, which live in the same struct, so
        // they are set again here.
        fake_window_bounds();
        // The page file lies in the test's own temporary folder, which is shared by all cases of
        // one test. Removing the file here makes saved_file() report a save of the current case
        // and not one left by an earlier case.
        snprintf(scene_page_file_name, sizeof scene_page_file_name, "%s/page.pelm", folder.path.c_str());
        unlink(scene_page_file_name);
    }
    // These are globals of the whole test program, so the tests that run after this one would
    // otherwise inherit the fakes, an edit mode or a changed page.
    void TearDown() override
    {
        app_input_gl = saved;
        scene_wait = saved_wait;
        // open_pages() points this at the temporary folder, which belongs to this test alone.
        str_copy(page_dir_location, saved_dir.c_str(), sizeof page_dir_location);
        app_interaction.mode = app_interaction.line_draw_mode = app_interaction.align_mode = 0;
        scene_changed = 0;
        scene_stack_depth = 0;
        sys_null_window_foreground = 0;
        node_total = line_total = 0;
    }
    // Appends a node and returns its index. pick_name equals that index, so setting
    // fake_pick_result to the id makes the node the one hit. last_x and last_y start at the
    // position, so the node has no movement behind it. There is no check against MAX_NODES; the
    // caller must stay within it.
    int add_node(int type, float x, float y)
    {
        int id = node_total++;
        node_init_node(id);
        node[id].type = type;
        node[id].x = node[id].last_x = x;
        node[id].y = node[id].last_y = y;
        node[id].min_x = node[id].min_y = -5;
        node[id].max_x = node[id].max_y = 5;
        node[id].pick_name = id;
        return id;
    }
    // An object at the centre whose one action starts command.
    int add_object_running(const char *command)
    {
        int id = add_node(NODE_OBJECT, 0, 0);
        // The slot is a pointer and needs its record before anything can be written to it. The
        // record is then set to its defaults, so the type and command below are the only values
        // that differ.
        action_allocate_action(&node[id].actions[0]);
        *node[id].actions[0] = action_record();
        node[id].actions[0]->type = ACTION_COMMAND;
        node[id].actions[0]->command = command;
        node[id].action_total = 1;
        return id;
    }
    // Tells whether the page file exists. That means "saved during this case" because SetUp()
    // deletes the file first.
    int saved_file() { struct stat st; return stat(scene_page_file_name, &st) == 0; }
    // The home page "Home thing", centred at (12, -7) and dragged to (30, 25), with depth
    // sub-pages "Sub thing" opened above it, the last one dragged to (-50, 50).
    void open_pages(int depth)
    {
        // A failed ASSERT in this helper leaves the helper but not the test that called it, so a
        // caller that depends on the pages should check scene_stack_depth afterwards.
        snprintf(page_dir_location, sizeof page_dir_location, "%s/", folder.path.c_str());
        node_total = 0;
        add_node(NODE_OBJECT, 0, 0);
        snprintf(node[0].name, sizeof node[0].name, "Home thing");
        // The centre is saved with the page. Both pages are written from the same single node in
        // memory, with the name and the centre changed between the two saves, so the name tells
        // later which page is loaded.
        scene_floor.home_x = 12;
        scene_floor.home_y = -7;
        ASSERT_EQ(scene_save_page("home.pelm"), 0);
        scene_floor.home_x = -3;
        scene_floor.home_y = 4;
        snprintf(node[0].name, sizeof node[0].name, "Sub thing");
        ASSERT_EQ(scene_save_page("sub.pelm"), 0);
        ASSERT_EQ(scene_load_page("home.pelm", "Home"), 0);
        // Moved away from the stored centre (12, -7), so that a return to the place where the page
        // was left and a return to its centre give different positions.
        scene_floor.x = 30;
        scene_floor.y = 25;
        for (int level = 0; level < depth; level++) {
            // The push has to come before the load: it keeps the page being left with its current
            // position, and the load then replaces that page in memory.
            ASSERT_EQ(scene_stack_push(), 0);
            ASSERT_EQ(scene_load_page("sub.pelm", "Sub"), 0);
            // A third position, unlike both home page positions, so a floor that was not moved on
            // the way back is noticed.
            scene_floor.x = -50;
            scene_floor.y = 50;
        }
    }
};

struct limit_case { float vx, vy, want_x, want_y; };

TEST(InputArithmetic, ThrowSpeedLimitKeepsTheDirection)
{
    // The limit of 2.7 holds for each axis and not for the length of the vector: (6, 6) becomes
    // (2.7, 2.7), which is about 3.8 long. When one axis is cut, the other shrinks by the same
    // factor: 5.4 to 2.7 halves, so 1.0 becomes 0.5.
    const limit_case cases[] = {
        {5.4f, 1.0f, 2.7f, 0.5f},     // the flick of the manual
        {-5.4f, 1.0f, -2.7f, 0.5f},
        {1.0f, -5.4f, 0.5f, -2.7f},
        {6.0f, 6.0f, 2.7f, 2.7f},
        {4.0f, 8.0f, 1.35f, 2.7f},    // x first (to 2.7, 5.4), then y
        {2.7f, -2.7f, 2.7f, -2.7f},   // at the limit: untouched
        {1.0f, 0.5f, 1.0f, 0.5f},
    };
    for (const limit_case &c : cases) {
        // The function changes its arguments in place, so it works on copies and the table's
        // values remain for the failure message.
        float x = c.vx, y = c.vy;
        app_throw_speed_limit(&x, &y);
        EXPECT_NEAR(x, c.want_x, 1e-5) << c.vx << "," << c.vy;
        EXPECT_NEAR(y, c.want_y, 1e-5) << c.vx << "," << c.vy;
    }
}

struct band_case { const char *what; float d, pos, want; };

// The view runs from -50 to 50; the floor's low edge is at -120 - pos, its high edge at
// 120 - pos.
TEST(InputArithmetic, RubberBandAtTheFloorEdges)
{
    // d is the mouse's movement and the floor position goes the other way, so a positive d pulls
    // the low edge into view. At pos -75 that edge is at -45, 5 inside the view; the factor is (7
    // - 5) / 5 = 0.4 and 2.0 becomes 0.8. Up to 2 inside the factor is 1, from 7 on it is 0.
    // Dragging the edge back out is not slowed.
    const band_case cases[] = {
        {"no edge in view", 2.0f, 0.0f, 2.0f},
        {"low edge 2 inside, pulled further in", 2.0f, -72.0f, 2.0f},       // (7 - 2) / 5
        {"low edge 5 inside, pulled further in", 2.0f, -75.0f, 0.8f},       // (7 - 5) / 5
        {"low edge 7 inside: stops", 2.0f, -77.0f, 0.0f},
        {"low edge 9 inside: stops, never reverses", 2.0f, -79.0f, 0.0f},
        {"low edge inside, dragged back: full speed", -2.0f, -79.0f, -2.0f},
        {"high edge 5 inside, pulled further in", -2.0f, 75.0f, -0.8f},
        {"high edge 8 inside: stops", -2.0f, 78.0f, 0.0f},
        {"high edge inside, dragged back: full speed", 3.0f, 78.0f, 3.0f},
    };
    for (const band_case &c : cases)
        EXPECT_NEAR(app_floor_rubber_band(c.d, c.pos, -50, 50), c.want, 1e-5) << c.what;
}

TEST_F(Input, FloorDragThrowAndGlideToRest)
{
    // Nothing is picked, so the press takes hold of the floor itself.
    send(ev(SYS_EV_BUTTON_DOWN, 100, 100, SYS_BUTTON_LEFT));
    EXPECT_EQ(scene_floor.grabbed, 1);
    EXPECT_TRUE(mouse.flags & MOUSE_LEFT);
    send(ev(SYS_EV_MOUSE_MOVE, 120, 100, SYS_BUTTON_LEFT));
    EXPECT_NEAR(scene_floor.x, -2.0f, 1e-4);   // the floor follows the mouse: 2 units right
    // Ten pixels right and ten up. Window y runs downwards and floor y upwards, so both are +1
    // unit for the mouse and -1 for the floor position, which moves against the mouse.
    send(ev(SYS_EV_MOUSE_MOVE, 130, 90, SYS_BUTTON_LEFT));
    EXPECT_NEAR(scene_floor.x, -3.0f, 1e-4);
    EXPECT_NEAR(scene_floor.y, -1.0f, 1e-4);
    send(ev(SYS_EV_BUTTON_UP, 130, 90, SYS_BUTTON_LEFT));
    EXPECT_EQ(scene_floor.grabbed, 0);
    // The throw takes its speed from the last move, (-1, -1), and not from the whole drag of (-3,
    // -1). Both parts are below 2.7, so the speed limit leaves them alone.
    EXPECT_EQ(scene_floor.inertia_frames, 30);
    EXPECT_NEAR(scene_floor.inertia_x, -1.0f, 1e-4);
    EXPECT_NEAR(scene_floor.inertia_y, -1.0f, 1e-4);
    // An independent model of the glide: each frame first adds the speed and then divides it by
    // 1.09. From -3 the floor goes to -4, then by 0.917 to about -4.917, and so on for 30 frames.
    double want = -3.0, speed = -1.0;
    for (int step = 0; step < 30; step++) {
        float before = scene_floor.x;
        scene_process_frame();
        want += speed;
        speed /= 1.09;
        EXPECT_LT(scene_floor.x, before) << step;
        EXPECT_NEAR(scene_floor.x, want, 1e-3) << step;
    }
    // The frame after the thirtieth must not move the floor at all, so this is compared exactly
    // and not with a tolerance.
    float rest = scene_floor.x;
    scene_process_frame();
    EXPECT_EQ(scene_floor.x, rest);
    EXPECT_EQ(scene_floor.inertia_frames, 0);
}

struct throw_case { const char *what; int poll_before_release; int floor_inertia; int good_card; int frames; };

TEST_F(Input, FloorThrowNeedsAMoveWithinThePollAndTheOptions)
{
    // Each of the last three cases changes one condition of the first, so a failing row names the
    // condition that is no longer respected.
    const throw_case cases[] = {
        {"a quick release throws", 0, 1, 1, 30},
        {"held still past the poll: no throw", 1, 1, 1, 0},
        {"floor inertia off", 0, 0, 1, 0},
        {"weak graphics card", 0, 1, 0, 0},
    };
    for (const throw_case &c : cases) {
        SetUp();
        pelmora_options.floor_inertia = c.floor_inertia;
        pelmora_options.good_graphics_card = c.good_card;
        send(ev(SYS_EV_BUTTON_DOWN, 100, 100, SYS_BUTTON_LEFT));
        send(ev(SYS_EV_MOUSE_MOVE, 154, 90, SYS_BUTTON_LEFT));   // (5.4, 1.0) in one move
        // A hover poll between the last move and the release stands for a mouse that was held
        // still: the move no longer counts as recent and the release just lets the floor go.
        if (c.poll_before_release)
            app_hover_poll();
        send(ev(SYS_EV_BUTTON_UP, 154, 90, SYS_BUTTON_LEFT));
        EXPECT_EQ(scene_floor.inertia_frames, c.frames) << c.what;
        if (c.frames) {
            // The move of (5.4, 1.0) is halved by the speed limit to (2.7, 0.5), and the floor
            // goes against the mouse, hence the minus signs.
            EXPECT_NEAR(scene_floor.inertia_x, -2.7f, 1e-4) << c.what;
            EXPECT_NEAR(scene_floor.inertia_y, -0.5f, 1e-4) << c.what;
        } else {
            EXPECT_EQ(scene_floor.inertia_x, 0) << c.what;
        }
    }
}

TEST_F(Input, MovesAreIgnoredWhileTheWindowIsNotActive)
{
    send(ev(SYS_EV_BUTTON_DOWN, 100, 100, SYS_BUTTON_LEFT));
    // The window loses the foreground in the middle of a drag. The move is then dropped before it
    // reaches the mouse state, so mouse.x stays at the point of the press.
    sys_null_window_foreground = 0;
    send(ev(SYS_EV_MOUSE_MOVE, 150, 100, SYS_BUTTON_LEFT));
    EXPECT_EQ(mouse.x, 100);
    EXPECT_EQ(scene_floor.x, 0);
    EXPECT_FALSE(mouse.flags & MOUSE_MOVED);
}

TEST_F(Input, NavigationButtonsWithoutAStackDragTheFloor)
{
    // With no page on the stack there is nowhere to go back to, so a hit on either button counts
    // as a hit on the floor.
    for (int pick : {SCENE_PICK_BACK_BUTTON, SCENE_PICK_HOME_BUTTON}) {
        SetUp();
        fake_pick_result = pick;
        send(ev(SYS_EV_BUTTON_DOWN, 100, 100, SYS_BUTTON_LEFT));
        EXPECT_EQ(scene_floor.grabbed, 1) << pick;
    }
}

TEST_F(Input, EditModeDragsAndThrowsTheObject)
{
    app_interaction.mode = 1;
    int id = add_node(NODE_OBJECT, 10, 10);
    fake_pick_result = id;
    send(ev(SYS_EV_BUTTON_DOWN, 100, 100, SYS_BUTTON_LEFT));
    // mouse_state is 0 for a node left alone, 1 for one under the pointer and 2 for one held by
    // the mouse. A press on an object in edit mode holds the object and leaves the floor free.
    EXPECT_EQ(node[id].mouse_state, 2);
    EXPECT_EQ(scene_floor.grabbed, 0);
    send(ev(SYS_EV_MOUSE_MOVE, 140, 100, SYS_BUTTON_LEFT));   // 4 units right
    // An object follows the mouse with the same sign, from 10 to 14, unlike the floor, whose
    // position runs against it.
    EXPECT_NEAR(node[id].x, 14.0f, 1e-3);
    EXPECT_EQ(scene_changed, 1);
    EXPECT_EQ(scene_floor.x, 0);
    send(ev(SYS_EV_BUTTON_UP, 140, 100, SYS_BUTTON_LEFT));
    EXPECT_EQ(node[id].mouse_state, 1);
    EXPECT_EQ(node[id].inertia_frames, 30);
    // The release throws with the last move's 4 units per frame, cut to 2.7. The first frame then
    // brings the node from 14 to 16.7.
    EXPECT_NEAR(node[id].inertia_dx, 2.7f, 1e-3);   // 4 per step, limited
    EXPECT_NEAR(node[id].inertia_dy, 0.0f, 1e-3);
    scene_process_frame();
    EXPECT_NEAR(node[id].x, 16.7f, 1e-3);
}

struct link_case { const char *what; int target_type; int click_from; int links; };

TEST_F(Input, LinkClicks)
{
    // The link runs from line_from_node to the node picked by the click. In every case the click
    // ends link drawing, whether a link was made or not.
    const link_case cases[] = {
        {"an object completes the link", NODE_OBJECT, 0, 1},
        {"a page object completes the link", NODE_PAGE, 0, 1},
        {"a label cancels", NODE_LABEL, 0, 0},
        {"the start node cancels", NODE_OBJECT, 1, 0},
    };
    for (const link_case &c : cases) {
        SetUp();
        app_interaction.mode = 1;
        int from = add_node(NODE_OBJECT, -30, 0);
        int to = add_node(c.target_type, 30, 0);
        app_interaction.line_draw_mode = 1;
        app_interaction.line_from_node = from;
        fake_pick_result = c.click_from ? from : to;
        send(ev(SYS_EV_BUTTON_DOWN, 300, 0, SYS_BUTTON_LEFT));
        EXPECT_EQ(line_total, c.links) << c.what;
        EXPECT_EQ(app_interaction.line_draw_mode, 0) << c.what;
        // One number serves two checks: a completed link adds one line and marks the page changed,
        // while a cancelled one adds none and must not cause a "Save changes?" question later.
        EXPECT_EQ(scene_changed, c.links) << c.what;
        if (c.links) {
            EXPECT_EQ(line[0].from_id, from) << c.what;
            EXPECT_EQ(line[0].to_id, to) << c.what;
        }
    }
}

struct menu_case {
    const char *what;
    int mode, stack_depth, node_type;   // node_type 0: no node
    // pick is the answer of the depth pick and box that of the search by node boxes. The label row
    // has a pick of -1 and is found by its box alone; it gets the floor's menu, kind 0, but with
    // the label's node id.
    int pick, box;
    // When no menu is expected, menus is 0 and kind and node keep the recorder's starting values
    // -1 and -2.
    int menus, kind, node;
};

TEST_F(Input, RightButtonMenuByModeAndTarget)
{
    const menu_case cases[] = {
        {"floor, normal mode", 0, 0, 0, -1, -1, 1, 0, -1},
        {"floor, edit mode", 1, 0, 0, -1, -1, 1, 2, -1},
        {"object, normal mode", 0, 0, NODE_OBJECT, 0, -1, 1, 1, 0},
        {"page object, normal mode", 0, 0, NODE_PAGE, 0, -1, 1, 1, 0},
        {"label found by its box, normal mode", 0, 0, NODE_LABEL, -1, 0, 1, 0, 0},
        {"object, edit mode", 1, 0, NODE_OBJECT, 0, -1, 1, 3, 0},
        {"label, edit mode", 1, 0, NODE_LABEL, 0, -1, 1, 4, 0},
        {"Back button", 0, 1, NODE_OBJECT, SCENE_PICK_BACK_BUTTON, -1, 0, -1, -2},
        {"Home button", 1, 2, NODE_OBJECT, SCENE_PICK_HOME_BUTTON, -1, 0, -1, -2},
    };
    for (const menu_case &c : cases) {
        SetUp();
        app_interaction.mode = c.mode;
        scene_stack_depth = c.stack_depth;
        if (c.node_type)
            add_node(c.node_type, 0, 0);
        fake_pick_result = c.pick;
        fake_box_result = c.box;
        send(ev(SYS_EV_BUTTON_DOWN, 200, 150, SYS_BUTTON_RIGHT));
        EXPECT_EQ(fake_menu_total, c.menus) << c.what;
        EXPECT_EQ(fake_menu_kind, c.kind) << c.what;
        EXPECT_EQ(fake_menu_node, c.node) << c.what;
        // The position of the press is kept even when a navigation button is hit and no menu
        // follows, so this is checked in every row.
        EXPECT_EQ(pre_dialog_mouse_x, 200) << c.what;
        EXPECT_TRUE(mouse.flags & MOUSE_RIGHT) << c.what;
        send(ev(SYS_EV_BUTTON_UP, 200, 150, SYS_BUTTON_RIGHT));
        EXPECT_FALSE(mouse.flags & MOUSE_RIGHT) << c.what;
    }
    scene_stack_depth = 0;
}

TEST_F(Input, RightOrDoubleClickOnlyCancelsLinkAndAlignment)
{
    for (int type : {SYS_EV_BUTTON_DOWN, SYS_EV_DOUBLE_CLICK}) {
        for (int align : {0, 1}) {
            SetUp();
            app_interaction.mode = 1;
            // Exactly one of the two modes is on in each round. The click may end that mode and do
            // nothing more: no menu for the right button, no maximising for the double-click.
            app_interaction.line_draw_mode = !align;
            app_interaction.align_mode = align;
            send(ev(type, 10, 10, type == SYS_EV_BUTTON_DOWN ? SYS_BUTTON_RIGHT : SYS_BUTTON_LEFT));
            EXPECT_EQ(app_interaction.line_draw_mode + app_interaction.align_mode, 0);
            EXPECT_EQ(fake_menu_total, 0);
            EXPECT_EQ(sys_null_window_maximised, 0);
        }
    }
}

struct escape_case {
    const char *what;
    int mode, align, link, changed;
    // mode_after, align_after and link_after are the states once Escape has been handled; saved
    // tells whether the page file was written.
    int quits, mode_after, align_after, link_after, saved;
};

TEST_F(Input, EscapeInBothModes)
{
    // One Escape ends one thing, in the order alignment, link, edit mode. In the second row both
    // alignment and link are on, and the link survives. In normal mode a changed page is neither
    // saved nor asked about; the program just quits.
    const escape_case cases[] = {
        {"normal mode ends the program", 0, 0, 0, 1, 1, 0, 0, 0, 0},
        {"edit mode, aligning: alignment ends", 1, 1, 1, 1, 0, 1, 0, 1, 0},
        {"edit mode, drawing a link: the link ends", 1, 0, 1, 1, 0, 1, 0, 0, 0},
        {"edit mode, changed page: saved, edit mode ends", 1, 0, 0, 1, 0, 0, 0, 0, 1},
        {"edit mode, unchanged page: edit mode ends", 1, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const escape_case &c : cases) {
        SetUp();
        app_interaction.mode = c.mode;
        app_interaction.align_mode = c.align;
        app_interaction.line_draw_mode = c.link;
        scene_changed = c.changed;
        key(VK_ESCAPE);
        EXPECT_EQ(sys_null_quit_posted, c.quits) << c.what;
        EXPECT_EQ(app_interaction.mode, c.mode_after) << c.what;
        EXPECT_EQ(app_interaction.align_mode, c.align_after) << c.what;
        EXPECT_EQ(app_interaction.line_draw_mode, c.link_after) << c.what;
        EXPECT_EQ(saved_file(), c.saved) << c.what;
        EXPECT_EQ(sys_null_box_total, 0) << c.what;   // never asks
        // The changed mark is checked only where a save took place, since the other rows may
        // rightly leave it set.
        if (c.saved) {
            EXPECT_EQ(scene_changed, 0) << c.what;
        }
    }
}

struct close_case { const char *what; int changed; int answer; int quits, saved; };

TEST_F(Input, CloseQuestion)
{
    const close_case cases[] = {
        {"unchanged: quits without asking", 0, 0, 1, 0},
        {"Yes saves and quits", 1, SYS_IDYES, 1, 1},
        {"No quits without saving", 1, SYS_IDNO, 1, 0},
        {"Cancel stays", 1, SYS_IDCANCEL, 0, 0},
    };
    for (const close_case &c : cases) {
        SetUp();
        scene_changed = c.changed;
        // An answer of 0 in the table means that no question is expected, so nothing is queued.
        if (c.answer)
            sys_null_queue_answer(c.answer);
        send(ev(SYS_EV_CLOSE));
        EXPECT_EQ(sys_null_quit_posted, c.quits) << c.what;
        EXPECT_EQ(saved_file(), c.saved) << c.what;
        // The question appears once if the page was changed and not at all otherwise, so changed
        // is also the expected number of boxes.
        EXPECT_EQ(sys_null_box_total, c.changed) << c.what;
        if (c.changed) {
            EXPECT_STREQ(sys_null_boxes[0].text, "Save changes?") << c.what;
            EXPECT_EQ(sys_null_boxes[0].flags, SYS_MB_YESNOCANCEL | SYS_MB_ICONQUESTION) << c.what;
        }
    }
}

TEST_F(Input, PasteOnAFullPageIsRefused)
{
    app_interaction.mode = 1;
    // Fills the page to the limit, with each x equal to the index, so that a node moved or
    // overwritten by the refused paste shows up below.
    for (int i = 0; i < MAX_NODES; i++)
        add_node(NODE_OBJECT, (float)i, 0);
    // Control has to be still down when V arrives, hence press() here and key() for the letter.
    press(VK_CONTROL);
    key('V');
    ASSERT_EQ(sys_null_box_total, 1);
    EXPECT_STREQ(sys_null_boxes[0].text, "The maximum number of items has been reached on this page.");
    EXPECT_EQ(sys_null_boxes[0].flags, SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
    EXPECT_EQ(node_total, MAX_NODES);
    EXPECT_EQ(scene_changed, 0);
    for (int i = 0; i < MAX_NODES; i++)
        EXPECT_EQ(node[i].x, (float)i);
    // Outside edit mode the shortcut does nothing at all.
    SetUp();
    // SetUp() emptied the page, let go of Control and returned to normal mode, so the full page
    // and the shortcut are built up again.
    for (int i = 0; i < MAX_NODES; i++)
        add_node(NODE_OBJECT, 0, 0);
    press(VK_CONTROL);
    key('V');
    EXPECT_EQ(sys_null_box_total, 0);
}

TEST_F(Input, DoubleClickOnEmptyFloorTogglesMaximised)
{
    // The pick is -1, so the double-click lands on empty floor. The second one below has to undo
    // the first, which shows a toggle and not a one-way maximise.
    send(ev(SYS_EV_DOUBLE_CLICK, 50, 50, SYS_BUTTON_LEFT));
    EXPECT_EQ(sys_null_window_maximised, 1);
    EXPECT_TRUE(mouse.flags & MOUSE_DOUBLE);
    send(ev(SYS_EV_DOUBLE_CLICK, 50, 50, SYS_BUTTON_LEFT));
    EXPECT_EQ(sys_null_window_maximised, 0);
    // On an object it does not.
    add_node(NODE_OBJECT, 0, 0);
    fake_pick_result = 0;
    send(ev(SYS_EV_DOUBLE_CLICK, 50, 50, SYS_BUTTON_LEFT));
    EXPECT_EQ(sys_null_window_maximised, 0);
}

struct zoom_case { const char *what; int type, code; float z_after; };

TEST_F(Input, ZoomByWheelAndKeys)
{
    // One step changes z by 10 from the starting -30, and a higher z is closer to the floor. A
    // single wheel event gives at most one step, so 480 moves no further than 120.
    const zoom_case cases[] = {
        {"wheel away from the user", SYS_EV_WHEEL, 120, -20},
        {"wheel towards the user", SYS_EV_WHEEL, -120, -40},
        {"a large turn is one step", SYS_EV_WHEEL, 480, -20},
        {"no turn", SYS_EV_WHEEL, 0, -30},
        {"number pad plus", SYS_EV_KEY_DOWN, VK_ADD, -20},
        {"plus key", SYS_EV_KEY_DOWN, VK_OEM_PLUS, -20},
        {"number pad minus", SYS_EV_KEY_DOWN, VK_SUBTRACT, -40},
        {"minus key", SYS_EV_KEY_DOWN, VK_OEM_MINUS, -40},
    };
    for (const zoom_case &c : cases) {
        SetUp();
        sys_event e = ev(c.type);
        // The table's code goes into both fields. The event type decides which of them counts, so
        // the wheel and key rows can share one loop.
        e.wheel_delta = c.code;
        e.key = c.code;
        app_window_proc(&e);
        EXPECT_EQ(scene_floor.z, c.z_after) << c.what;
    }
}

struct wheel_stream_case { const char *what; std::vector<int> deltas; float z_after; };

TEST_F(Input, WheelDeltasAddUpToOneStepPer120)
{
    const std::vector<int> touchpad_swipe(15, 8), short_swipe(14, 8), long_swipe(30, 8), back_swipe(15, -8);
    // Small turns are added up until they reach 120: 15 times 8 is 120 and gives a step, 14 times
    // 8 is 112 and gives none. In {130, 110} the first event steps and leaves 10, which makes 120
    // with the next. A change of direction drops the sum: in {100, -10, 30} only 30 is left at the
    // end. The 480 gives one step and its surplus gives no others.
    const wheel_stream_case cases[] = {
        {"a touchpad swipe of 15 times 8", touchpad_swipe, -20},
        {"14 times 8 is no step yet", short_swipe, -30},
        {"30 times 8 is two steps", long_swipe, -10},
        {"a swipe towards the user", back_swipe, -40},
        {"two notches of a wheel", {120, 120}, -10},
        {"notches each way", {120, -120, -120}, -40},
        {"pixels, 100 then 20", {100, 20}, -20},
        {"turning back starts afresh", {100, -120}, -40},
        {"turning back drops what was added", {100, -10, 30}, -30},
        {"what is left after a step counts", {130, 110}, -10},
        {"a large turn, then a notch", {480, 120}, -10},
    };
    for (const wheel_stream_case &c : cases) {
        SetUp();
        for (int d : c.deltas) {
            sys_event e = ev(SYS_EV_WHEEL);
            e.wheel_delta = d;
            app_window_proc(&e);
        }
        EXPECT_EQ(scene_floor.z, c.z_after) << c.what;
        // Nothing carries over to the next stream: a notch is one step.
        sys_event e = ev(SYS_EV_WHEEL);
        // The extra notch goes away from the user unless the stream ended above -30, and then
        // towards the user. So -20 has to become -30, and -40 has to become -30 as well.
        e.wheel_delta = c.z_after > -30 ? -120 : 120;
        app_window_proc(&e);
        EXPECT_EQ(scene_floor.z, c.z_after + (c.z_after > -30 ? -10 : 10)) << c.what;
    }
}

struct leave_case { const char *what; int state_before; int pick; int state_after; };

TEST_F(Input, PointerLeavingTheWindowEndsTheHover)
{
    // The middle row picks nothing, so the node's box alone could keep the hover alive. The last
    // row shows that a node held by a drag stays held when the pointer leaves.
    const leave_case cases[] = {
        {"hovered and picked", 1, 3, 0},
        {"hovered, the box still holding the last point", 1, -1, 0},
        {"held by a drag", 2, 3, 2},
    };
    for (const leave_case &c : cases) {
        SetUp();
        // At (0, 0) its box holds the floor point the poll finds, as the spot last under
        // the pointer did.
        int id = add_node(NODE_OBJECT, 0, 0);
        node[id].min_x = node[id].min_y = -2;
        node[id].max_x = node[id].max_y = 2;
        node[id].pick_name = 3;
        fake_pick_result = c.pick;
        send(ev(SYS_EV_MOUSE_MOVE, 50, 50));
        // Set after the move, so that the leave event finds exactly the state of the table,
        // whatever the move did to the node.
        node[id].mouse_state = c.state_before;
        send(ev(SYS_EV_MOUSE_LEAVE));
        // Polled twice because the hover has to stay away: a node that lights up again at the
        // second poll fails as well.
        app_hover_poll();
        app_hover_poll();
        EXPECT_EQ(node[id].mouse_state, c.state_after) << c.what;
        // Back inside, the poll picks again.
        fake_pick_result = 3;
        send(ev(SYS_EV_MOUSE_MOVE, 51, 50));
        app_hover_poll();
        // A held node is still held on the return, while the others become hovered through the new
        // pick.
        EXPECT_EQ(node[id].mouse_state, c.state_before == 2 ? 2 : 1) << c.what;
    }
    // SetUp() does not reset this flag, so it is cleared here for the tests that follow.
    app_pointer_outside = 0;
}

TEST_F(Input, ArrowKeysMoveTheFloorAndHomeCentresIt)
{
    // Each arrow key moves the floor by one unit: one press to the left gives x = -1 and two
    // upwards give y = 2.
    key(VK_LEFT);
    key(VK_UP);
    key(VK_UP);
    EXPECT_EQ(scene_floor.x, -1);
    EXPECT_EQ(scene_floor.y, 2);
    scene_floor.home_x = 5;
    scene_floor.home_y = -3;
    // The Home key puts the floor on the page's own centre at once, so no frames have to be
    // processed before the check.
    key(VK_HOME);
    EXPECT_EQ(scene_floor.x, 5);
    EXPECT_EQ(scene_floor.y, -3);
}

struct double_run_case {
    const char *what;
    int double_click_run, exit_after_first, shift, startable;
    // starts counts the attempts, including one that fails; ends is 1 when the program is expected
    // to stop.
    int starts, ends;
};

// A double-click on an object runs its first action; the program ends after it only when
// the start worked, the option says so and Shift is not held, and Shift is let go either way.
TEST_F(Input, DoubleClickRunsTheFirstActionAndShiftKeepsTheProgramOpen)
{
    const double_run_case cases[] = {
        {"started, ends", 1, 1, 0, 1, 1, 1},
        {"Shift held keeps it open", 1, 1, 1, 1, 1, 0},
        {"exit option off", 1, 0, 0, 1, 1, 0},
        {"Shift held, exit option off", 1, 0, 1, 1, 1, 0},
        {"the start fails: stays", 1, 1, 0, 0, 1, 0},
        {"double-click run off", 0, 1, 0, 1, 0, 0},
        {"double-click run off, Shift held", 0, 1, 1, 1, 0, 0},
    };
    for (const double_run_case &c : cases) {
        SetUp();
        pelmora_options.action_double_click_run = c.double_click_run;
        pelmora_options.action_exit_action_1 = c.exit_after_first;
        // The option to exit after any action is turned off, so that the one for the first action
        // alone decides whether the program ends.
        pelmora_options.action_exit_any = 0;
        // A command that is not registered here cannot be started. The attempt is still counted,
        // which is why the failing row expects one start and no end.
        if (c.startable)
            process_null_add_startable("good");
        int id = add_object_running("good");
        fake_pick_result = id;
        if (c.shift)
            press(VK_SHIFT);
        send(ev(SYS_EV_DOUBLE_CLICK, 50, 50, SYS_BUTTON_LEFT));
        EXPECT_EQ(process_null_call_total, c.starts) << c.what;
        EXPECT_EQ(run == 0, c.ends == 1) << c.what;
        // The held mark of Shift must be gone in every row, also where the double-click ran
        // nothing, although no key-up was sent.
        EXPECT_EQ(app_interaction.keys[VK_SHIFT], 0) << c.what;
        EXPECT_EQ(sys_null_window_maximised, 0) << c.what;
    }
    // The Shift of one double-click does not keep the program open at the next one.
    SetUp();
    pelmora_options.action_double_click_run = 1;
    pelmora_options.action_exit_action_1 = 1;
    process_null_add_startable("good");
    int id = add_object_running("good");
    fake_pick_result = id;
    // No key-up follows. The first double-click uses up the Shift and leaves the program running;
    // the second finds no Shift held and ends it.
    press(VK_SHIFT);
    send(ev(SYS_EV_DOUBLE_CLICK, 50, 50, SYS_BUTTON_LEFT));
    EXPECT_EQ(run, 1);
    send(ev(SYS_EV_DOUBLE_CLICK, 50, 50, SYS_BUTTON_LEFT));   // Shift's release was never seen
    EXPECT_EQ(run, 0);
}

struct spring_case { const char *what; int mode; int on_node; };

TEST_F(Input, APressStopsTheSpringBack)
{
    const spring_case cases[] = {
        {"normal mode, floor", 0, 0},
        {"normal mode, object", 0, 1},
        {"edit mode, floor", 1, 0},
        {"edit mode, object", 1, 1},
    };
    for (const spring_case &c : cases) {
        SetUp();
        app_interaction.mode = c.mode;
        int id = add_node(NODE_OBJECT, 0, 0);
        fake_pick_result = c.on_node ? id : -1;
        // A floor on its way back from beyond its edge: away from the origin and with a spring
        // speed on both axes.
        scene_floor.x = 7;
        scene_floor.y = -4;
        scene_floor.spring_x = 1.5f;
        scene_floor.spring_y = -2.5f;
        send(ev(SYS_EV_BUTTON_DOWN, 100, 100, SYS_BUTTON_LEFT));
        EXPECT_EQ(scene_floor.spring_x, 0) << c.what;
        EXPECT_EQ(scene_floor.spring_y, 0) << c.what;
        // The last position is brought up to the current one, so the new drag starts with no
        // distance between them that could be taken for a movement.
        EXPECT_EQ(scene_floor.last_x, 7) << c.what;
        EXPECT_EQ(scene_floor.last_y, -4) << c.what;
    }
}

struct grab_case {
    const char *what;
    int type;
    int hover_before;   // the node's mouse_state before the press
    int picked;
    int state_after;
    int label_depth;    // 1: grabbed at the labels' plane, 0: measured
};

// Normal mode: a press on the hovered node makes it grabbed (it keeps its hover size while
// the floor moves); the release gives the hover back.
TEST_F(Input, APressGrabsTheHoveredNodeInNormalMode)
{
    // The node must be both hovered and picked to be grabbed; with one of the two missing its
    // state stays as it was. The floor is grabbed in every row. A label_depth of -1 leaves the
    // depth unchecked.
    const grab_case cases[] = {
        {"hovered object", NODE_OBJECT, 1, 1, 2, 0},
        {"hovered page object", NODE_PAGE, 1, 1, 2, 0},
        {"hovered label", NODE_LABEL, 1, 1, 2, 1},
        {"picked but not hovered", NODE_OBJECT, 0, 1, 0, 0},
        {"hovered but not picked", NODE_OBJECT, 1, 0, 1, -1},
    };
    for (const grab_case &c : cases) {
        SetUp();
        // This node takes index 0, so the one under test has index 1 and a grab that goes to the
        // wrong node is noticed.
        add_node(NODE_OBJECT, -40, 0);   // another node, picked never
        int id = add_node(c.type, 0, 0);
        node[id].mouse_state = c.hover_before;
        // A value that neither outcome writes, so the checks below cannot pass on a depth that was
        // left untouched.
        node[id].grab_depth = 0.5f;
        fake_pick_result = c.picked ? id : -1;
        send(ev(SYS_EV_BUTTON_DOWN, 100, 100, SYS_BUTTON_LEFT));
        EXPECT_EQ(scene_floor.grabbed, 1) << c.what;
        EXPECT_EQ(node[id].mouse_state, c.state_after) << c.what;
        EXPECT_EQ(node[0].mouse_state, 0) << c.what;
        if (c.label_depth == 1) {
            EXPECT_EQ(node[id].grab_depth, depth_lookup[scene_floor.zoom_level + 4]) << c.what;
        } else if (c.label_depth == 0) {
            // The press stores 0, which asks the projection to measure the depth; the measured
            // value is in place once the mouse has moved. Labels get the fixed depth of their
            // plane at the press.
            EXPECT_EQ(node[id].grab_depth, 0.0f) << c.what;
        }
        send(ev(SYS_EV_BUTTON_UP, 100, 100, SYS_BUTTON_LEFT));
        EXPECT_EQ(node[id].mouse_state, c.state_after == 2 ? 1 : c.state_after) << c.what;
    }
}

struct depth_case { const char *what; int hovered; float measured; int takes_measured; };

// Normal mode: the floor is dragged at the depth measured under the grabbed node when that
// lies near the floor (0.9 or deeper), else at the floor's own depth.
TEST_F(Input, FloorDragDepthFollowsTheNodeUnderTheMouseOnlyNearTheFloor)
{
    // The entry for the floor at zoom level 4, the level set in SetUp(). The labels' entry is the
    // next one, at zoom level + 4.
    const float floor_depth = depth_lookup[4 + 3];
    const depth_case cases[] = {
        {"deep in the view", 1, 0.995f, 1},
        {"just deeper than the threshold", 1, 0.9001f, 1},
        {"at the threshold", 1, 0.9f, 1},
        {"just above the threshold", 1, 0.8999f, 0},
        {"close to the eye", 1, 0.5f, 0},
        {"no node under the mouse", 0, 0.995f, 0},
    };
    for (const depth_case &c : cases) {
        SetUp();
        // If the table's depth equalled the floor's own, the row could not show which of the two
        // was used.
        ASSERT_NE(floor_depth, c.measured) << c.what;
        int id = add_node(NODE_OBJECT, 0, 0);
        node[id].mouse_state = c.hovered;
        fake_pick_result = c.hovered ? id : -1;
        fake_measured_depth = c.measured;
        send(ev(SYS_EV_BUTTON_DOWN, 100, 100, SYS_BUTTON_LEFT));
        send(ev(SYS_EV_MOUSE_MOVE, 120, 100, SYS_BUTTON_LEFT));
        EXPECT_EQ(scene_floor.depth, c.takes_measured ? c.measured : floor_depth) << c.what;
        if (c.hovered) {
            // The node keeps the depth measured under it even where that lies too close to the eye
            // for the floor to be dragged at it.
            EXPECT_EQ(node[id].grab_depth, c.measured) << c.what;
        }
        // The fake projection gives the same point at every depth, so 20 pixels are 2 units in
        // each row and the choice of depth cannot hide in the distance.
        EXPECT_NEAR(scene_floor.x, -2.0f, 1e-4) << c.what;
        send(ev(SYS_EV_BUTTON_UP, 120, 100, SYS_BUTTON_LEFT));
        EXPECT_EQ(scene_floor.depth, floor_depth) << c.what << ": the release puts the floor's depth back";
    }
}

struct align_click_case { const char *what; int target; };

// The click of an alignment holds the floor, also when it aligns nothing: moving on drags
// the floor, never the node to be aligned. (Clicks that line nodes up need the real
// projection; the GL tests have them.)
TEST_F(Input, TheClickOfAnAlignmentGrabsTheFloor)
{
    // The node to be aligned is the first one added and so has id 0; the second row therefore
    // names it as its own target.
    const align_click_case cases[] = {
        {"no target", -1},
        {"the node itself", 0},
    };
    for (const align_click_case &c : cases) {
        SetUp();
        app_interaction.mode = 1;
        int from = add_node(NODE_OBJECT, -30, -20);
        int to = add_node(NODE_OBJECT, 30, 20);
        app_interaction.align_mode = 1;
        app_interaction.align_from_node = from;
        app_interaction.align_to_node = c.target;
        fake_pick_result = c.target < 0 ? -1 : from;
        send(ev(SYS_EV_BUTTON_DOWN, 100, 100, SYS_BUTTON_LEFT));
        EXPECT_EQ(scene_floor.grabbed, 1) << c.what;
        // A click that aligns nothing does not end the alignment, so the user can still choose
        // another node.
        EXPECT_EQ(app_interaction.align_mode, 1) << c.what;
        EXPECT_EQ(node[from].mouse_state, 0) << c.what;
        send(ev(SYS_EV_MOUSE_MOVE, 140, 100, SYS_BUTTON_LEFT));
        // The 40 pixels went to the floor, 4 units against the mouse. Both nodes keep their places
        // and the page stays unchanged, so there is nothing to save.
        EXPECT_NEAR(scene_floor.x, -4.0f, 1e-4) << c.what;
        EXPECT_EQ(node[from].x, -30.0f) << c.what;
        EXPECT_EQ(node[from].y, -20.0f) << c.what;
        EXPECT_EQ(node[to].x, 30.0f) << c.what;
        EXPECT_EQ(scene_changed, 0) << c.what;
        send(ev(SYS_EV_BUTTON_UP, 140, 100, SYS_BUTTON_LEFT));
        EXPECT_EQ(scene_floor.grabbed, 0) << c.what;
    }
}

struct backspace_case { const char *what; int mode, depth; };

// Backspace settles what moves first: the floor's glide stops and a bounce in progress ends
// before the page is left (before the page turn's first frame).
int turn_waits, bounce_seen_at_turn;
// Called in place of scene_wait, which lets the test look at the state in the middle of an
// animation. Once the home page is loaded, node 0 has another name and the remaining frames are
// not counted.
void note_bounce_at_wait(uint32_t)
{
    // The page turn tilts the page it leaves; the settling before it does not.
    if (global_angle == 0 || node_total == 0 || strcmp(node[0].name, "Sub thing") != 0)
        return;
    turn_waits++;
    bounce_seen_at_turn += node[0].effect_state > SCENE_EFFECT_RISING;
}

TEST_F(Input, BackspaceSettlesTheEffectsFirst)
{
    const backspace_case cases[] = {
        {"normal mode, home page", 0, 0},
        {"edit mode, home page", 1, 0},
        {"normal mode, a sub-page", 0, 1},
        {"edit mode, a sub-page", 1, 1},
    };
    for (const backspace_case &c : cases) {
        SetUp();
        if (c.depth)
            open_pages(c.depth);
        else
            add_node(NODE_OBJECT, 0, 0);
        app_interaction.mode = c.mode;
        // Any state beyond SCENE_EFFECT_RISING counts as a bounce in progress; this is the first
        // of them.
        node[0].effect_state = SCENE_EFFECT_RISING + 1;
        // open_pages() left the floor at -50. From 0 with a speed of 2, even one further frame of
        // the glide would show in x.
        scene_floor.x = 0;
        scene_floor.inertia_frames = 12;
        scene_floor.inertia_x = 2;
        scene_floor.grabbed = 1;
        turn_waits = bounce_seen_at_turn = 0;
        global_angle = 0;
        // The hook is in place just for the keystroke, so the waits of the preparation are not
        // counted, and the angle was cleared for the same reason.
        scene_wait = note_bounce_at_wait;
        key(VK_BACK);
        scene_wait = no_wait;
        EXPECT_EQ(scene_stack_depth, 0) << c.what;
        EXPECT_EQ(scene_floor.inertia_frames, 0) << c.what;
        EXPECT_EQ(scene_floor.grabbed, 0) << c.what;
        if (c.depth) {
            EXPECT_GT(turn_waits, 0) << c.what << ": the page turned";
            EXPECT_EQ(bounce_seen_at_turn, 0) << c.what << ": settled before the page turned";
            EXPECT_EQ(app_interaction.mode, 0) << c.what;
            // The home page comes back where open_pages() had dragged it, at x = 30, and not at
            // its stored centre of 12.
            EXPECT_EQ(scene_floor.x, 30) << c.what;
        } else {
            EXPECT_LE(node[0].effect_state, SCENE_EFFECT_RISING) << c.what;
            EXPECT_EQ(scene_floor.x, 0) << c.what << ": the glide did not go on";
        }
    }
}

struct nav_case {
    const char *what;
    int pick;
    int depth;            // pages opened above the home page
    float want_x, want_y;
};

// Home shows the home page at its stored centre; Back shows the page where it was left.
TEST_F(Input, HomeButtonShowsTheHomePageAtItsCentreAndBackWhereItWasLeft)
{
    // Only the home page positions differ between the rows: (12, -7) is the centre saved in the
    // file, (30, 25) the place where the page was left. Home from one level needs its own row,
    // since there Back and Home lead to the same page and only the position tells them apart.
    const nav_case cases[] = {
        {"Home from two levels", SCENE_PICK_HOME_BUTTON, 2, 12, -7},
        {"Home from one level", SCENE_PICK_HOME_BUTTON, 1, 12, -7},
        {"Back to the home page", SCENE_PICK_BACK_BUTTON, 1, 30, 25},
    };
    for (const nav_case &c : cases) {
        SetUp();
        open_pages(c.depth);
        ASSERT_EQ(scene_stack_depth, c.depth) << c.what;
        fake_pick_result = c.pick;
        send(ev(SYS_EV_BUTTON_DOWN, 100, 100, SYS_BUTTON_LEFT));
        send(ev(SYS_EV_BUTTON_UP, 100, 100, SYS_BUTTON_LEFT));
        // Home empties the stack from any depth, while Back takes off one level.
        EXPECT_EQ(scene_stack_depth, c.pick == SCENE_PICK_HOME_BUTTON ? 0 : c.depth - 1) << c.what;
        EXPECT_STREQ(node[0].name, "Home thing") << c.what;
        EXPECT_EQ(scene_floor.x, c.want_x) << c.what;
        EXPECT_EQ(scene_floor.y, c.want_y) << c.what;
        // The press was used up by the button, so the page that appears must not hang on the
        // mouse.
        EXPECT_EQ(scene_floor.grabbed, 0) << c.what;
    }
}

struct hover_case { const char *what; int foreground; int want_picked, want_grabbed; };

// The hover poll: the picked node hovers, a grabbed one stays grabbed; while the window is
// not the active one nothing hovers or stays grabbed.
TEST_F(Input, HoverPollClearsEveryNodeWhileTheWindowIsInactive)
{
    const hover_case cases[] = {
        {"active window", 1, 1, 2},
        {"inactive window", 0, 0, 0},
    };
    for (const hover_case &c : cases) {
        SetUp();
        int picked = add_node(NODE_OBJECT, 0, 0);
        int grabbed = add_node(NODE_OBJECT, 0, 0);
        // This node is held but not picked, so its state has to survive a poll that finds another
        // node under the pointer.
        node[grabbed].mouse_state = 2;
        fake_pick_result = picked;
        sys_null_window_foreground = c.foreground;
        scene_request_redraw();   // the pick is taken afresh
        app_hover_poll();
        EXPECT_EQ(node[picked].mouse_state, c.want_picked) << c.what;
        EXPECT_EQ(node[grabbed].mouse_state, c.want_grabbed) << c.what;
        // The poll reports the held node in both rows, also in the inactive window, where it takes
        // the node's own grabbed state away.
        EXPECT_EQ(app_interaction.node_grabbed, 1) << c.what;
    }
}

}   // namespace
