#pragma once
// The BIOS time of day: a tick counter driven by the timer at about 18.2 Hz
// (TIMER_INPUT_HZ / 65536 ticks a second), counted from midnight, and the
// date and time that DOS reads from it.
//
// A real clock follows the wall clock. A virtual clock starts at a fixed
// moment and moves on only while the program busy-waits on it, one tick per
// look, so that automated runs take no time and give the same results.

#include <cstdint>

namespace movilex {

struct DateTime {
  int year = 1987, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

class Clock {
 public:
  static Clock real();
  static Clock virtual_from(const DateTime& start);
  // A real clock set to `start` when it is made, as a PC sets its clock at
  // boot: it runs on at the wall clock's pace from there.
  static Clock real_from(const DateTime& start);

  // How a real clock waits for its counter to move: the thread's sleep
  // unless a host gives its own (a browser page's thread must not block,
  // and its C library's sleep spins).
  using Sleep = void (*)(double seconds);
  Clock sleeping_with(Sleep sleep) const {
    Clock c = *this;
    c.sleep_ = sleep;
    return c;
  }

  bool is_virtual() const { return virtual_; }

  // The BIOS tick counter (0040:006C): ticks since midnight.
  uint32_t ticks() const;

  // One step of a busy wait on the counter. A virtual clock advances one
  // tick; a real one sleeps until the counter next moves, so that waiting
  // costs no CPU.
  void pass_time();

  DateTime now() const;

 private:
  // A real clock's time of day in seconds, to the nanosecond it keeps.
  double seconds_of_day() const;

  bool virtual_ = false;
  DateTime start_{};
  uint64_t elapsed_ticks_ = 0;  // virtual only
  bool set_ = false;            // real, from start_
  int64_t set_at_ns_ = 0;       // the steady clock's time when it was set
  Sleep sleep_ = nullptr;       // real, when not the thread's sleep
};

// The timer's input clock, which its channels divide: channel 0 by 65536 for
// the tick, channel 2 by the speaker's divisor for its tone.
constexpr uint32_t TIMER_INPUT_HZ = 1193180;
constexpr double TICKS_PER_SECOND = TIMER_INPUT_HZ / 65536.0;
// The BIOS counter goes back to 0 when it reaches this count, at midnight.
constexpr uint32_t TICKS_PER_DAY = 0x1800B0;

}  // namespace movilex
