// The scene step without a window: the hover machine step by step with the options on and
// off, the spin's return, thrown objects, pushes back onto the floor, the floor's glide and
// spring, room to spin, settling before a menu and clearing room around a node.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "page/node.h"
#include "page/node_motion.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "support/timer.h"

// Drives scene_process_frame by hand and checks node and floor records after a known number of
// steps. The fixture empties the page, swaps the timer's counter for a fake clock and feeds the
// scene its interaction state through frame_gates. A test then places boxes with add_box, sets
// mouse, throw or view fields directly, and calls steps. The last tests call functions that run
// their own loops, where the fake clock also measures pacing. Table-driven tests call SetUp once
// more per case, so options and gates must be set after that call.
extern int (*timer_counter_frequency)(int64_t *ticks_per_second);
extern int64_t (*timer_counter_read)();

namespace {

// ---- fixture ----------------------------------------------------------------------------

scene_overlay frame_gates;   // what the interaction shows the scene
// Installed as scene_overlay_source. It fills in just the two fields that the tests vary and
// leaves the rest of the record as the caller passed it.
void frame_gate_source(scene_overlay *o)
{
    o->align_mode = frame_gates.align_mode;
    o->node_grabbed = frame_gates.node_grabbed;
}

// A clock that moves on 4 ms each time it is read: waits end after a few reads.
int64_t frame_clock_ms;
// 1000 ticks a second makes one tick one millisecond, so frame_clock_ms can be returned as the raw
// counter.
int frame_clock_frequency(int64_t *ticks_per_second)
{
    *ticks_per_second = 1000;
    return 0;
}
int64_t frame_clock_read() { return frame_clock_ms += 4; }

struct frame_options { int good_card, transitions, rotation; };
const frame_options ALL_ON = {1, 1, 1};

// The fixture changes globals shared with the rest of the test program: the node array's count,
// the floor record, the options, the overlay source and the clock pointers. Tests work on those
// globals directly.
class SceneFrame : public ::testing::Test {
protected:
    int (*saved_frequency)(int64_t *) = nullptr;
    int64_t (*saved_read)() = nullptr;

