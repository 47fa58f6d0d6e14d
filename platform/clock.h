// The PC clock: 18.2 ticks a second (DOV_TICK_MS overrides the length).
#pragma once

#include <cstdint>

namespace dov::clock {

// Milliseconds of one tick: 1000/18.2, or DOV_TICK_MS.
double tick_ms();
// Ticks since the program started.
std::uint32_t ticks();
// Flushes the screen and waits n ticks (at once when a tick is 0 ms or
// when nothing is drawn anywhere: no terminal and no DOV_VIDEO).
void wait_ticks(unsigned n);
// Seconds since local midnight.
long time_of_day();

// Today's local date.
struct date {
  int year = 1980, month = 1, day = 1;
};
date today();

// The local date and time now, and the seconds since 1970 (UTC).
struct date_time {
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  std::int64_t epoch_seconds = 0;
};
date_time now();

}  // namespace dov::clock
