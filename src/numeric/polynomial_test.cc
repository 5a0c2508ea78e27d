#include "numeric/polynomial.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "runtime/arithmetic_error.h"

namespace movilex {
namespace {

TEST(EvaluatePolynomial, SumsTheTermsFromTheConstantUp) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> coefficients;  // from element 1
    int16_t count;
    double x, expected;
  };
  const Case cases[] = {
      {{7.5, 3.0, -2.0}, 3, 0.0, 7.5},         // x = 0: the constant exactly
      {{-3.25}, 1, 123.0, -3.25},              // count 1
      {{1.0, 0.0, 1.0}, 3, -2.0, 5.0},         // x^2 + 1
      {{0.0, 1.0, 0.0, 1.0}, 4, -2.0, -10.0},  // x^3 + x: odd powers keep the sign
      {{2.0, 3.0, nan, nan}, 2, 10.0, 32.0},   // nothing beyond count is read
      {{1.0, -1.0, 0.5}, 3, 4.0, 5.0},
  };
  for (const Case& c : cases) {
    std::vector<double> coefficients{nan};  // element 0 is never read either
    coefficients.insert(coefficients.end(), c.coefficients.begin(), c.coefficients.end());
    bool overflow = false;
    EXPECT_DOUBLE_EQ(evaluate_polynomial(c.x, c.count, coefficients.data(), overflow), c.expected)
        << "count " << c.count << " at " << c.x;
    EXPECT_FALSE(overflow);
  }
}

// Terms too large for a double are held at the largest one, so the value
// stays a number, and the overflow is noted for the caller.
TEST(EvaluatePolynomial, OverflowGivesTheLargestDoubleAndIsNoted) {
  struct Case {
    std::vector<double> coefficients;
    double x, expected;
    bool overflow;
  };
  const Case cases[] = {
      {{0.0, 0.0, 1.0}, 1e200, DBL_MAX, true},    // the power
      {{0.0, 1e300}, -1e10, -DBL_MAX, true},      // the product
      {{DBL_MAX, DBL_MAX}, 1.0, DBL_MAX, true},   // the sum
      {{0.0, 1.0, -1.0}, 1e200, -DBL_MAX, true},  // 1E200 is lost beside it
      {{0.0, 0.0, 1.0, -1.0}, 1e200, 0.0, true},  // cancelled, not NaN
      {{2.0, 1e-300}, 1e200, 2.0, false},         // a large power, a small product
      {{0.0, 1.0}, INFINITY, DBL_MAX, false},     // an infinite X overflows nothing
  };
  for (const Case& c : cases) {
    std::vector<double> coefficients{0.0};
    coefficients.insert(coefficients.end(), c.coefficients.begin(), c.coefficients.end());
    // Set already, the flag stays set: a table reports once for all its values.
    for (const bool noted_before : {false, true}) {
      bool overflow = noted_before;
      EXPECT_EQ(
          evaluate_polynomial(c.x, int16_t(c.coefficients.size()), coefficients.data(), overflow),
          c.expected)
          << c.coefficients.size() << " coefficients at " << c.x;
      EXPECT_EQ(overflow, c.overflow || noted_before) << c.coefficients.size() << " at " << c.x;
    }
  }
}

}  // namespace
}  // namespace movilex
