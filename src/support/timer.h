// The millisecond clock of the main loop and timed transitions, measured from timer_init
// on the monotonic clock. Values wrap after about 49.7 days; compare them unsigned.
#pragma once
#include <cstdint>

struct timer_record {
    int64_t ticks_per_second;
    float seconds_per_tick;
    uint32_t clock_start;
    int32_t uses_counter;
    int64_t counter_start;
};

extern timer_record frame_timer;

void timer_init(timer_record *t);
uint32_t timer_get_time_ms(timer_record *t);
