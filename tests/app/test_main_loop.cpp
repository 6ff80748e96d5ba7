// The main loop's clock on the null platform: the 100 ms hover poll and the 25 ms scene
// steps fire strictly after their deadlines, missed steps are caught up without drawing,
// the clock's wrap is harmless, and quiet steps count towards the forced redraw.
#include <gtest/gtest.h>
#include <cstdint>
#include "app/pelmora.h"
#include "page/node.h"
#include "platform/null/sys_null.h"
#include "scene/scene.h"
#include "support/timer.h"

extern int (*timer_counter_frequency)(int64_t *ticks_per_second);
extern int64_t (*timer_counter_read)();

namespace {

uint32_t loop_clock_ms;   // the fake clock the loop reads, in milliseconds
int loop_fake_frequency(int64_t *ticks_per_second)
{
    *ticks_per_second = 1000;
    return 0;
}
int64_t loop_fake_ticks() { return (int64_t)loop_clock_ms; }

class MainLoop : public ::testing::Test {
protected:
    int (*saved_frequency)(int64_t *) = nullptr;
    int64_t (*saved_ticks)() = nullptr;
    void SetUp() override
    {
        saved_frequency = timer_counter_frequency;
        saved_ticks = timer_counter_read;
        timer_counter_frequency = loop_fake_frequency;
        timer_counter_read = loop_fake_ticks;
        loop_clock_ms = 0;
        timer_init(&frame_timer);
        sys_null_reset();
        node_total = 0;
        scene_redraw_flag = 0;
        scene_frame_changed = 0;
        reset_frame_timer();
    }
    void TearDown() override
    {
        timer_counter_frequency = saved_frequency;
        timer_counter_read = saved_ticks;
    }
    // Moves the fake clock to ms and runs what is due then.
    int run_at(uint32_t ms)
    {
        loop_clock_ms = ms;
        return app_run_due_work(ms);
    }
};

struct deadline_case {
    const char *what;
    uint32_t now;
    int worked;
    uint32_t next_frame, next_mouse;   // the deadlines afterwards
};

// From a fresh start at 0: the first step is due after 25 ms, the first poll after 100.
const deadline_case deadline_cases[] = {
    {"nothing is due at once", 0, 0, 25, 100},
    {"a deadline is not yet due when reached", 25, 0, 25, 100},
    {"one step just after its deadline", 26, 1, 50, 100},
    {"the poll and the steps it missed", 101, 1, 125, 200},
    {"a long stall catches up every step", 1000, 1, 1000, 200},
};

TEST_F(MainLoop, DeadlinesAndCatchUp)
{
    for (const deadline_case &c : deadline_cases) {
        SetUp();
        EXPECT_EQ(run_at(c.now), c.worked) << c.what;
        EXPECT_EQ(next_frame_timer, c.next_frame) << c.what;
        EXPECT_EQ(next_mouse_timer, c.next_mouse) << c.what;
    }
}

TEST_F(MainLoop, TheClocksWrapIsHarmless)
{
    loop_clock_ms = 0xFFFFFFF0u;
    reset_frame_timer();
    ASSERT_EQ(next_frame_timer, 0xFFFFFFF0u + 25u);   // wrapped past zero
    EXPECT_EQ(run_at(0xFFFFFFFFu), 0);                // 0xFFFFFFFF is before the deadline
    EXPECT_EQ(run_at(0xFFFFFFF0u + 26u), 1);
    EXPECT_EQ(next_frame_timer, 0xFFFFFFF0u + 50u);
}

TEST_F(MainLoop, QuietStepsCountTowardsTheForcedRedraw)
{
    uint32_t t = 0;
    for (int i = 0; i < APP_QUIET_STEPS; i++) {
        t += APP_STEP_MS;
        run_at(t + 1);
    }
    EXPECT_EQ(mandatory_redraw_counter, APP_QUIET_STEPS);
    EXPECT_EQ(scene_redraw_flag, 0);
    t += APP_STEP_MS;
    run_at(t + 1);   // one quiet step too many: a redraw is asked for
    EXPECT_EQ(mandatory_redraw_counter, 0);
    EXPECT_EQ(scene_redraw_flag, 1);
}

TEST_F(MainLoop, ARequestedRedrawResetsTheQuietCount)
{
    run_at(26);
    run_at(51);
    ASSERT_EQ(mandatory_redraw_counter, 2);
    scene_request_redraw();
    run_at(76);
    EXPECT_EQ(mandatory_redraw_counter, 0);
}

}   // namespace
