// The transitions on the null platform with a fake clock that the waits move on: end
// states with the gates open and closed, how many paced steps each plays and how long they
// take, the sense of the page turns, and the eased paths arriving at their targets.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <vector>
#include "app/pelmora.h"
#include "page/node.h"
#include "platform/event_queue.h"
#include "platform/null/sys_null.h"
#include "platform/window.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "support/timer.h"

// Every transition tested here runs to its end inside one call, so the clock is replaced rather
// than waited for. The timer's two counter functions and the scene's wait become fakes that share
// clock_ms, and each wait leaves a count and, if a probe is set, one sample of a moving value. A
// table test calls SetUp again for each row, sets the option that opens or closes the gate, builds
// a small page, runs the transition and then checks the end state, the waits, the time and the
// samples. The input test swaps in a clock that advances when read, together with the
// application's own wait, so that events can arrive halfway through.
extern int (*timer_counter_frequency)(int64_t *ticks_per_second);
extern int64_t (*timer_counter_read)();

namespace {

uint32_t clock_ms;
// Counts calls, including those whose deadline has already passed, so it gives the number of paced
// steps whatever the clock did.
int waits;
float (*probe)() = nullptr;      // sampled at every wait
std::vector<float> samples;

// At 1000 ticks a second one tick is one millisecond, so fake_ticks can hand out clock_ms
// unscaled.
int fake_frequency(int64_t *ticks_per_second)
{
    *ticks_per_second = 1000;
    return 0;
}
int64_t fake_ticks() { return (int64_t)clock_ms; }
// The deadline is an absolute time, not a length: with the clock at 25 and a deadline of 50 the
// clock jumps to 50. The probe runs before the jump, so a sample shows the state the step left
// behind.
void fake_wait(uint32_t deadline)
{
    waits++;
    if (probe)
        samples.push_back(probe());
    // The difference is taken as signed, so a deadline just past the 32-bit wrap still counts as
    // ahead, and a deadline in the past never moves the clock back.
    if ((int32_t)(deadline - clock_ms) > 0)
        clock_ms = deadline;
}

class Transitions : public ::testing::Test {
protected:
    // The originals are saved by member initialisers, once per fixture object, and not in SetUp.
    // SetUp runs many times in a table test, and a save there would pick up the fakes on the
    // second run, which TearDown would then leave installed.
    int (*saved_frequency)(int64_t *) = timer_counter_frequency;
    int64_t (*saved_ticks)() = timer_counter_read;
    void (*saved_wait)(uint32_t) = scene_wait;
    // Called by gtest before a test and again by the tests at the top of each table row, so
    // whatever a row can change has to be put back here. Options a row needs must be set after
    // this call, because it restores the defaults.
    void SetUp() override
    {
        timer_counter_frequency = fake_frequency;
        timer_counter_read = fake_ticks;
        clock_ms = 0;
        // Comes after the fakes are installed and the clock is zeroed, so the frame timer starts
        // from the fake clock and not from the real one.
        timer_init(&frame_timer);
        scene_wait = fake_wait;
        waits = 0;
        probe = nullptr;
        samples.clear();
        options_set_defaults();
        sys_null_reset();
        scene_unattended = 0;
        node_total = line_total = 0;
        scene_floor = {};
        // The window spans 100 by 80 units around the floor's origin, with y growing upwards. The
        // stopping points expected in FloorGlide depend on these four numbers.
        scene_floor.view_left = -50;
        scene_floor.view_right = 50;
        scene_floor.view_top = 40;
        scene_floor.view_bottom = -40;
        global_angle = 0;
    }
    void TearDown() override
    {
        timer_counter_frequency = saved_frequency;
        timer_counter_read = saved_ticks;
        scene_wait = saved_wait;
        scene_unattended = 0;
        node_total = line_total = 0;
    }
    // Appends a node and returns its index. As SetUp empties the page, the first node of a row is
    // always node 0, which the probes rely on.
    int add_node(int type, float x, float y)
    {
        int id = node_total++;
        node_init_node(id);
        node[id].type = type;
        node[id].x = x;
        node[id].y = y;
        node[id].min_x = node[id].min_y = -2;
        node[id].max_x = node[id].max_y = 2;
        return id;
    }
    void add_link(int from, int to)
    {
        line[line_total].from_id = from;
        line[line_total].to_id = to;
        // The same depth that a finished page in is expected to leave, so a closed gate on the way
        // out shows as 99 still standing.
        line[line_total].depth = 99;
        line_total++;
    }
    uint32_t elapsed() { return clock_ms; }
};

float sample_angle() { return global_angle; }
float sample_floor_x() { return scene_floor.x; }
float sample_node0_x() { return node[0].x; }

struct turn_case {
    const char *what;
    int out, backwards, nodes, zoom_transition;
    int waits;
    // Height and depth are the values expected in the nodes and the link after the call, not the
    // starting ones.
    float height, depth, angle_sign;   // angle_sign: the sense the samples turn in (0: none taken)
};

TEST_F(Transitions, PageTurns)
{
    const turn_case cases[] = {
        {"out, forward: up and clockwise", 1, 0, 2, 1, 16, 110, -1, -1},
        {"out, back: up and counter-clockwise", 1, 1, 2, 1, 16, 110, -1, 1},
        {"out on an empty page: nothing", 1, 0, 0, 1, 0, 0, 0, 0},
        {"out, gate closed: nothing", 1, 0, 2, 0, 0, 10, 99, 0},
        {"in, forward: down into place, clockwise", 0, 0, 2, 1, 16, 10, 99, -1},
        {"in, back: down into place, counter-clockwise", 0, 1, 2, 1, 16, 10, 99, 1},
        {"in, gate closed: left as read", 0, 0, 2, 0, 0, 42, 7, 0},
    };
    for (const turn_case &c : cases) {
        SetUp();
        pelmora_options.zoom_transition = c.zoom_transition;
        for (int i = 0; i < c.nodes; i++)
            add_node(NODE_OBJECT, 10.0f * i, 0);
        if (c.nodes)
            add_link(0, 1);
        // 42 and 7 differ from the end values of both turns (110 and -1, 10 and 99), so any write
        // by the gated page in would show.
        if (!c.out && !c.zoom_transition) {   // as the page reader left them
            node[0].height = node[1].height = 42;
            line[0].depth = 7;
        }
        probe = sample_angle;
        // The frame counter keeps running from row to row, so only the difference across the call
        // is compared.
        const uint32_t drawn = scene_frames_drawn;
        if (c.out)
            scene_page_out_transition(c.backwards);
        else
            scene_page_in_transition(c.backwards);
        EXPECT_EQ(waits, c.waits) << c.what;
        // A full turn is 16 steps of 25 ms, 400 ms in all; a closed gate or an empty page must
        // take no time.
        EXPECT_EQ(elapsed(), (uint32_t)c.waits * 25) << c.what;
        // Every step is drawn and shown, and page out ends with the empty floor.
        EXPECT_EQ(scene_frames_drawn - drawn, (uint32_t)(c.waits ? c.waits + c.out : 0)) << c.what;
        for (int i = 0; i < c.nodes; i++)
            EXPECT_NEAR(node[i].height, c.height, 1e-3) << c.what;
        if (c.nodes) {
            EXPECT_NEAR(line[0].depth, c.depth, 1e-3) << c.what;
        }
        if (c.angle_sign != 0) {
            ASSERT_EQ(samples.size(), 16u) << c.what;
            // Multiplying by the sign turns both senses into one test. The comparison is strict,
            // so a step that stands still fails as well as one that turns back.
            for (size_t k = 1; k < samples.size(); k++)
                EXPECT_GT((samples[k] - samples[k - 1]) * c.angle_sign, 0) << c.what << " step " << k;
            // Page out ends a quarter turn away, at -90 forward and 90 back, while page in ends
            // upright at 0. Page in forward must therefore come down from a positive angle to turn
            // clockwise.
            const float end = c.out ? 90.0f * c.angle_sign : 0.0f;
            EXPECT_NEAR(samples.back(), end, 0.02) << c.what;
            EXPECT_NEAR(global_angle, end, 0.02) << c.what;
        }
    }
}

struct blend_case {
    const char *what;
    // A negative red, green and blue stand for no earlier page, which leaves black free to be a
    // real colour.
    float previous[3];
    // The last sample is 15 sixteenths of the way. From 0.5 to 0.1 that leaves 0.4 / 16 = 0.025 to
    // go, hence 0.125; from black it is 0.1 - 0.00625 = 0.09375.
    float first, last;   // the red of the first frame and of the last before the end
};

TEST_F(Transitions, PageInBlendsFromThePreviousColour)
{
    const float target[3] = {0.1f, 0.2f, 0.7f};
    const blend_case cases[] = {
        {"from the previous page's colour", {0.5f, 0.4f, 0.3f}, 0.5f, 0.1f + 0.025f},
        // Black is a colour like any other: the turn blends from it.
        {"from a black previous page", {0.0f, 0.0f, 0.0f}, 0.0f, 0.1f - 0.1f / 16},
        {"no page shown before: the page's own colour", {-1.0f, -1.0f, -1.0f}, 0.1f, 0.1f},
    };
    for (const blend_case &b : cases) {
        SetUp();
        add_node(NODE_OBJECT, 0, 0);
        for (int c = 0; c < 3; c++) {
            scene_floor.previous_colour[c] = b.previous[c];
            scene_floor.colour[c] = target[c];
        }
        probe = []() { return scene_floor.colour[0]; };
        scene_page_in_transition(0);
        ASSERT_EQ(samples.size(), 16u) << b.what;
        EXPECT_NEAR(samples.front(), b.first, 1e-6) << b.what;   // the first frame drawn
        EXPECT_NEAR(samples.back(), b.last, 1e-5) << b.what;     // one step before the end
        // Exact, unlike the samples: after the last blended frame the floor must hold the page's
        // own colour with no rounding left in it.
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(scene_floor.colour[c], target[c]) << b.what;
        EXPECT_EQ(scene_floor.display_list_valid, 0) << b.what;
    }
}

struct object_case {
    const char *what;
    int kind;        // 0 fade in, 1 fade out, 2 cut, 3 delete, 4 new
    int type;
    float start;     // alpha for fades, else unused
    int gate;
    int waits;
    uint32_t step_ms;
    float alpha, scale, height;
    // A flag, not the state itself: 1 means the fade state set before the call must still be
    // there, 0 that it must be cleared.
    int fade_state;
};

TEST_F(Transitions, ObjectEffects)
{
    // The fade rows follow from a step of 0.07: 14 steps reach only 0.98, so a full fade needs 15,
    // which at 12 ms each is 180 ms. The fifteenth would overshoot to 1.05, yet alpha must end at
    // exactly the limit.
    const object_case cases[] = {
        {"fade in from 0", 0, NODE_OBJECT, 0.0f, 1, 15, 12, 1.0f, 1.0f, 10, 0},
        {"fade in from 0.98: one pass", 0, NODE_OBJECT, 0.98f, 1, 1, 12, 1.0f, 1.0f, 10, 0},
        // One step lands on 1 exactly: the fade ends there, without a pass past it.
        {"fade in one step long", 0, NODE_OBJECT, 1.0f - 0.07f, 1, 1, 12, 1.0f, 1.0f, 10, 0},
        {"fade out one step long", 1, NODE_OBJECT, 0.07f, 1, 1, 12, 0.0f, 1.0f, 10, 0},
        {"fade in, gate closed: the caller's end state", 0, NODE_OBJECT, 0.3f, 0, 0, 0, 0.3f, 1.0f, 10, 1},
        {"fade out from 1", 1, NODE_OBJECT, 1.0f, 1, 15, 12, 0.0f, 1.0f, 10, 0},
        {"cut", 2, NODE_OBJECT, 1, 1, 14, 12, 1.0f, 0.0f, 10, 0},
        {"cut, gate closed", 2, NODE_OBJECT, 1, 0, 0, 0, 1.0f, 0.0f, 10, 0},
        {"cut of a label: nothing", 2, NODE_LABEL, 1, 1, 0, 0, 1.0f, 1.0f, 10, 0},
        {"delete flies up", 3, NODE_OBJECT, 1, 1, 19, 12, 1.0f, 1.0f, 100, 0},
        {"delete, gate closed", 3, NODE_PAGE, 1, 0, 0, 0, 1.0f, 1.0f, 100, 0},
        {"delete of a label: nothing", 3, NODE_LABEL, 1, 1, 0, 0, 1.0f, 1.0f, 10, 0},
        {"new grows in", 4, NODE_OBJECT, 1, 1, 14, 25, 1.0f, 1.0f, 10, 0},
        {"new, gate closed", 4, NODE_OBJECT, 1, 0, 0, 0, 1.0f, 1.0f, 10, 0},
    };
    for (const object_case &c : cases) {
        SetUp();
        pelmora_options.object_transitions = c.gate;
        int id = add_node(c.type, 0, 0);
        if (c.kind <= 1) {
            node[id].alpha = c.start;
            // The fade functions take no node id; they find their nodes by this state, so it has
            // to be set before the call.
            node[id].fade_state = c.kind == 0 ? SCENE_FADE_IN : SCENE_FADE_OUT;
        }
        float peak = 0;
        // A lambda that captures nothing converts to the plain function pointer, so it reads node
        // 0 directly instead of using id.
        probe = []() { return node[0].scale; };
        switch (c.kind) {
        case 0: scene_node_fade_in_transition(); break;
        case 1: scene_node_fade_out_transition(); break;
        case 2: scene_cut_node_transition(id); break;
        case 3: scene_delete_node_transition(id); break;
        case 4: scene_new_node_transition(id); break;
        }
        // The end scale of a new object is 1 whether or not it overshot, so the overshoot can only
        // be seen in the samples.
        for (float s : samples)
            peak = s > peak ? s : peak;
        EXPECT_EQ(waits, c.waits) << c.what;
        EXPECT_EQ(elapsed(), (uint32_t)c.waits * c.step_ms) << c.what;
        EXPECT_NEAR(node[id].alpha, c.alpha, 1e-5) << c.what;
        EXPECT_EQ(node[id].scale, c.scale) << c.what;
        EXPECT_EQ(node[id].height, c.height) << c.what;
        EXPECT_EQ(node[id].fade_state, c.fade_state ? (c.kind == 0 ? SCENE_FADE_IN : SCENE_FADE_OUT) : 0) << c.what;
        if (c.kind == 4 && c.gate) {
            EXPECT_NEAR(peak, 1.4f, 0.03) << c.what;   // the overshoot of a new object
        }
    }
}

struct grid_case { const char *what; int good_card; float x, y, want_x, want_y; int frames; };

TEST_F(Transitions, AlignWithGridTakesItsStepsEvenWhenNotDrawn)
{
    // The card decides the grid. On the 2.5 grid 3.7 is 1.48 cells and goes to 2.5, and -1.2 is
    // -0.48 cells and goes to 0. On the 20 grid 13 is 0.65 cells and goes to 20, and -9 goes to 0.
    const grid_case cases[] = {
        {"2.5-unit grid, drawn", 1, 3.7f, -1.2f, 2.5f, 0.0f, 16},
        {"20-unit grid on a weak card, not drawn", 0, 13.0f, -9.0f, 20.0f, -0.0f, 0},
    };
    for (const grid_case &c : cases) {
        SetUp();
        pelmora_options.good_graphics_card = c.good_card;
        add_node(NODE_OBJECT, c.x, c.y);
        const uint32_t drawn = scene_frames_drawn;
        scene_align_with_grid(0);
        EXPECT_NEAR(node[0].x, c.want_x, 1e-4) << c.what;
        EXPECT_NEAR(node[0].y, c.want_y, 1e-4) << c.what;
        EXPECT_EQ(waits, 15) << c.what;
        EXPECT_EQ(elapsed(), 180u) << c.what;
        // When drawn there is one frame more than there are waits, 16 against 15. The undrawn row
        // still takes all its waits, 15 of 12 ms.
        EXPECT_EQ(scene_frames_drawn - drawn, (uint32_t)c.frames) << c.what;
    }
}

// Mode 1 gives the first node the second one's x, mode 2 its y, and 0 neither; the other
// coordinate must stay as it was.
struct align_case { const char *what; int mode, gate; float want_x, want_y; int waits; };

TEST_F(Transitions, AlignToAnotherObject)
{
    const align_case cases[] = {
        {"same x, eased", 1, 1, -10, 10, 32},
        {"same y, eased", 2, 1, 30, 40, 32},
        {"same x, gate closed: at once", 1, 0, -10, 10, 0},
        {"no mode: nothing moves", 0, 1, 30, 10, 0},
    };
    for (const align_case &c : cases) {
        SetUp();
        pelmora_options.object_transitions = c.gate;
        add_node(NODE_OBJECT, 30, 10);
        add_node(NODE_OBJECT, -10, 40);
        probe = c.mode == 2 ? []() { return node[0].y; } : sample_node0_x;
        scene_align_node_transition(0, 1, c.mode);
        // Exact, while the last sample below has a tolerance: the sum of the eased steps may carry
        // rounding, but the node must finish on the very coordinate of its partner.
        EXPECT_EQ(node[0].x, c.want_x) << c.what;
        EXPECT_EQ(node[0].y, c.want_y) << c.what;
        EXPECT_EQ(waits, c.waits) << c.what;
        EXPECT_EQ(elapsed(), (uint32_t)c.waits * 17) << c.what;
        if (c.waits) {   // the eased steps themselves arrive
            EXPECT_NEAR(samples.back(), c.mode == 1 ? c.want_x : c.want_y, 1e-3) << c.what;
        }
    }
}

struct glide_case { const char *what; int floor_inertia; float tx, ty, want_x, want_y; int waits; };

TEST_F(Transitions, FloorGlide)
{
    // Both edge rows put the floor's edge at 120: the view's right side is 50 from its centre, so
    // the glide stops at 70, and its bottom is 40 away, so it stops at -80.
    const glide_case cases[] = {
        {"to a point inside", 1, 20, -10, 20, -10, 32},
        {"near the right edge: stops where the edge meets the window", 1, 100, 0, 70, 0, 32},
        {"near the bottom edge", 1, 0, -100, 0, -80, 32},
        {"already there", 1, 0, 0, 0, 0, 0},
        {"floor inertia off: at once", 0, 20, -10, 20, -10, 0},
    };
    for (const glide_case &c : cases) {
        SetUp();
        pelmora_options.floor_inertia = c.floor_inertia;
        // Left over from an earlier drag. The glide must clear the inertia and the grab in every
        // row, even where it has no way to go or jumps at once.
        scene_floor.inertia_frames = 12;
        scene_floor.inertia_x = 2;
        scene_floor.grabbed = 1;
        probe = sample_floor_x;
        scene_move_floor_transition(c.tx, c.ty);
        EXPECT_EQ(scene_floor.x, c.want_x) << c.what;
        EXPECT_EQ(scene_floor.y, c.want_y) << c.what;
        EXPECT_EQ(waits, c.waits) << c.what;
        EXPECT_EQ(elapsed(), (uint32_t)c.waits * 17) << c.what;
        EXPECT_EQ(scene_floor.inertia_frames, 0) << c.what;
        EXPECT_EQ(scene_floor.inertia_x, 0) << c.what;
        EXPECT_EQ(scene_floor.grabbed, 0) << c.what;
        if (c.waits) {
            // Equal neighbours are allowed here, because x does not change at all in the glide to
            // the bottom edge.
            for (size_t k = 1; k < samples.size(); k++)
                EXPECT_GE((samples[k] - samples[k - 1]) * (c.want_x >= 0 ? 1 : -1), 0) << c.what;
            EXPECT_NEAR(samples.back(), c.want_x, 1e-3) << c.what;
        }
    }
}

TEST_F(Transitions, ReturnToCentreGlidesToTheStoredCentre)
{
    // Only x starts away from zero, so the glide has to carry both axes: x from 30 to -5 and y
    // from 0 to 12.
    scene_floor.x = 30;
    scene_floor.home_x = -5;
    scene_floor.home_y = 12;
    scene_return_to_center_transition();
    EXPECT_EQ(scene_floor.x, -5);
    EXPECT_EQ(scene_floor.y, 12);
    EXPECT_EQ(waits, 32);
}

TEST_F(Transitions, PageColour)
{
    for (int gate : {1, 0}) {
        SetUp();
        pelmora_options.zoom_transition = gate;
        // Marked valid beforehand so that the check below proves the transition cleared it, with
        // the gate closed as well as open.
        scene_floor.display_list_valid = 1;
        scene_page_colour_transition(0.3f, 0.2f, 0.1f);
        EXPECT_EQ(scene_floor.colour[0], 0.3f) << gate;
        EXPECT_EQ(scene_floor.colour[1], 0.2f) << gate;
        EXPECT_EQ(scene_floor.colour[2], 0.1f) << gate;
        EXPECT_EQ(scene_floor.display_list_valid, 0) << gate;
        EXPECT_EQ(waits, gate ? 32 : 0) << gate;
        // 32 steps of 15 ms.
        EXPECT_EQ(elapsed(), gate ? 480u : 0u) << gate;
    }
}

TEST_F(Transitions, UnattendedSkipsStraightToTheEnd)
{
    // Has to follow SetUp, which clears it. The option gates stay at their defaults, so this flag
    // alone is what the test turns on.
    scene_unattended = 1;
    add_node(NODE_OBJECT, 3.7f, 0);
    add_node(NODE_OBJECT, 40, 30);
    scene_page_out_transition(0);
    EXPECT_EQ(node[0].height, 10);
    scene_page_in_transition(0);
    scene_new_node_transition(1);
    EXPECT_EQ(node[1].scale, 1.0f);
    scene_align_with_grid(0);
    EXPECT_NEAR(node[0].x, 2.5f, 1e-4);
    scene_align_node_transition(0, 1, 2);
    EXPECT_EQ(node[0].y, 30);
    scene_move_floor_transition(10, 5);
    EXPECT_EQ(scene_floor.x, 10);
    // One check for all the calls above, as neither counter is reset between them.
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(elapsed(), 0u);
}

// Input that arrives while a transition plays waits in the ring and is handled, once, when
// the transition has ended; the clock moves a millisecond at every reading.
int reads, quit_seen_during_glide, modal_seen;
// Stands in for the clock and also acts as the outside world: being read again and again during
// the glide, it can push a key and look at the state in the middle of it.
int64_t ticking_clock()
{
    reads++;
    // Tested for equality, so Escape is pushed only once however many readings follow.
    if (reads == 20) {
        sys_event e{};
        e.type = SYS_EV_KEY_DOWN;
        e.key = VK_ESCAPE;
        evq_push(&e);
    }
    // The glide ends at x = 0, so any other x means it is still under way; a quit posted by then
    // would mean Escape was handled too early.
    if (scene_floor.x != 0 && sys_null_quit_posted)
        quit_seen_during_glide = 1;
    if (evq_modal_depth() > 0)
        modal_seen = 1;
    // Moving at each reading is what lets a wait that polls the clock reach its deadline, since
    // fake_wait is not there to push it on.
    return ++clock_ms;
}

TEST_F(Transitions, InputDuringATransitionWaitsForItsEnd)
{
    evq_reset();
    // The frame timer needs no new start: this clock counts the same clock_ms at the same
    // frequency as the one SetUp gave it.
    timer_counter_read = ticking_clock;
    scene_wait = app_transition_wait;
    reads = quit_seen_during_glide = modal_seen = 0;
    scene_floor.x = 30;
    scene_floor.home_x = 0;
    sys_event home{};
    home.type = SYS_EV_KEY_DOWN;
    home.key = VK_HOME;
    evq_push(&home);
    EXPECT_EQ(evq_drain(app_window_proc), 2);   // Home, then the Escape that came meanwhile
    EXPECT_EQ(scene_floor.x, 0);
    // 32 steps of 17 ms make 544. It is a lower bound because each extra reading adds a
    // millisecond.
    EXPECT_GE(clock_ms, 544u);                  // the glide took its time on the clock
    EXPECT_EQ(modal_seen, 1);
    EXPECT_EQ(quit_seen_during_glide, 0);
    EXPECT_EQ(sys_null_quit_posted, 1);
    EXPECT_EQ(evq_total(), 0);
    // The depth was above zero during the glide, so zero here shows that each entry was matched by
    // an exit.
    EXPECT_EQ(evq_modal_depth(), 0);
}

TEST(CoolMove, SymmetricAndAddsUp)
{
    // Sums in double, so that adding up the steps brings in no rounding near the 1e-4 tolerance.
    double half = 0, all = 0;
    for (int i = 0; i < SCENE_COOL_MOVE_STEPS; i++) {
        // Mirrored steps must be exactly equal, so the glide slows down just as it sped up, and
        // the first 16 make up half of the total: 14.05 of 28.1.
        EXPECT_EQ(cool_move[i], cool_move[SCENE_COOL_MOVE_STEPS - 1 - i]) << i;
        all += cool_move[i];
        if (i < 16)
            half += cool_move[i];
    }
    EXPECT_NEAR(half, 14.05, 1e-4);
    EXPECT_NEAR(all, 28.1, 1e-4);
}

}   // namespace
