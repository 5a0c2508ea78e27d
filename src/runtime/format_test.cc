#include "runtime/format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <limits>

namespace movilex {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();

struct OneValueCase {
  std::string_view format;
  FormatArg value;
  std::string_view expected;
};

TEST(Format, NumberForms) {
  const OneValueCase cases[] = {
      // Whole numbers, right-aligned in their width.
      {"%d", 5, "5"},
      {"%d", -42, "-42"},
      {"%2d", 5, " 5"},
      {"%2d", 123, "123"},
      {"%3d", 37, " 37"},
      {"%3d", -5, " -5"},
      {"%d", LLONG_MIN, "-9223372036854775808"},
      {"%d", int16_t{-32768}, "-32768"},
      {"%-4d|", 7, "7   |"},
      {"%d", 2.9, "2"},  // a real given to %d goes toward zero
      {"%d", -2.9, "-2"},
      {"%d", NAN_VALUE, "0"},
      {"%d", 1e30, "9223372036854775807"},

      // Fixed form: a single 0 below 1, six decimals by default.
      {"%lf", 1.0, "1.000000"},
      {"%lf", 0.0, "0.000000"},
      {"%lf", 0.5, "0.500000"},
      {"%lf", -3.25, "-3.250000"},
      {"%lf", 100.0, "100.000000"},
      {"%f", 2.0, "2.000000"},
      {"%lf", 0.1f, "0.100000"},
      // Zero of either sign is printed as zero; a negative value that rounds
      // to zero keeps its minus sign.
      {"%lf", -0.0, "0.000000"},
      {"%6.2lf", -0.0, "  0.00"},
      {"%lf", -0.0000001, "-0.000000"},
      // Rounding at the last digit follows the exact binary value: 5E-7 is
      // stored a little below, 1.5E-6 a little above, 2.675 below.
      {"%lf", 0.0000005, "0.000000"},
      {"%lf", 0.0000015, "0.000002"},
      {"%6.2lf", 2.675, "  2.67"},
      {"%6.2lf", 1.005, "  1.00"},
      // Exact halves go to the even digit.
      {"%6.2lf", 0.125, "  0.12"},
      {"%6.2lf", 0.375, "  0.38"},
      // Carries into a new integer digit.
      {"%lf", 9.9999996, "10.000000"},
      {"%lf", 999999.9999996, "1000000.000000"},
      {"%6.2lf", 99.999, "100.00"},
      {"%6.2lf", 100.0, "100.00"},
      {"%6.2lf", 0.0, "  0.00"},
      // From magnitude 10^12, judged before rounding, the exponent form.
      {"%lf", 999999999999.5, "999999999999.500000"},
      {"%.2lf", 999999999999.9999, "1000000000000.00"},
      {"%lf", 1e12, "1.000000E12"},
      {"%lf", -1.5e12, "-1.500000E12"},
      {"%lf", 1e300, "1.000000E300"},
      {"%13.7lf", 1e12, " 1.0000000E12"},
      // Widths: the sign counts, a longer text is printed whole.
      {"%13.7lf", 2.5, "    2.5000000"},
      {"%13.7lf", -2.5, "   -2.5000000"},
      {"%13.7lf", -64000.0, "-64000.0000000"},
      {"%11.6lf", 3.0, "   3.000000"},
      {"%11.6lf", -12345.0, "-12345.000000"},
      {"%+10.6lf", 0.25, " +0.250000"},
      {"%+10.6lf", -1.0, " -1.000000"},
      {"%+10.6lf", 0.0, " +0.000000"},
      {"%+10.6lf", -0.0, " +0.000000"},
      {"%+10.6lf", -0.0000001, " -0.000000"},
      {"%-9.2lf|", 1.5, "1.50     |"},

      // Exponent form: capital E, no plus sign, no leading zeros.
      {"%e", 2.5, "2.500000E0"},
      {"%e", -0.0125, "-1.250000E-2"},
      {"%e", 0.5, "5.000000E-1"},
      {"%e", -64000.0, "-6.400000E4"},
      {"%e", 12345.0, "1.234500E4"},
      {"%e", 1e-300, "1.000000E-300"},
      {"%e", 5e-324, "4.940656E-324"},
      {"%e", DBL_MAX, "1.797693E308"},
      {"%e", 0.0, "0.000000E0"},
      {"%e", -0.0, "0.000000E0"},
      {"%5.3e", -0.0, "0.000E0"},
      {"%E", 2.5, "2.500000E0"},
      // The carry moves the exponent.
      {"%e", 9.9999996, "1.000000E1"},
      {"%e", 0.99999996, "1.000000E0"},
      {"%e", 9.9999996e-5, "1.000000E-4"},
      {"%+5.3e", 99995.0, "+1.000E5"},
      {"%5.3e", 1.0625, "1.062E0"},  // an exact half, to even
      {"%+e", 12345.0, "+1.234500E4"},
      {"%+e", 0.0, "+0.000000E0"},
      {"%+e", -0.0, "+0.000000E0"},
      {"%+5.3e", -0.0, "+0.000E0"},
      {"%+10.8e", -0.0, "+0.00000000E0"},
      {"%+e", -0.5, "-5.000000E-1"},
      {"%7.5e", 1.5, "1.50000E0"},
      {"%7.5e", -0.0125, "-1.25000E-2"},
      {"%+10.8e", 1.0, "+1.00000000E0"},
      {"%+10.8e", 2.0, "+2.00000000E0"},
      {"%+10.8e", -1.0 / 3.0, "-3.33333333E-1"},
      {"%5.3e", 0.5, "5.000E-1"},
      {"%5.3e", 99999.99999999997, "1.000E5"},
      {"%+5.3e", -266.5, "-2.665E2"},
      {"%+6.3e", 3.0, "+3.000E0"},
      {"%+7.4e", 3.0, "+3.0000E0"},
      {"%+7.4e", -1e-10, "-1.0000E-10"},
      {"%12e", 1.0, "  1.000000E0"},

      // Infinities and NaNs, which the program never means to print.
      {"%lf", INF, "INF"},
      {"%e", -INF, "-INF"},
      {"%+e", INF, "+INF"},
      {"%lf", NAN_VALUE, "NAN"},
      {"%+e", -NAN_VALUE, "NAN"},
      {"%13.7lf", NAN_VALUE, "          NAN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_args(c.format, {c.value}), c.expected) << "format " << c.format;
  }
}

TEST(Format, WholeLines) {
  struct Case {
    std::string_view format;
    std::initializer_list<FormatArg> args;
    std::string_view expected;
  };
  const Case cases[] = {
      {"%d \n", {3}, "3 \n"},
      {"%lf %e\n", {1.0, 2.5}, "1.000000 2.500000E0\n"},
      {"%lf %e\n", {-3.25, -0.0125}, "-3.250000 -1.250000E-2\n"},
      {"%lf %e\n", {100, 12345}, "100.000000 1.234500E4\n"},
      {"\t      %2d     X = %+10.6lf        Y = %+10.6lf  \n",
       {3, 0.25, -1.5},
       "\t       3     X =  +0.250000        Y =  -1.500000  \n"},
      {"Y =  %7.5e ", {-0.0125}, "Y =  -1.25000E-2 "},
      {"no conversions", {}, "no conversions"},
      {"100%% sure", {}, "100% sure"},
      {"%s=%d", {"X", 3}, "X=3"},
      {"[%4s|%-4s|%.2s]", {"ab", "cd", "efg"}, "[  ab|cd  |ef]"},
      {"%c%c", {'o', 107}, "ok"},
      // Faults in a call are shown as written and take no argument.
      {"%d %d", {1}, "1 %d"},
      {"%d", {"text"}, "%d"},
      {"%s %s", {2.5, "a"}, "%s a"},
      {"%g %d", {5}, "%g 5"},
      {"50%", {}, "50%"},
      {"%5.2", {1.0}, "%5.2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_args(c.format, c.args), c.expected) << "format " << c.format;
  }
  EXPECT_EQ(format("%s", static_cast<const char*>(nullptr)), "(null)");
}

TEST(Format, BareForms) {
  EXPECT_EQ(format_fixed(2.5, 7), "2.5000000");
  EXPECT_EQ(format_fixed(-1e12, 2), "-1.00E12");
  EXPECT_EQ(format_fixed(0.5, 0), "0");  // no point without decimals, as in C
  EXPECT_EQ(format_fixed(1.0, -1), "1.000000");
  EXPECT_EQ(format_exponent(-0.0125, 3), "-1.250E-2");
  EXPECT_EQ(format_exponent(0.0, 6), "0.000000E0");
  EXPECT_EQ(format_exponent(-0.0, 6), "0.000000E0");
}

}  // namespace
}  // namespace movilex
