// Tests of the millisecond clock (on fake clock sources), the mouse record and the debug
// console's ring of lines.
#include <gtest/gtest.h>

#include "support/console.h"
#include "support/mouse.h"
#include "support/timer.h"

#include <cstdint>
#include <cstring>
#include <string>

// The clock sources of the timer module; tests replace them to drive the clock.
extern int (*timer_counter_frequency)(int64_t *ticks_per_second);
extern int64_t (*timer_counter_read)();
extern uint32_t (*timer_ms_clock)();

namespace {

// The clock sources are plain function pointers and cannot carry a fixture object, so the fakes
// read these globals. A test sets them before timer_init and moves them before reading the time.
int64_t fake_counter;
uint32_t fake_ms;
int64_t fake_frequency;

int fake_frequency_source(int64_t *ticks_per_second)
{
    // A frequency of zero or less plays a machine without a counter: the source reports failure,
    // leaves the output alone, and the timer falls back to the millisecond clock.
    if (fake_frequency <= 0)
        return 1;
    *ticks_per_second = fake_frequency;
    return 0;
}
int64_t fake_counter_source() { return fake_counter; }
uint32_t fake_ms_source() { return fake_ms; }

// Swaps the three global clock sources for the fakes and puts the real ones back afterwards; the
// monotonic test below depends on that, as it runs on the real clock in the same process.
class Timer : public ::testing::Test {
protected:
    int (*saved_frequency)(int64_t *) = nullptr;
    int64_t (*saved_counter)() = nullptr;
    uint32_t (*saved_ms)() = nullptr;
    void SetUp() override
    {
        saved_frequency = timer_counter_frequency;
        saved_counter = timer_counter_read;
        saved_ms = timer_ms_clock;
        timer_counter_frequency = fake_frequency_source;
        timer_counter_read = fake_counter_source;
        timer_ms_clock = fake_ms_source;
    }
    void TearDown() override
    {
        timer_counter_frequency = saved_frequency;
        timer_counter_read = saved_counter;
        timer_ms_clock = saved_ms;
    }
};

TEST_F(Timer, CounterInNanoseconds)
{
    const int64_t day_ns = 86400LL * 1000000000LL;
    // Only the distance from the start counts, so a negative start is fine, and partial
    // milliseconds are dropped: 999999 ns gives 0. Fifty days are 4320000000 ms, which wraps to
    // 25032704. For 200 days, ticks times 1000 would be about 1.7e19, more than int64_t can hold.
    struct {
        int64_t start;
        int64_t elapsed_ns;
        uint32_t ms;
    } cases[] = {
        {5, 0, 0},
        {5, 999999, 0},
        {5, 1000000, 1},
        {123456789, 2500999999LL, 2500},
        {-7, 25000000, 25},
        // Past 2^32 ms (about 49.7 days) the low 32 bits are returned.
        {0, 50 * day_ns, (uint32_t)(50ULL * 86400000ULL)},
        // 200 days of nanoseconds: integer arithmetic keeps every millisecond.
        {1000, 200 * day_ns + 1234000000LL, (uint32_t)(200ULL * 86400000ULL + 1234ULL)},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.elapsed_ns);
        fake_frequency = 1000000000;
        fake_counter = c.start;
        timer_record t;
        // Fills the record with a pattern so that a field timer_init leaves unset does not pass by
        // happening to be right.
        memset(&t, 0x55, sizeof t);
        timer_init(&t);
        EXPECT_EQ(t.uses_counter, 1);
        EXPECT_EQ(t.ticks_per_second, 1000000000);
        EXPECT_EQ(t.counter_start, c.start);
        EXPECT_FLOAT_EQ(t.seconds_per_tick, 1e-9f);
        fake_counter = c.start + c.elapsed_ns;
        EXPECT_EQ(timer_get_time_ms(&t), c.ms);
    }
}

TEST_F(Timer, OtherCounterFrequency)
{
    fake_frequency = 3579545;   // an odd counter rate
    fake_counter = 0;
    timer_record t;
    timer_init(&t);
    EXPECT_EQ(t.ticks_per_second, 3579545);
    // Half a tick more than 10.5 s, so truncation gives 10500; one tick less would give 10499.
    fake_counter = 3579545LL * 10 + 1789773;   // 10.5000001 s
    EXPECT_EQ(timer_get_time_ms(&t), 10500u);
}

TEST_F(Timer, WithoutCounterWholeMilliseconds)
{
    // Without a counter one tick is one millisecond. The difference is taken in unsigned 32-bit
    // arithmetic, so a wrap between start and reading does no harm: 0x100 - 0xFFFFFF00 is 0x200,
    // or 512 ms.
    struct {
        uint32_t start;
        uint32_t now;
        uint32_t ms;
    } cases[] = {
        {1000, 1000, 0},
        {1000, 1001, 1},
        {1000, 1025, 25},
        {1000, 17000000, 16999000},        // far beyond single-precision exactness
        {0xFFFFFF00u, 0x00000100u, 0x200}, // the millisecond clock wraps
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.now);
        fake_frequency = 0;   // no counter
        fake_ms = c.start;
        timer_record t;
        timer_init(&t);
        EXPECT_EQ(t.uses_counter, 0);
        EXPECT_EQ(t.ticks_per_second, 1000);
        EXPECT_FLOAT_EQ(t.seconds_per_tick, 0.001f);
        EXPECT_EQ(t.clock_start, c.start);
        fake_ms = c.now;
        EXPECT_EQ(timer_get_time_ms(&t), c.ms);
    }
}

