#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace dov::clock {
namespace {

// With DOV_TICK_MS=0 time stands still: waits return at once, and the
// count moves by what is waited and by one for each look, so a loop
// waiting for the next tick still ends.
TEST(Clock, StillClockMovesOnlyByWaitsAndLooks) {
  ::setenv("DOV_TICK_MS", "0", 1);
  ASSERT_EQ(tick_ms(), 0.0);
  const std::uint32_t start = ticks();
  wait_ticks(54);
  const std::uint32_t after = ticks();
  EXPECT_EQ(after, start + 1 + 54);
  std::uint32_t now = ticks();
  for (int guard = 0; now <= after + 3 && guard < 10; ++guard) now = ticks();
  EXPECT_GT(now, after + 3);
  EXPECT_GE(time_of_day(), 0);
  EXPECT_LT(time_of_day(), 24 * 3600);
}

}  // namespace
}  // namespace dov::clock
