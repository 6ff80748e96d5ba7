// The millisecond clock frame_timer: nanoseconds of the monotonic clock counted from
// timer_init, with a whole-millisecond clock as the fallback when no fine counter exists.
// The clock sources sit behind function pointers so tests can replace them.
#include "support/timer.h"
#include <ctime>

timer_record frame_timer;

static const int64_t TIMER_NANOSECONDS = 1000000000;

// 0 and the counter's ticks per second when a fine monotonic counter exists, else 1.
static int timer_monotonic_frequency(int64_t *ticks_per_second)
{
    struct timespec resolution;
    if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0)
        return 1;
    *ticks_per_second = TIMER_NANOSECONDS;
    return 0;
}

static int64_t timer_monotonic_ticks()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * TIMER_NANOSECONDS + now.tv_nsec;
}

// The fallback: a millisecond clock that wraps in 32 bits.
static uint32_t timer_monotonic_ms()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint32_t)((uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u);
}

// The clock sources in use. Not in the header: only tests swap them.
int (*timer_counter_frequency)(int64_t *ticks_per_second) = timer_monotonic_frequency;
int64_t (*timer_counter_read)() = timer_monotonic_ticks;
uint32_t (*timer_ms_clock)() = timer_monotonic_ms;

void timer_init(timer_record *t)
{
    t->ticks_per_second = 0;
    int64_t frequency = 0;
    if (timer_counter_frequency(&frequency) == 0 && frequency > 0) {
        t->ticks_per_second = frequency;
        t->counter_start = timer_counter_read();
        t->uses_counter = 1;
        t->seconds_per_tick = (float)(1.0 / (double)frequency);
        t->clock_start = 0;
        return;
    }
    t->uses_counter = 0;
    t->counter_start = 0;
    t->clock_start = timer_ms_clock();
    t->seconds_per_tick = 0.001f;
    t->ticks_per_second = 1000;
}

// Milliseconds since timer_init. The ticks are turned into milliseconds in integer
// arithmetic: a single-precision seconds-per-tick factor would lose whole milliseconds
// after a few hours of nanosecond ticks. Only the low 32 bits are returned.
uint32_t timer_get_time_ms(timer_record *t)
{
    int64_t ticks;
    if (t->uses_counter == 1)
        ticks = timer_counter_read() - t->counter_start;
    else
        ticks = (uint32_t)(timer_ms_clock() - t->clock_start);
    int64_t per_second = t->ticks_per_second > 0 ? t->ticks_per_second : 1000;
    if (ticks < 0)
        ticks = 0;   // a counter never runs backwards; a bad start value reads as 0
    int64_t ms = ticks / per_second * 1000 + ticks % per_second * 1000 / per_second;
    return (uint32_t)(uint64_t)ms;
}
