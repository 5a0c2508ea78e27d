#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>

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

// The date and time run on through the calendar from any start: month and
// year ends, leap days of the four-, hundred- and four-hundred-year rules,
// and long runs. glibc's gmtime, which needs no normalising, is the
// reference.
TEST(VirtualClock, CarriesTheTimeThroughTheCalendar) {
  struct Case {
    DateTime start;
    uint64_t ticks;
  };
  const Case cases[] = {
      {{1987, 1, 31, 23, 59, 59, 50}, 20},   {{1988, 2, 28, 23, 59, 0, 0}, 2000},
      {{1900, 2, 28, 12, 0, 0, 0}, 1000000}, {{2000, 2, 28, 12, 0, 0, 0}, 1000000},
      {{1999, 12, 31, 23, 0, 0, 0}, 70000},  {{1987, 6, 15, 8, 30, 0, 0}, 50000000},
      {{2099, 12, 31, 23, 59, 59, 99}, 1},
  };
  for (const Case& c : cases) {
    Clock clock = Clock::virtual_from(c.start);
    for (uint64_t i = 0; i < c.ticks; ++i) clock.pass_time();
    const DateTime got = clock.now();

    std::tm start{};
    start.tm_year = c.start.year - 1900;
    start.tm_mon = c.start.month - 1;
    start.tm_mday = c.start.day;
    start.tm_hour = c.start.hour;
    start.tm_min = c.start.minute;
    const double seconds =
        c.start.second + c.start.hundredths / 100.0 + double(c.ticks) / TICKS_PER_SECOND;
    const std::time_t t = timegm(&start) + std::time_t(seconds);
    std::tm want{};
    gmtime_r(&t, &want);
    const int want_hundredths = int((seconds - double(int64_t(seconds))) * 100.0);
    EXPECT_EQ(got.year, want.tm_year + 1900) << c.start.year << " + " << c.ticks;
    EXPECT_EQ(got.month, want.tm_mon + 1) << c.start.year << " + " << c.ticks;
    EXPECT_EQ(got.day, want.tm_mday) << c.start.year << " + " << c.ticks;
    EXPECT_EQ(got.hour, want.tm_hour) << c.start.year << " + " << c.ticks;
    EXPECT_EQ(got.minute, want.tm_min) << c.start.year << " + " << c.ticks;
    EXPECT_EQ(got.second, want.tm_sec) << c.start.year << " + " << c.ticks;
    EXPECT_EQ(got.hundredths, want_hundredths) << c.start.year << " + " << c.ticks;
  }
}

// A host that gives its own sleep gets every wait of a real clock, and the
// thread does not sleep.
double slept_seconds = 0;
int sleeps = 0;
void counting_sleep(double seconds) {
  slept_seconds += seconds;
  ++sleeps;
}

TEST(RealClock, WaitsThroughTheSleepItIsGiven) {
  Clock clock = Clock::real().sleeping_with(counting_sleep);
  for (int step = 0; step < 3; ++step) clock.pass_time();
  EXPECT_EQ(sleeps, 3);
  EXPECT_GT(slept_seconds, 0.0);
  EXPECT_LE(slept_seconds, 0.3);
}

}  // namespace
}  // namespace movilex
