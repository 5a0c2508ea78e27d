#include "numeric/polynomial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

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
    EXPECT_DOUBLE_EQ(evaluate_polynomial(c.x, c.count, coefficients.data()), c.expected)
        << "count " << c.count << " at " << c.x;
  }
}

}  // namespace
}  // namespace movilex