    void SetUp() override
    {
        // Defaults come first because set_options touches three fields only; the other options
        // would otherwise carry over from an earlier case.
        options_set_defaults();
        set_options(ALL_ON);
        node_total = 0;
        scene_floor = scene_floor_record{};
        // A view well inside the floor: no edge in sight, so the spring stays still.
        scene_floor.view_left = -50;
        scene_floor.view_right = 50;
        scene_floor.view_bottom = -40;
        scene_floor.view_top = 40;
        frame_gates = scene_overlay{};
        scene_overlay_source = frame_gate_source;
        // Cases call SetUp again for a fresh page: the real clock is kept only once.
        if (timer_counter_read != frame_clock_read) {
            saved_frequency = timer_counter_frequency;
            saved_read = timer_counter_read;
        }
        // The pointers are swapped before timer_init, so the frame timer is set up against the
        // fake clock and its count from 0.
        timer_counter_frequency = frame_clock_frequency;
        timer_counter_read = frame_clock_read;
        frame_clock_ms = 0;
        timer_init(&frame_timer);
    }
    void TearDown() override
    {
        scene_overlay_source = nullptr;
        // Same order as in SetUp: the real clock goes back first, then the timer is initialised
        // again, so it does not keep a start taken from the fake clock.
        timer_counter_frequency = saved_frequency;
        timer_counter_read = saved_read;
        timer_init(&frame_timer);
        node_total = 0;
    }
    static void set_options(const frame_options &o)
    {
        pelmora_options.good_graphics_card = o.good_card;
        pelmora_options.object_transitions = o.transitions;
        pelmora_options.object_rotation = o.rotation;
    }
    // A node with a box of half-size half (and height tall) standing at (x, y).
    static int add_box(float x, float y, float half = 1, int type = NODE_OBJECT, float tall = 0)
    {
        // The new node takes the next free index and the count grows before the node is
        // initialised. Indices therefore follow the order of the calls, and the first box after
        // SetUp is node 0.
        int i = node_total++;
        node_init_node(i);
        node[i].type = type;
        node[i].x = x;
        node[i].y = y;
        // The box is relative to the node's position: half 1 at x = 4 covers 3 to 5. The depth
        // below the node stays as node_init_node left it.
        node[i].min_x = node[i].min_y = -half;
        node[i].max_x = node[i].max_y = half;
        node[i].max_z = tall;
        return i;
    }
    static void steps(int n)
    {
        for (int k = 0; k < n; k++)
            scene_process_frame();
    }
};

// ---- hover machine ------------------------------------------------------------------------

struct hover_check {
    int step;   // after this many steps under the mouse
    int state, frame;
    float scale, spin_x, spin_y, rotation_x;
};

// One run of the hover machine: the conditions at the start and the checkpoints to stop at. The
// checks must be in ascending step order, since the test runs only the difference between two of
// them.
struct hover_case {
    const char *what;
    frame_options options;
    int align_mode;
    float neighbour_x;   // another object this far to the right (0: none)
    int neighbour_type;
    float tall;          // the hovered object's height
    std::vector<hover_check> checks;
};

TEST_F(SceneFrame, HoverMachineStepByStep)
{
    // The table is read from index 0 on the first step, so the eighth step shows entry 7.
    const float b1_7 = node_effect_bounce1[7];
    // With all effects on, the rise takes steps 1 to 14 in state 1, and step 15 enters state 2
    // with its frame at 1. The frame reaches 80 on step 94, and step 95 enters state 3 and already
    // turns by one degree, hence 10 degrees on step 104. Without transitions state 2 begins on
    // step 1, so everything comes 14 steps earlier and the spin starts on step 81. Where spinning
    // is barred, state 3 is still reached but the speeds stay 0.
    const hover_case cases[] = {
        {"all effects on: rise over 15 steps, wait 80, then spin",
         ALL_ON, 0, 0, 0, 0,
         {{1, 1, 1, 1.0f, 0, 0, 0},
          {8, 1, 8, b1_7, 0, 0, 0},
          {15, 2, 1, 1.08f, 0, 0, 0},
          {94, 2, 80, 1.08f, 0, 0, 0},
          {95, 3, 80, 1.08f, 1.0f, 0.7f, 1.0f},
          {104, 3, 80, 1.08f, 1.0f, 0.7f, 10.0f}}},
        {"object transitions off: jumps to the hovered size",
         {1, 0, 1}, 0, 0, 0, 0,
         {{1, 2, 1, 1.08f, 0, 0, 0}, {80, 2, 80, 1.08f, 0, 0, 0}, {81, 3, 80, 1.08f, 1.0f, 0.7f, 1.0f}}},
        {"rotation off: rises but never spins",
         {1, 1, 0}, 0, 0, 0, 0,
         {{15, 2, 1, 1.08f, 0, 0, 0}, {95, 3, 80, 1.08f, 0, 0, 0}, {400, 3, 80, 1.08f, 0, 0, 0}}},
        {"a weak card: no transitions and no spin",
         {0, 1, 1}, 0, 0, 0, 0,
         {{1, 2, 1, 1.08f, 0, 0, 0}, {81, 3, 80, 1.08f, 0, 0, 0}}},
        {"choosing a node to align with: no spin",
         ALL_ON, 1, 0, 0, 0,
         {{95, 3, 80, 1.08f, 0, 0, 0}, {200, 3, 80, 1.08f, 0, 0, 0}}},
        {"an object too close to spin",
         ALL_ON, 0, 1.8f, NODE_OBJECT, 0,
         {{95, 3, 80, 1.08f, 0, 0, 0}}},
        {"a page object too close to spin",
         ALL_ON, 0, 1.8f, NODE_PAGE, 0,
         {{95, 3, 80, 1.08f, 0, 0, 0}}},
        {"a label close by does not count",
         ALL_ON, 0, 1.8f, NODE_LABEL, 0,
         {{95, 3, 80, 1.08f, 1.0f, 0.7f, 1.0f}}},
        {"an object just out of reach",
         ALL_ON, 0, 2.0f, NODE_OBJECT, 0,
         {{95, 3, 80, 1.08f, 1.0f, 0.7f, 1.0f}}},
        {"a tall object sweeps its height when it spins",
         ALL_ON, 0, 3.5f, NODE_OBJECT, 3,
         {{95, 3, 80, 1.08f, 0, 0, 0}}},
    };
    for (const hover_case &c : cases) {
        SetUp();
        // Has to follow SetUp, which turns all three options on and clears the gates.
        set_options(c.options);
        frame_gates.align_mode = c.align_mode;
        int i = add_box(0, 0, 1, NODE_OBJECT, c.tall);
        // An x of 0 means no neighbour, so a neighbour cannot be placed straight above or on top
        // of the hovered object here.
        if (c.neighbour_x != 0)
            add_box(c.neighbour_x, 0, 1, c.neighbour_type);
        node[i].mouse_state = 1;
        int done = 0;
        for (const hover_check &k : c.checks) {
            // Checkpoints count from the start of the case, so only the remaining steps are run:
            // from 15 to 94 that is 79.
            steps(k.step - done);
            done = k.step;
            const node_record *n = &node[i];
            EXPECT_EQ(n->effect_state, k.state) << c.what << ", step " << k.step;
            EXPECT_EQ(n->effect_frame, k.frame) << c.what << ", step " << k.step;
            EXPECT_FLOAT_EQ(n->scale, k.scale) << c.what << ", step " << k.step;
            EXPECT_FLOAT_EQ(n->spin_x, k.spin_x) << c.what << ", step " << k.step;
            EXPECT_FLOAT_EQ(n->spin_y, k.spin_y) << c.what << ", step " << k.step;
            EXPECT_NEAR(n->rotation_x, k.rotation_x, 1e-4) << c.what << ", step " << k.step;
        }
    }
}

TEST_F(SceneFrame, RisingFollowsTheSwellTable)
{
    int i = add_box(0, 0);
    node[i].mouse_state = 1;
    for (int k = 0; k < NODE_EFFECT_FRAMES; k++) {
        // The flag is cleared before every step, so a 1 afterwards comes from that step and not
        // from an earlier one.
        scene_redraw_flag = 0;
        steps(1);
        EXPECT_EQ(node[i].scale, node_effect_bounce1[k]) << k;
        EXPECT_EQ(scene_redraw_flag, 1) << k;
    }
}

// A spinning object is left by the mouse at the given angles. The expected speeds spread the way
// back over 15 steps: below 180 degrees it is minus the angle over 15, from 180 on it is the rest
// of the circle over 15. So 30 gives -2 and 180 gives (360 - 180) / 15 = 12.
struct leave_case {
    const char *what;
    frame_options options;
    float rotation_x, rotation_y;
    float spin_x, spin_y;   // the return speeds
    int idle_after;         // steps until the object is idle again
};

TEST_F(SceneFrame, MouseLeavesAndTheObjectTurnsBackTheShortWay)
{
    const leave_case cases[] = {
        {"200 degrees return forwards, 30 backwards", ALL_ON, 200, 30, 160.0f / 15, -2, 16},
        {"30 degrees return backwards, 200 forwards", ALL_ON, 30, 200, -2, 160.0f / 15, 16},
        {"180 degrees return forwards; 359 by a fifteenth", ALL_ON, 180, 359, 12, 1.0f / 15, 16},
        {"transitions off: the turn still takes its steps", {1, 0, 1}, 90, 45, -6, -3, 16},
    };
    for (const leave_case &c : cases) {
        SetUp();
        set_options(c.options);
        int i = add_box(0, 0);
        node_record *n = &node[i];
        // The record is put straight into the spinning state with its wait used up, which allows
        // angles that would take hundreds of steps to reach by hovering.
        n->effect_state = 3;
        n->effect_frame = 80;
        n->scale = 1.08f;
        n->rotation_x = c.rotation_x;
        n->rotation_y = c.rotation_y;
        n->spin_x = 1.0f;
        n->spin_y = 0.7f;
        n->mouse_state = 0;
        // This step both picks the return speeds and makes the first turn with them, so 14 more
        // complete the fifteen.
        steps(1);
        EXPECT_EQ(n->effect_state, 4) << c.what;
        EXPECT_FLOAT_EQ(n->spin_x, c.spin_x) << c.what;
        EXPECT_FLOAT_EQ(n->spin_y, c.spin_y) << c.what;
        steps(14);
        // Fifteen steps bring both turns round to a whole circle.
        EXPECT_NEAR(std::fmod(n->rotation_x + 0.5f, 360.0f), 0.5f, 1e-3) << c.what;
        // Rounding can leave the angle a hair below 360 or at 0. Adding half a degree before the
        // remainder brings both close to 0.5, so one comparison covers them.
        EXPECT_NEAR(std::fmod(n->rotation_y + 0.5f, 360.0f), 0.5f, 1e-3) << c.what;
        EXPECT_EQ(n->effect_state, 4) << c.what;
        // The sixteenth step is the one that clears angles, speeds and scale to exact values,
        // which is why the checks below use plain equality.
        steps(c.idle_after - 15);
        EXPECT_EQ(n->effect_state, 0) << c.what;
        EXPECT_EQ(n->rotation_x, 0.0f) << c.what;
        EXPECT_EQ(n->rotation_y, 0.0f) << c.what;
        EXPECT_EQ(n->spin_x, 0.0f) << c.what;
        EXPECT_EQ(n->spin_y, 0.0f) << c.what;
        EXPECT_EQ(n->scale, 1.0f) << c.what;
    }
}

// Scales expected after the mouse leaves, one per step, then the total number of steps until idle.
// The list may be shorter than that total; the test runs the rest without looking at the scale.
struct settle_case {
    const char *what;
    frame_options options;
    std::vector<float> scales;   // after each step once the mouse has left
    int idle_after;
};

TEST_F(SceneFrame, SettlingScales)
{
    std::vector<float> bounce(node_effect_bounce2, node_effect_bounce2 + NODE_EFFECT_FRAMES);
    // Rotation alone keeps the object in state 4 for its 15 return steps, even when it never
    // turned and its scale is back at 1 after the first. With both effects off nothing holds it,
    // so the second step makes it idle.
    const settle_case cases[] = {
        {"with transitions: the settle table", ALL_ON, bounce, 16},
        {"without transitions: straight back", {1, 0, 1}, {1.0f, 1.0f}, 16},
        {"without transitions or rotation: idle on the next step", {1, 0, 0}, {1.0f}, 2},
    };
    for (const settle_case &c : cases) {
        SetUp();
        set_options(c.options);
        int i = add_box(0, 0);
        node[i].mouse_state = 1;
        // Twenty steps are past the rise and well short of the spin in all three cases, so only
        // the scale has to settle.
        steps(20);
        node[i].mouse_state = 0;
        for (size_t k = 0; k < c.scales.size(); k++) {
            steps(1);
            EXPECT_EQ(node[i].scale, c.scales[k]) << c.what << ", step " << k;
            EXPECT_EQ(node[i].effect_state, 4) << c.what << ", step " << k;
        }
        // Runs what is left of the total: 16 - 15 = 1 step for the table case, 16 - 2 = 14 without
        // transitions, and 2 - 1 = 1 with both off.
        steps(c.idle_after - (int)c.scales.size());
        EXPECT_EQ(node[i].effect_state, 0) << c.what;
    }
}

TEST_F(SceneFrame, GrabbedObjectKeepsItsSizeAndNeverSpins)
{
    int i = add_box(0, 0);
    node_record *n = &node[i];
    n->mouse_state = 1;
    steps(15);
    // Mouse state 2 is the grab. It takes the object from waiting back to state 1 and holds it
    // there; 300 steps is far beyond the 80-step wait, so a wait still running would show up as a
    // spin.
    n->mouse_state = 2;
    for (int k = 0; k < 300; k++) {
        steps(1);
        ASSERT_EQ(n->effect_state, 1) << k;
        ASSERT_EQ(n->spin_x, 0.0f) << k;
        ASSERT_FLOAT_EQ(n->scale, 1.08f) << k;
    }
    // Let go: it hovers on and spins once its wait is over.
    n->mouse_state = 1;
    // A replayed rise would put the spin at step 95. Reaching it within 81 shows that the object
    // waits again from its hovered size.
    steps(81);
    EXPECT_EQ(n->effect_state, 3);
    EXPECT_FLOAT_EQ(n->spin_x, 1.0f);
}

TEST_F(SceneFrame, GrabbedWhileSpinningTurnsBackWithoutBounce)
{
    int i = add_box(0, 0);
    node_record *n = &node[i];
    n->mouse_state = 1;
    // The spin's first turn falls on step 95 itself, so 29 further steps make 30 turns: 30 degrees
    // at 1.0 and 21 at 0.7.
    steps(95 + 29);   // spinning for 30 steps: 30 and 21 degrees
    ASSERT_NEAR(n->rotation_x, 30, 1e-3);
    n->mouse_state = 2;
    steps(1);
    // State 5 is the return under a grab, as against 4 when the mouse leaves. It uses the same
    // fifteenths, -30 / 15 and -21 / 15, but ends in state 1 at scale 1.08 instead of idle at 1.
    EXPECT_EQ(n->effect_state, 5);
    EXPECT_NEAR(n->spin_x, -2, 1e-4);
    EXPECT_NEAR(n->spin_y, -1.4f, 1e-4);
    steps(14);
    EXPECT_EQ(n->effect_state, 5);
    EXPECT_NEAR(n->rotation_x, 0, 1e-3);
    steps(1);
    EXPECT_EQ(n->effect_state, 1);
    EXPECT_EQ(n->rotation_x, 0.0f);
    EXPECT_EQ(n->spin_x, 0.0f);
    EXPECT_FLOAT_EQ(n->scale, 1.08f);
}

TEST_F(SceneFrame, SpinWrapsRoundTheCircle)
{
    // The overshoot is dropped, not carried over: 360.5 becomes 0 and not 0.5, and -0.5 becomes
    // 359 and not 359.5. The node is not under the mouse, so the turn depends on the spin speeds
    // alone.
    struct { float rotation, spin, after; } cases[] = {
        {359.5f, 1.0f, 0.0f},    // 360.5 starts again at 0
        {0.5f, -1.0f, 359.0f},   // below 0 comes in at 359
        {10.0f, 0.7f, 10.7f},
    };
    for (auto &c : cases) {
        SetUp();
        int i = add_box(0, 0);
        node[i].rotation_x = node[i].rotation_y = c.rotation;
        node[i].spin_x = node[i].spin_y = c.spin;
        steps(1);
        EXPECT_FLOAT_EQ(node[i].rotation_x, c.after) << c.rotation;
        EXPECT_FLOAT_EQ(node[i].rotation_y, c.after) << c.rotation;
    }
}

// ---- room to spin -------------------------------------------------------------------------

TEST_F(SceneFrame, RotationSpace)
{
    // The space needed is a square around the node whose half-width is the larger of its half-size
    // and its height. With height 4, a box at 4.5 starts at 3.5 and is in the way, while one at
    // 5.5 starts at 4.5 and is not. Edges that just meet do not count.
    struct { const char *what; float half, tall; float ox, oy; int type; int expected; } cases[] = {
        {"alone", 1, 0, 0, 0, 0, 0},
        {"overlapping to the right", 1, 0, 1.9f, 0, NODE_OBJECT, 1},
        {"touching is room enough", 1, 0, 2.0f, 0, NODE_OBJECT, 0},
        {"diagonal, inside the square", 1, 0, 1.9f, -1.9f, NODE_OBJECT, 1},
        {"above, out of reach", 1, 0, 0, 2.5f, NODE_PAGE, 0},
        {"a label never counts", 1, 0, 0.5f, 0, NODE_LABEL, 0},
        {"height widens the square", 1, 4, 4.5f, 0, NODE_OBJECT, 1},
        {"height, out of reach", 1, 4, 5.5f, 0, NODE_OBJECT, 0},
    };
    for (auto &c : cases) {
        SetUp();
        int i = add_box(0, 0, c.half, NODE_OBJECT, c.tall);
        // Type 0 in the table stands for no neighbour at all.
        if (c.type)
            add_box(c.ox, c.oy, 1, c.type);
        EXPECT_EQ(scene_check_for_rotation_space(i), c.expected) << c.what;
    }
}

// ---- thrown objects and the floor's edge -----------------------------------------------------

TEST_F(SceneFrame, ThrownObjectGlidesAndSlowsDown)
{
    int i = add_box(0, 0);
    node_record *n = &node[i];
    n->inertia_frames = 30;
    n->inertia_dx = 2.7f;
    n->inertia_dy = -1.0f;
    float vx = 2.7f, vy = -1.0f, x = 0, y = 0;
    for (int k = 0; k < 30; k++) {
        float before = n->x;
        steps(1);
        // The move comes before the slowing: the first step covers the full 2.7, the second 2.7 /
        // 1.15, about 2.35. Swapping the two would shorten the whole glide.
        x += vx;
        y += vy;
        vx /= 1.15f;
        vy /= 1.15f;
        ASSERT_NEAR(n->x, x, 1e-3) << k;
        ASSERT_NEAR(n->y, y, 1e-3) << k;
        // last_x must hold the position from before this step's move.
        ASSERT_EQ(n->last_x, before) << k;
        ASSERT_EQ(n->inertia_frames, 29 - k);
    }
    float rest = n->x;
    steps(5);
    EXPECT_EQ(n->x, rest);
}

TEST_F(SceneFrame, ThrownObjectShovesWhatItMeets)
{
    int a = add_box(0, 0);
    int b = add_box(4, 0);
    node[a].inertia_frames = 30;
    node[a].inertia_dx = 2.7f;
    steps(30);
    EXPECT_GT(node[b].x, 4.5f);
    EXPECT_GT(node[b].x - node[a].x, 1.9f);   // b took the throw and ran ahead
}

// A box starts near or beyond the floor's edge; pushes is the number of steps in which it moved at
// all.
struct floor_push_case {
    const char *what;
    float x, y;
    int node_grabbed;
    float x_after, y_after;
    int pushes;
};

TEST_F(SceneFrame, ObjectsAreKeptOnTheFloor)
{
    // A box of half-size 1, kept 4 units inside the edge of 120: pushed half a unit a step
    // until its centre is 115 from the middle.
    const floor_push_case cases[] = {
        {"past the left edge", -120.8f, 0, 0, -114.8f, 0, 12},
        {"past the right edge", 120.8f, 0, 0, 114.8f, 0, 12},
        {"past the bottom edge", 0, -120.8f, 0, 0, -114.8f, 12},
        {"past the top edge", 0, 120.8f, 0, 0, 114.8f, 12},
        {"in a corner: both ways in the same steps", -118.2f, 119.4f, 0, -114.7f, 114.9f, 9},
        {"well inside", 100, -100, 0, 100, -100, 0},
        {"while a node is dragged nothing is pushed", -120.8f, 0, 1, -120.8f, 0, 0},
    };
    for (const floor_push_case &c : cases) {
        SetUp();
        frame_gates.node_grabbed = c.node_grabbed;
        int i = add_box(c.x, c.y);
        int pushes = 0;
        for (int k = 0; k < 40; k++) {
            float x = node[i].x, y = node[i].y;
            steps(1);
            // A step counts once even if both coordinates changed, and the 40 steps leave enough
            // over to show that the pushing has stopped.
            pushes += node[i].x != x || node[i].y != y;
        }
        EXPECT_NEAR(node[i].x, c.x_after, 5e-3) << c.what;
        EXPECT_NEAR(node[i].y, c.y_after, 5e-3) << c.what;
        EXPECT_EQ(pushes, c.pushes) << c.what;
    }
}

TEST_F(SceneFrame, ThrownFloorGlidesThirtySteps)
{
    // The glide adds up to about 30 units in x and 10 in y. With the view set in SetUp no edge
    // comes into sight, so the spring adds nothing to the distances measured here.
    scene_floor.inertia_frames = SCENE_FLOOR_THROW_STEPS;
    scene_floor.inertia_x = 2.7f;
    scene_floor.inertia_y = -0.9f;
    float last_dx = 0;
    for (int k = 0; k < 30; k++) {
        float x = scene_floor.x;
        steps(1);
        float dx = scene_floor.x - x;
        if (k == 0) {
            EXPECT_FLOAT_EQ(dx, 2.7f);
        } else {
            // Each step is divided by 1.09, a gentler slowing than the 1.15 of thrown objects. The
            // first step has no predecessor, so it is checked against the full speed.
            EXPECT_NEAR(last_dx / dx, 1.09f, 1e-3) << k;
        }
        last_dx = dx;
    }
    EXPECT_EQ(scene_floor.inertia_frames, 0);
    float x = scene_floor.x, y = scene_floor.y;
    steps(3);
    EXPECT_EQ(scene_floor.x, x);
    EXPECT_EQ(scene_floor.y, y);

    SetUp();
    scene_floor.inertia_frames = 30;
    scene_floor.inertia_x = 2.7f;
    scene_floor.grabbed = 1;
    steps(3);
    EXPECT_EQ(scene_floor.x, 0.0f) << "a held floor does not glide";
    // The throw is held, not used up: the count does not go down while the floor is grabbed.
    EXPECT_EQ(scene_floor.inertia_frames, 30);
}

// A floor position and a view, with the position expected one step later. The floor's edges appear
// at -120 - x and 120 - x in the view's coordinates, and likewise for y.
struct spring_case {
    const char *what;
    float x, y;
    float view_left, view_right, view_bottom, view_top;
    int grabbed;
    float x_after, y_after;   // after one step
};

TEST_F(SceneFrame, SpringFirstStep)
{
    // The spring moves a tenth of the gap plus 0.01. At x = -80 the left edge stands at -40 while
    // the view begins at -50, a gap of 10, so the move is 1.01. When both opposite edges are in
    // view, as with -130 to 130, the floor stays put.
    const spring_case cases[] = {
        {"a 10-unit gap on the left", -80, 0, -50, 50, -40, 40, 0, -80 + 1.01f, 0},
        {"a 10-unit gap on the right", 80, 0, -50, 50, -40, 40, 0, 80 - 1.01f, 0},
        {"a 20-unit gap at the bottom", 0, -100, -50, 50, -40, 40, 0, 0, -100 + 2.01f},
        {"a 20-unit gap at the top", 0, 100, -50, 50, -40, 40, 0, 0, 100 - 2.01f},
        {"no edge in view", 30, -20, -50, 50, -40, 40, 0, 30, -20},
        {"the view wider than the floor", -5, 0, -130, 130, -40, 40, 0, -5, 0},
        {"a held floor does not spring", -80, 0, -50, 50, -40, 40, 1, -80, 0},
    };
    for (const spring_case &c : cases) {
        SetUp();
        scene_floor.x = c.x;
        scene_floor.y = c.y;
        scene_floor.view_left = c.view_left;
        scene_floor.view_right = c.view_right;
        scene_floor.view_bottom = c.view_bottom;
        scene_floor.view_top = c.view_top;
        scene_floor.grabbed = c.grabbed;
        steps(1);
        EXPECT_NEAR(scene_floor.x, c.x_after, 1e-4) << c.what;
        EXPECT_NEAR(scene_floor.y, c.y_after, 1e-4) << c.what;
    }
}

TEST_F(SceneFrame, SpringStopsAsTheEdgeLeavesTheView)
{
    scene_floor.x = -80;
    int count = 0;
    while (count < 200) {
        // The gap is taken before the step because the step is worked out from it.
        float gap = (-120 - scene_floor.x) - scene_floor.view_left;
        float x = scene_floor.x;
        steps(1);
        count++;
        // The extra 0.01 is what lets the spring finish. A tenth alone would only ever shrink the
        // gap; with it, a gap of 10 closes after about 44 steps, well under the limit of 200 that
        // keeps a failing run from looping on.
        EXPECT_NEAR(scene_floor.x - x, gap / 10 + 0.01f, 1e-4) << count;
        if (scene_floor.spring_x == 0)
            break;
    }
    EXPECT_LT(count, 200);
    EXPECT_LE(-120 - scene_floor.x, scene_floor.view_left) << "no gap left";
    float x = scene_floor.x;
    steps(5);
    EXPECT_EQ(scene_floor.x, x);
}

// ---- loops of their own ---------------------------------------------------------------------

TEST_F(SceneFrame, PrepareForMenuSettlesEverything)
{
    set_options({1, 0, 1});   // no pacing, no drawing between steps
    int k = add_box(0, 0);
    int m = add_box(20, 0);
    node[k].mouse_state = 1;
    node[m].mouse_state = 1;
    // Without transitions the spin begins on step 81, so both objects have turned for 44 steps by
    // now and have a real way back to go.
    steps(95 + 29);
    node[m].mouse_state = 0;   // m has started to settle on its own
    steps(3);
    // A throw and a held, gliding floor are added so that the call has every kind of motion to
    // stop, not just the spins.
    node[k].inertia_frames = 5;
    node[k].inertia_dx = 1;
    scene_floor.grabbed = 1;
    scene_floor.inertia_frames = 12;
    scene_prepare_for_menu_activation();
    EXPECT_EQ(scene_floor.grabbed, 0);
    EXPECT_EQ(scene_floor.inertia_frames, 0);
    // The object stays marked as hovered; only its effect is wound back, to state 1 at the hovered
    // size.
    EXPECT_EQ(node[k].mouse_state, 1);
    EXPECT_EQ(node[k].effect_state, 1);
    EXPECT_EQ(node[k].rotation_x, 0.0f);
    EXPECT_FLOAT_EQ(node[k].scale, 1.08f) << "settled without a bounce";
    EXPECT_EQ(node[k].inertia_frames, 0);
    EXPECT_EQ(node[k].inertia_dx, 0.0f);
    EXPECT_EQ(node[m].effect_state, 0);
    EXPECT_EQ(node[m].mouse_state, 0);
}

TEST_F(SceneFrame, PrepareForMenuWithoutHoveredObject)
{
    set_options({1, 0, 1});
    int m = add_box(0, 0);
    node[m].mouse_state = 1;
    // Twenty of these steps are spin, so the object still has to turn back when the mouse leaves,
    // and the one step below only starts that.
    steps(100);
    node[m].mouse_state = 0;
    steps(1);
    ASSERT_EQ(node[m].effect_state, 4);
    scene_prepare_for_menu_activation();
    EXPECT_EQ(node[m].effect_state, 0);
}

TEST_F(SceneFrame, PrepareForMenuEndsWithASecondHoveredObject)
{
    set_options({1, 0, 1});
    int k = add_box(0, 0);
    int other = add_box(20, 0);
    node[k].mouse_state = node[other].mouse_state = 1;
    steps(20);
    scene_prepare_for_menu_activation();   // returns although the other one stays hovered
    EXPECT_EQ(node[k].effect_state, 1);
    // The second hovered object is not wound back: its wait goes on. A loop that waited for all
    // objects to come to rest would not end here.
    EXPECT_GE(node[other].effect_state, 2);
}

TEST_F(SceneFrame, PrepareForMenuPacesItsStepsWithTransitions)
{
    int k = add_box(0, 0);
    node[k].mouse_state = 1;
    steps(95 + 29);   // spinning: its turn back takes 15 steps and one to finish
    // The fake clock moves only when read, so this difference measures the waiting done inside the
    // call and not the speed of the machine.
    uint32_t start = timer_get_time_ms(&frame_timer);
    scene_prepare_for_menu_activation();
    uint32_t spent = timer_get_time_ms(&frame_timer) - start;
    EXPECT_EQ(node[k].effect_state, 1);
    // Sixteen steps at 25 ms come to 400. The lower bound allows one step without a wait; the
    // upper one leaves room for an extra step and for waits that overrun because the clock moves
    // in jumps of 4 ms.
    EXPECT_GE(spent, 15u * 25u);
    EXPECT_LT(spent, 17u * 25u + 100u);
}

// Start of the second box and the range in which it must end. It is a range because the box moves
// in steps and may pass the exact point where the two stop touching, 1 + 1 = 2.
struct avoid_case {
    const char *what;
    float jx, jy;
    float x_at_least, x_at_most, y_at_least, y_at_most;
};

TEST_F(SceneFrame, NodesAvoidANodesArea)
{
    // Two boxes in the same place give no direction to push in, so the first move is a fixed tenth
    // to the left and the rest follows from that. In the other cases the offset gives the
    // direction, and a coordinate that starts at 0 stays at 0.
    const avoid_case cases[] = {
        {"same place: first a tenth to the left, then away", 0, 0, -2.16f, -2.0f, 0, 0},
        {"to the right: pushed on to the right", 0.5f, 0, 2.0f, 2.16f, 0, 0},
        {"above: pushed up", 0, 1.2f, 0, 0, 2.0f, 2.16f},
        {"diagonal: away along the diagonal", -0.6f, -0.6f, -2.16f, -2.0f, -2.16f, -2.0f},
        {"outside: left alone", 5, 0, 5, 5, 0, 0},
    };
    for (const avoid_case &c : cases) {
        SetUp();
        int a = add_box(0, 0);
        int j = add_box(c.jx, c.jy);
        int far = add_box(40, 40);
        // The difference of the drawn-frame counter serves as the number of passes, since the
        // function reports none itself.
        uint32_t frames = scene_frames_drawn;
        uint32_t start = timer_get_time_ms(&frame_timer);
        scene_nodes_avoid_node_area(a);
        uint32_t passes = scene_frames_drawn - frames;
        uint32_t spent = timer_get_time_ms(&frame_timer) - start;
        EXPECT_GE(node[j].x, c.x_at_least) << c.what;
        EXPECT_LE(node[j].x, c.x_at_most) << c.what;
        EXPECT_GE(node[j].y, c.y_at_least) << c.what;
        EXPECT_LE(node[j].y, c.y_at_most) << c.what;
        // The node whose area is cleared must not move, and neither must one that is far outside
        // it.
        EXPECT_EQ(node[a].x, 0.0f) << c.what;
        EXPECT_EQ(node[far].x, 40.0f) << c.what;
        // Only the gaps between passes are sure to be waited for, at least 12 ms each. The guard
        // also keeps the unsigned passes - 1 from wrapping round when no frame was drawn.
        if (passes > 1) {
            EXPECT_GE(spent, (passes - 1) * 12) << c.what;
        }
    }
}

}  // namespace
