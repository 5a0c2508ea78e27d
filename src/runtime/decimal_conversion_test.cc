#include "runtime/decimal_conversion.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace movilex {
namespace {

// Both paths write the same digits: ties to even, the carry into a new
// digit, subnormals, the largest double, long precisions.
TEST(DecimalConversion, BothPathsWriteTheSameDigits) {
  const double values[] = {0.0,     0.5,     1.5,          2.5,     0.125, 9.9999995,
                           1e-5,    123.456, 999999.99999, 1e11,    1e22,  DBL_MAX,
                           DBL_MIN, 5e-324,  0.1,          1.0 / 3, 2.675, 99999.999999};
  for (double v : values) {
    for (int precision : {0, 1, 2, 5, 6, 17, 40}) {
      EXPECT_EQ(decimal_exponent_form(v, precision), c_library::decimal_exponent_form(v, precision))
          << v << " " << precision;
      if (v < 1e23) {
        EXPECT_EQ(decimal_fixed_form(v, precision), c_library::decimal_fixed_form(v, precision))
            << v << " " << precision;
      }
    }
  }
  EXPECT_EQ(decimal_exponent_form(1.5, 5), "1.50000e+00");
  EXPECT_EQ(decimal_fixed_form(2.5, 0), "2");
}

// Both paths read the same value, and agree on what lies beyond a double.
TEST(DecimalConversion, BothPathsReadTheSameValue) {
  struct Case {
    const char* text;
    bool in_range;
  };
  const Case cases[] = {
      {"0", true},
      {"1.5", true},
      {"0.1", true},
      {".5", true},
      {"5.", true},
      {"1e308", true},
      {"1.7976931348623158e308", true},
      {"1.7976931348623159e308", false},
      {"1e309", false},
      {"4.9e-324", true},
      {"2.4703282292062328e-324", true},
      {"1e-400", false},
      {"0e999", true},
      {"123456789012345678901234567890", true},
      {"2.2250738585072011e-308", true},
      {"0.000000000000000000000000000001E+30", true},
  };
  for (const Case& c : cases) {
    double fast = -1.0, library = -1.0;
    EXPECT_EQ(decimal_value(c.text, fast), c.in_range) << c.text;
    EXPECT_EQ(c_library::decimal_value(c.text, library), c.in_range) << c.text;
    EXPECT_EQ(std::memcmp(&fast, &library, sizeof fast), 0) << c.text;
  }
}

}  // namespace
}  // namespace movilex
