#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

namespace movilex {

namespace {

uint32_t ticks_since_midnight(int hour, int minute, int second, int hundredths) {
  double seconds = hour * 3600.0 + minute * 60.0 + second + hundredths / 100.0;
  return uint32_t(seconds * TICKS_PER_SECOND);
}

DateTime local_now() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  auto hundredths = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,     tm.tm_hour,
                  tm.tm_min,         tm.tm_sec,     int(hundredths)};
}

}  // namespace

Clock Clock::real() {
  return Clock{};
}

Clock Clock::real_from(const DateTime& start) {
  Clock c;
  c.set_ = true;
  c.start_ = start;
  c.set_at_ns_ = std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
                     .count();
  return c;
}

Clock Clock::virtual_from(const DateTime& start) {
  Clock c;
  c.virtual_ = true;
  c.start_ = start;
  return c;
}

uint32_t Clock::ticks() const {
  if (virtual_) {
    // Counted on from the start, not read back from the time of day: the
    // time keeps only hundredths, and rounding them would make the counter
    // stand still for a step and then jump by two, which lengthens a tone.
    const uint32_t start =
        ticks_since_midnight(start_.hour, start_.minute, start_.second, start_.hundredths);
    return uint32_t((start + elapsed_ticks_) % TICKS_PER_DAY);
  }
  DateTime t = now();
  return ticks_since_midnight(t.hour, t.minute, t.second, t.hundredths);
}

void Clock::pass_time() {
  if (virtual_) {
    ++elapsed_ticks_;
    return;
  }
  // Asleep until the counter moves on, rather than waking to look: it counts
  // from the time of day in hundredths, so it moves at the first hundredth
  // at or past the next tick's moment.
  const double now = seconds_of_day();
  const int64_t hundredth = int64_t(now * 100.0);
  auto ticks_at = [](int64_t h) {
    return ticks_since_midnight(int(h / 360000), int(h / 6000 % 60), int(h / 100 % 60),
                                int(h % 100));
  };
  const uint32_t next = ticks_at(hundredth) + 1;
  int64_t wake = int64_t(std::ceil(double(next) / TICKS_PER_SECOND * 100.0));
  while (wake > hundredth && ticks_at(wake - 1) >= next) --wake;
  while (ticks_at(wake) < next) ++wake;
  // A little past the hundredth; never long, as the time of day may be set
  // meanwhile, and never so short that a step spins.
  const double wait = double(wake) / 100.0 - now + 0.0002;
  std::this_thread::sleep_for(std::chrono::duration<double>(std::clamp(wait, 0.001, 0.1)));
}

double Clock::seconds_of_day() const {
  using namespace std::chrono;
  if (set_) {
    const int64_t now_ns =
        duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    const double start =
        start_.hour * 3600.0 + start_.minute * 60.0 + start_.second + start_.hundredths / 100.0;
    return std::fmod(start + double(now_ns - set_at_ns_) / 1e9, 86400.0);
  }
  const auto now = system_clock::now();
  const auto whole = floor<seconds>(now);
  const std::time_t t = system_clock::to_time_t(whole);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + duration<double>(now - whole).count();
}

DateTime Clock::now() const {
  if (!virtual_ && !set_) return local_now();
  // The start moment plus the time that has passed, carried through the
  // calendar with the C library so that month and year ends come out right.
  double seconds = double(elapsed_ticks_) / TICKS_PER_SECOND;
  if (set_) {
    const int64_t now_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
    seconds = double(now_ns - set_at_ns_) / 1e9;
  }
  double start_seconds = start_.second + start_.hundredths / 100.0 + seconds;
  std::tm tm{};
  tm.tm_year = start_.year - 1900;
  tm.tm_mon = start_.month - 1;
  tm.tm_mday = start_.day;
  tm.tm_hour = start_.hour;
  tm.tm_min = start_.minute;
  tm.tm_sec = int(start_seconds);
  tm.tm_isdst = 0;
  int hundredths = int((start_seconds - int(start_seconds)) * 100.0);
  timegm(&tm);  // normalises the fields
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                  tm.tm_min,         tm.tm_sec,     hundredths};
}

}  // namespace movilex
