#include "platform/clock.h"

#include <gtest/gtest.h>

namespace movilex {
namespace {

// A tone waits on the counter tick by tick, so a virtual clock must move it
// on by exactly one at each step, whatever the moment it started from, and
// through midnight.
TEST(VirtualClock, EachStepAdvancesTheCounterByOneTick) {
  const DateTime starts[] = {
      {1987, 3, 5, 12, 0, 0, 0},
      {1987, 3, 5, 9, 0, 29, 0},
      {1987, 3, 5, 23, 59, 58, 0},
  };
  for (const DateTime& start : starts) {
    Clock clock = Clock::virtual_from(start);
    uint32_t previous = clock.ticks();
    for (int step = 1; step <= 200; ++step) {
      clock.pass_time();
      const uint32_t now = clock.ticks();
      EXPECT_EQ(now, (previous + 1) % TICKS_PER_DAY) << start.hour << ":" << start.second;
      previous = now;
    }
  }
}

// Set at the start, a real clock shows that date and runs on in real time:
// through the day's end, a day and the counter wrap.
TEST(RealClockFromAStart, ShowsTheStartAndRunsOn) {
  Clock clock = Clock::real_from({1987, 12, 31, 23, 59, 59, 90});
  EXPECT_FALSE(clock.is_virtual());
  const DateTime first = clock.now();
  EXPECT_EQ(first.year, 1987);
  EXPECT_EQ(first.second, 59);
  while (clock.now().year == 1987) clock.pass_time();
  const DateTime later = clock.now();
  EXPECT_EQ(later.year, 1988);
  EXPECT_EQ(later.month, 1);
  EXPECT_EQ(later.day, 1);
  EXPECT_EQ(later.second, 0);
  EXPECT_LT(clock.ticks(), 10u);
}

// A real clock's step sleeps until the counter has moved on, so that a tone
// wakes once a tick; the counter moves by one then (two only should the
// machine be too busy to wake in time).
TEST(RealClock, EachStepSleepsUntilTheCounterMovesOn) {
  for (Clock clock : {Clock::real(), Clock::real_from({1987, 3, 5, 9, 7, 9, 37})}) {
    for (int step = 0; step < 3; ++step) {
      const uint32_t before = clock.ticks();
      clock.pass_time();
      const uint32_t after = clock.ticks();
      if (after < before) continue;  // midnight
      EXPECT_GE(after, before + 1);
      EXPECT_LE(after, before + 2);
    }
  }
}

}  // namespace
}  // namespace movilex