TEST(TimerMonotonic, RealClockUsesTheCounterAndNeverGoesBack)
{
    timer_record t;
    timer_init(&t);
    EXPECT_EQ(t.uses_counter, 1);
    EXPECT_EQ(t.ticks_per_second, 1000000000);
    uint32_t a = timer_get_time_ms(&t);
    uint32_t b = timer_get_time_ms(&t);
    // Equality is allowed because both readings can fall within the same millisecond.
    EXPECT_LE(a, b);
    EXPECT_LT(b, 60000u);   // measured from timer_init, not from boot
}

// ---- mouse ----------------------------------------------------------------------------

TEST(Mouse, RecordPositionReadsSixteenBitCoordinates)
{
    // The low 16 bits of each coordinate are read as a signed number: 65535 becomes -1, 32768
    // becomes -32768, and 0x12345 loses its upper part to give 0x2345.
    struct {
        int32_t x, y;
        int32_t ex, ey;
    } cases[] = {
        {10, 20, 10, 20},
        {65535, 65535, -1, -1},
        {65534, 5, -2, 5},
        {32767, 32768, 32767, -32768},
        {-5, -40, -5, -40},
        {0x12345, 0, 0x2345, 0},
    };
    // The record is global, so a known position goes in first; the first row can then check the
    // previous position too.
    mouse_record_position(1, 2);
    int32_t px = 1, py = 2;
    for (auto &c : cases) {
        SCOPED_TRACE(c.x);
        mouse_record_position(c.x, c.y);
        EXPECT_EQ(mouse.x, c.ex);
        EXPECT_EQ(mouse.y, c.ey);
        EXPECT_EQ(mouse.previous_x, px);
        EXPECT_EQ(mouse.previous_y, py);
        // The previous position is the converted one, so the expected values are carried over and
        // not the raw input.
        px = c.ex;
        py = c.ey;
    }
}

TEST(Mouse, InitKeepsTheLastPositionAndClearsFlags)
{
    mouse_record_position(3, 4);
    // After this second call the previous position is still 3, 4. The init has to bring it up to
    // 300, 400, so that no movement is left between the two.
    mouse_record_position(300, 400);
    mouse.flags = MOUSE_MOVED | MOUSE_LEFT | MOUSE_DOUBLE;
    mouse_init();
    EXPECT_EQ(mouse.flags, 0u);
    EXPECT_EQ(mouse.x, 300);
    EXPECT_EQ(mouse.y, 400);
    EXPECT_EQ(mouse.previous_x, 300);
    EXPECT_EQ(mouse.previous_y, 400);
}

TEST(Mouse, TrailsAreLeftAlone)
{
    // A value other than 0 or 1, so that either call storing a plain on or off state would be
    // noticed.
    mouse_trails = 7;
    mouse_disable_trails();
    EXPECT_EQ(mouse_trails, 7);
    mouse_enable_trails();
    EXPECT_EQ(mouse_trails, 7);
}

// ---- console --------------------------------------------------------------------------

TEST(Console, LinesGoIntoTheRing)
{
    console_cls();
    console_printf("key: %d", 65);
    console_printf("scene_floor released\n");
    // One call can fill several lines, but a final line end does not open another one. The empty
    // text below still takes a line, which makes 1 + 1 + 2 + 1 = 5.
    console_printf("two\nlines\n");
    console_printf("%s", "");
    EXPECT_EQ(console_next_line, 5);
    EXPECT_STREQ(console_text[0], "key: 65");
    EXPECT_STREQ(console_text[1], "scene_floor released");
    EXPECT_STREQ(console_text[2], "two");
    EXPECT_STREQ(console_text[3], "lines");
    EXPECT_STREQ(console_text[4], "");
}

TEST(Console, LongLinesAreCut)
{
    console_cls();
    std::string long_text(500, 'q');
    console_printf("%s", long_text.c_str());
    EXPECT_EQ(std::string(console_text[0]), std::string(60, 'q'));
    // Longer than the format buffer, so the line end and "end" never reach the ring: one line is
    // added, not two.
    std::string huge(5000, 'h');
    console_printf("%s\nend", huge.c_str());
    EXPECT_EQ(std::string(console_text[1]), std::string(60, 'h'));
    EXPECT_EQ(console_next_line, 2);   // the text past the format buffer is dropped
}

TEST(Console, RingWrapsAfterFortyLines)
{
    console_cls();
    for (int i = 0; i < CONSOLE_LINES + 3; i++)
        console_printf("line %d", i);
    EXPECT_EQ(console_next_line, 3);
    EXPECT_STREQ(console_text[0], "line 40");
    EXPECT_STREQ(console_text[2], "line 42");
    EXPECT_STREQ(console_text[3], "line 3");
    EXPECT_STREQ(console_text[39], "line 39");
}

TEST(Console, ClsAndToggle)
{
    console_printf("something");
    console_cls();
    EXPECT_EQ(console_next_line, 0);
    for (int i = 0; i < CONSOLE_LINES; i++)
        EXPECT_STREQ(console_text[i], "");
    // The starting state is read, not assumed, and toggling twice restores it for whatever runs
    // next.
    int state = console_state;
    console_toggle();
    EXPECT_EQ(console_state, state ? 0 : 1);
    console_toggle();
    EXPECT_EQ(console_state, state);
    // These calls run on an empty console, and the check after them shows that none of the three
    // leaves a line in the ring.
    console_start();
    console_draw();
    console_stop();
    EXPECT_EQ(console_next_line, 0);
}

}  // namespace
