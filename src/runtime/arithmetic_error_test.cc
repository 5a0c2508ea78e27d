/*
 * Checks the values and console reports of the checked conversions and divisions, and the overflow
 * flag of the watched operations. Cases that may print run inside a Session, whose run tells
 * whether the code came back or ended the program; the screen, cursor and exit status are compared
 * afterwards. Each such case gets a fresh Session, so that one report cannot show up in the next.
 * The watched operations and held_to_range print nothing and are called directly.
 */
#include "runtime/arithmetic_error.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

#include "support/session.h"

namespace movilex {
namespace {

using movilex::testing::Session;

constexpr double INF = std::numeric_limits<double>::infinity();
// Compares unequal to everything, itself included, so results are tested for it with isnan.
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
// The smallest double that no longer rounds to FLT_MAX in single precision.
constexpr double SINGLE_LIMIT = static_cast<double>(FLT_MAX) + 0x1p103;

// Conversions and quotients that go on: their value, and the overflow report
// where there is one ("" where the screen must stay blank).
TEST(ArithmeticError, ResultsAndOverflowReports) {
  struct Case {
    const char* what;
    // Deferred so that the call happens inside Session::run; float and int16_t results widen to
    // double without changing value.
    std::function<double()> compute;
    double expected;
    std::string_view report;
  };
  // The int16 limits apply after truncation: 32767.9 becomes 32767 and passes, 32768.0 does not. A
  // NaN would fail both range comparisons, so to_int16 tests for it separately and lets its sign
  // bit pick the limit. 1e308 / 0.1 would be 1e309, past the largest double of about 1.8e308, and
  // is held to DBL_MAX.
  const Case cases[] = {
      {"single 1.5", [] { return to_single(1.5); }, 1.5, ""},
      {"single 0.1", [] { return to_single(0.1); }, static_cast<double>(0.1f), ""},
      {"single tiny", [] { return to_single(-1e-50); }, -0.0, ""},
      {"single FLT_MAX", [] { return to_single(FLT_MAX); }, FLT_MAX, ""},
      {"single rounding to FLT_MAX", [] { return to_single(std::nextafter(SINGLE_LIMIT, 0.0)); },
       FLT_MAX, ""},
      {"single NaN", [] { return to_single(NAN_VALUE); }, NAN_VALUE, ""},
      {"single rounding past FLT_MAX", [] { return to_single(SINGLE_LIMIT); }, FLT_MAX,
       "errno=31  *Overflow*"},
      {"single -1e39", [] { return to_single(-1e39); }, -FLT_MAX, "errno=31  *Overflow*"},
      {"single infinity", [] { return to_single(INF); }, FLT_MAX, "errno=31  *Overflow*"},

      {"int16 2.9", [] { return to_int16(2.9); }, 2, ""},
      {"int16 -2.9", [] { return to_int16(-2.9); }, -2, ""},
      {"int16 32767.9", [] { return to_int16(32767.9); }, 32767, ""},
      {"int16 -32768.9", [] { return to_int16(-32768.9); }, -32768, ""},
      {"int16 32768", [] { return to_int16(32768.0); }, 32767, "errno=31  *Overflow*"},
      {"int16 -32769", [] { return to_int16(-32769.0); }, -32768, "errno=31  *Overflow*"},
      {"int16 1e300", [] { return to_int16(1e300); }, 32767, "errno=31  *Overflow*"},
      {"int16 NaN", [] { return to_int16(NAN_VALUE); }, 32767, "errno=31  *Overflow*"},
      {"int16 -NaN", [] { return to_int16(-NAN_VALUE); }, -32768, "errno=31  *Overflow*"},

      {"1 / 4", [] { return checked_divide(1.0, 4.0); }, 0.25, ""},
      {"0 / -2", [] { return checked_divide(0.0, -2.0); }, -0.0, ""},
      {"infinity / 2", [] { return checked_divide(INF, 2.0); }, INF, ""},
      {"NaN / 2", [] { return checked_divide(NAN_VALUE, 2.0); }, NAN_VALUE, ""},
      {"1e308 / 0.1", [] { return checked_divide(1e308, 0.1); }, DBL_MAX, "errno=31  *Overflow*"},
      {"-1e308 / 0.1", [] { return checked_divide(-1e308, 0.1); }, -DBL_MAX,
       "errno=31  *Overflow*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    double value = 0.0;
    ASSERT_TRUE(s.run([&] { value = c.compute(); }));
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(value));
    } else {
      EXPECT_EQ(value, c.expected);
      // -0.0 == 0.0 holds, so only the sign bit tells the -0.0 expected of 0 / -2 from a plain
      // zero.
      EXPECT_EQ(std::signbit(value), std::signbit(c.expected));
    }
    // Padding to 40 columns also shows that nothing follows the report: the overflow text takes 20
    // columns, the other 20 must be blank, and the cursor stands at column 20.
    EXPECT_EQ(s.text_at(0, 0, 40), std::string(c.report) + std::string(40 - c.report.size(), ' '));
    // The overflow report leaves the cursor after its message, on the same row.
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_EQ(s.cursor_col(), static_cast<int>(c.report.size()));
    EXPECT_FALSE(s.terminated_with());
  }
}

TEST(ArithmeticError, ReportsThatEndTheProgram) {
  struct Case {
    const char* what;
    std::function<void()> fault;
    std::string_view report;
  };
  // 0 / -0 is reported as well, since -0.0 equals 0.0 and checked_divide tests the divisor before
  // it looks at anything else.
  const Case cases[] = {
      {"1 / 0", [] { checked_divide(1.0, 0.0); }, "errno=32  *Divide by Zero*"},
      {"0 / -0", [] { checked_divide(0.0, -0.0); }, "errno=32  *Divide by Zero*"},
      {"errno 30", [] { arithmetic_error(ERRNO_FLOATING_POINT); },
       "errno=30  *Error in Floating Point*"},
      {"errno 32", [] { arithmetic_error(ERRNO_DIVIDE_BY_ZERO); }, "errno=32  *Divide by Zero*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    EXPECT_FALSE(s.run(c.fault));
    EXPECT_EQ(s.terminated_with(), 2);
    // One column past the report is read too and must be blank; the line break then puts the
    // cursor at the start of row 1.
    EXPECT_EQ(s.text_at(0, 0, static_cast<int>(c.report.size()) + 1), std::string(c.report) + " ");
    EXPECT_EQ(s.cursor_row(), 1);
    EXPECT_EQ(s.cursor_col(), 0);
  }
}

TEST(ArithmeticError, UnknownNumberIsShownBareAndGoesOn) {
  Session s;
  EXPECT_TRUE(s.run([] { arithmetic_error(7); }));
  EXPECT_EQ(s.text_at(0, 0, 10), "errno=7   ");
  // "errno=7" is seven characters long, and the default case returns before the line break and the
  // termination.
  EXPECT_EQ(s.cursor_col(), 7);
  EXPECT_FALSE(s.terminated_with());
}

// Overflow of the arithmetic: noted for a finite result too large, not for
// arithmetic on an infinity or a number that is not one, nor for a division
// by zero; the value is the operation's own.
TEST(ArithmeticError, OverflowIsNotedFromFiniteOperandsOnly) {
  struct Case {
    const char* what;
    double (*operation)(double, double, bool&);
    double a, b, expected;
    bool overflow;
  };
  // 2^1000 * 2 is 2^1001 and still fits a double, while 1e200 ^ 2 would be 1e400. 1 / 0 and 0 ^ -1
  // also make an infinity from finite operands, which is why watched_quotient and watched_power
  // exclude a zero divisor or base.
  const Case cases[] = {
      {"1e308 * 10", watched_product, 1e308, 10.0, INF, true},
      {"-1e308 * 10", watched_product, -1e308, 10.0, -INF, true},
      {"2^1000 * 2", watched_product, 0x1p1000, 2.0, 0x1p1001, false},
      {"infinity * 2", watched_product, INF, 2.0, INF, false},
      {"DBL_MAX + DBL_MAX", watched_sum, DBL_MAX, DBL_MAX, INF, true},
      {"DBL_MAX + -DBL_MAX", watched_sum, DBL_MAX, -DBL_MAX, 0.0, false},
      {"infinity + 1", watched_sum, INF, 1.0, INF, false},
      {"-DBL_MAX - DBL_MAX", watched_difference, -DBL_MAX, DBL_MAX, -INF, true},
      {"1e308 / 1e-10", watched_quotient, 1e308, 1e-10, INF, true},
      {"1 / 0", watched_quotient, 1.0, 0.0, INF, false},
      {"1e200 ^ 2", watched_power, 1e200, 2.0, INF, true},
      {"-1e200 ^ 3", watched_power, -1e200, 3.0, -INF, true},
      {"2^300 ^ 3", watched_power, 0x1p300, 3.0, 0x1p900, false},
      {"0 ^ -1", watched_power, 0.0, -1.0, INF, false},
      {"infinity ^ 2", watched_power, INF, 2.0, INF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Once noted, an overflow stays noted through later operations.
    for (const bool noted_before : {false, true}) {
      bool overflow = noted_before;
      EXPECT_EQ(c.operation(c.a, c.b, overflow), c.expected);
      EXPECT_EQ(overflow, c.overflow || noted_before);
    }
  }
  // One flag passes through both calls, so an overflow noted by either would still show at the
  // end.
  bool overflow = false;
  EXPECT_TRUE(std::isnan(watched_product(NAN_VALUE, 1e308, overflow)));
  EXPECT_TRUE(std::isnan(watched_sum(INF, -INF, overflow)));
  EXPECT_FALSE(overflow);
}

// Results held to the range of a double.
TEST(ArithmeticError, HeldToRange) {
  // Exact comparison fits here: an infinity becomes DBL_MAX itself with the sign copied on, and
  // other values come back unrounded.
  EXPECT_EQ(held_to_range(INF), DBL_MAX);
  EXPECT_EQ(held_to_range(-INF), -DBL_MAX);
  EXPECT_EQ(held_to_range(-1.5), -1.5);
  EXPECT_TRUE(std::isnan(held_to_range(NAN_VALUE)));
}

}  // namespace
}  // namespace movilex
