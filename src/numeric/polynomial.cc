#include "numeric/polynomial.h"

#include "runtime/arithmetic_error.h"

namespace movilex {

double evaluate_polynomial(double x, int16_t count, const double* coefficients, bool& overflow) {
  // The constant term is taken as it is, so x = 0 never forms 0 to the 0th.
  double sum = coefficients[1];
  // Each power comes from pow on its own rather than from the one before,
  // so the values agree with the fitted values of the fit's report. A power,
  // product or sum too large for a double is held at the largest one, so
  // the value stays a number (two overflowed terms of opposite sign would
  // otherwise cancel to no number at all); the overflow goes to the caller's
  // report.
  for (int16_t i = 1; i <= count - 1; ++i) {
    const double power = held_to_range(watched_power(x, double(i), overflow));
    const double term = held_to_range(watched_product(power, coefficients[i + 1], overflow));
    sum = held_to_range(watched_sum(term, sum, overflow));
  }
  return sum;
}

}  // namespace movilex
