/*
 * Runs tables of texts through text_to_double and text_to_integer and checks the value together
 * with the number of characters taken. Each row goes through both overloads, so the one without a
 * count is held to the result of the one with it. The double table compares exactly, without a
 * tolerance, because correct rounding is part of what is promised.
 */
#include "runtime/text_to_number.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace movilex {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

TEST(TextToNumber, Double) {
  struct Case {
    std::string_view text;
    double expected;
    // Characters taken from the start of the text, skipped blanks included: "  12" takes 4, while
    // "12 " takes 2.
    size_t used;
  };
  const Case cases[] = {
      {"2.5", 2.5, 3},
      {"+5", 5.0, 2},
      {"-0.5", -0.5, 4},
      {"1e-3", 0.001, 4},
      {"2.5e+00", 2.5, 7},
      {"2.500000E0", 2.5, 10},
      {"5.", 5.0, 2},
      {".5", 0.5, 2},
      {"  12", 12.0, 4},
      {"\t7", 7.0, 2},
      // A missing part counts as zero; what does not fit ends the number.
      {"2E", 2.0, 1},
      {"2E+", 2.0, 1},
      {"E5", 0.0, 0},
      {".", 0.0, 0},
      {"-.", 0.0, 0},
      {"-", 0.0, 0},
      {"", 0.0, 0},
      {"   ", 0.0, 0},
      {"1.2.3", 1.2, 3},
      {"1E2E3", 100.0, 3},
      {"12 ", 12.0, 2},
      {"1,5", 1.0, 1},
      {"0x10", 0.0, 1},
      {"inf", 0.0, 0},
      {"nan", 0.0, 0},
      // Correctly rounded: 2^53 + 1 is a tie and goes to even; anything
      // beyond the tie goes up.
      {"9007199254740993", 9007199254740992.0, 16},
      {"9007199254740993.0000000001", 9007199254740994.0, 27},
      {"123456789012345678901234567890e-29", 1.23456789012345678901234567890, 34},
      {"0.1", 0.1, 3},
      // Beyond a double: infinity of the sign; below the least denormal: zero.
      {"1e400", INF, 5},
      {"-1e400", -INF, 6},
      {"1e99999999999999999999", INF, 22},
      {"0.0001e309", 1e305, 10},
      {"1e-400", 0.0, 6},
      {"4e-324", 4.9406564584124654e-324, 6},
      {"0e99999999999999999999", 0.0, 22},
      {"-0", -0.0, 2},
  };
  for (const auto& c : cases) {
    // No row expects 99, so a conversion that failed to set the count would be caught, also where
    // 0 is expected.
    size_t used = 99;
    double value = text_to_double(c.text, used);
    EXPECT_EQ(value, c.expected) << '"' << c.text << '"';
    // -0.0 and 0.0 compare equal, so the comparison above cannot tell "-0" from "0"; the sign bit
    // can.
    EXPECT_EQ(std::signbit(value), std::signbit(c.expected)) << '"' << c.text << '"';
    EXPECT_EQ(used, c.used) << '"' << c.text << '"';
    EXPECT_EQ(text_to_double(c.text), value) << '"' << c.text << '"';
  }
  EXPECT_TRUE(std::signbit(text_to_double("-1e-400")));
}

TEST(TextToNumber, Integer) {
  struct Case {
    std::string_view text;
    long long expected;
    size_t used;
  };
  // Overflow saturates the value but not the count, which covers the whole run of digits: 30
  // digits give LLONG_MAX and 30.
  const Case cases[] = {
      {"70000", 70000, 5},
      {"+5", 5, 2},
      {"-12", -12, 3},
      {"  12", 12, 4},
      {"00012", 12, 5},
      {"2.9", 2, 1},
      {"1E3", 1, 1},
      {"5-", 5, 1},
      {"-", 0, 0},
      {"", 0, 0},
      {".5", 0, 0},
      {"E", 0, 0},
      {"9223372036854775807", LLONG_MAX, 19},
      {"9223372036854775808", LLONG_MAX, 19},
      {"-9223372036854775808", LLONG_MIN, 20},
      {"-9223372036854775809", LLONG_MIN, 20},
      {"123456789012345678901234567890", LLONG_MAX, 30},
      {"-123456789012345678901234567890", LLONG_MIN, 31},
  };
  for (const auto& c : cases) {
    size_t used = 99;
    EXPECT_EQ(text_to_integer(c.text, used), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(used, c.used) << '"' << c.text << '"';
    EXPECT_EQ(text_to_integer(c.text), c.expected) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace movilex
