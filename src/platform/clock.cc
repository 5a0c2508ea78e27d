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

int64_t floor_divide(int64_t a, int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// Days since 1 January 1970 of a date of the proleptic Gregorian calendar,
// and back, counted in eras of 400 years (146097 days) that begin on 1 March,
// so that a leap day falls at the end of its year.
int64_t days_from_civil(int64_t year, int month, int day) {
  year -= month <= 2;
  const int64_t era = floor_divide(year, 400);
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

DateTime civil_from_days(int64_t days) {
  days += 719468;
  const int64_t era = floor_divide(days, 146097);
  const int64_t day_of_era = days - era * 146097;
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t shifted_month = (5 * day_of_year + 2) / 153;
  DateTime d;
  d.day = int(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  d.month = int(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  d.year = int(year_of_era + era * 400 + (d.month <= 2));
  return d;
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
  const double seconds = std::clamp(wait, 0.001, 0.1);
  if (sleep_ != nullptr) {
    sleep_(seconds);
  } else {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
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
  const double start_seconds = start_.second + start_.hundredths / 100.0 + seconds;
  const int64_t whole = int64_t(start_seconds);
  const int hundredths = int((start_seconds - double(whole)) * 100.0);
  // The calendar is carried by hand: some C libraries' timegm leaves fields
  // beyond their range as they are.
  const int64_t day_seconds = start_.hour * 3600 + start_.minute * 60 + whole;
  const int64_t days =
      days_from_civil(start_.year, start_.month, start_.day) + floor_divide(day_seconds, 86400);
  const int64_t second_of_day = day_seconds - floor_divide(day_seconds, 86400) * 86400;
  DateTime out = civil_from_days(days);
  out.hour = int(second_of_day / 3600);
  out.minute = int(second_of_day / 60 % 60);
  out.second = int(second_of_day % 60);
  out.hundredths = hundredths;
  return out;
}

}  // namespace movilex
