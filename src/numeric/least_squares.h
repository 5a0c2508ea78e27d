#pragma once
// The arithmetic of the least-squares polynomial fit: the normal equations in
// the matrix storage, their solution and the figure of merit. It prints
// nothing; the fit's report screen is in numeric/fit_report.

#include <cstdint>

namespace movilex {

// The working matrices have 15 columns, which hold the normal equations with
// their right-hand side up to this degree.
constexpr int16_t FIT_MAX_DEGREE = 12;

enum class FitOutcome {
  SOLVED,
  // The working matrices could not be had from DOS.
  NO_MEMORY,
  // A pivot of the elimination came out zero or not finite, or a solution
  // did: the points cannot determine a polynomial of that degree.
  UNDETERMINED,
  // A result of the arithmetic passed the largest double: the normal
  // equations no longer stand for the points, and nothing they give is shown.
  TOO_LARGE,
};

struct FitResult {
  FitOutcome outcome = FitOutcome::NO_MEMORY;
  // The steps of the arithmetic (the powers of X, the normal matrix, its
  // right-hand side, the elimination) in which a result passed the largest
  // double, for the report to tell once each.
  int16_t overflowed_steps = 0;
};

// Fits a polynomial of `degree` to the n points. Only when SOLVED does it
// fill coefficients[1 .. degree + 1]; otherwise they stay as they were. The
// working matrices are given back before it returns, whatever the outcome.
FitResult solve_least_squares(const double* x, const double* y, int16_t n, int16_t degree,
                              double* coefficients);

// R, the multiple correlation coefficient of the fit, as a percentage: 100
// when all Y are equal, 0 when the fit is worse than their mean, or when its
// sums passed the largest double and what is left of them is no number. An
// overflow sets `overflow` for the caller to report.
double fit_percent_true(const double* x, const double* y, int16_t n, int16_t degree,
                        const double* coefficients, bool& overflow);

// The number of different values among x[0 .. n - 1]: a fit of degree d
// needs at least d + 1 of them.
int16_t distinct_x_count(const double* x, int16_t n);

}  // namespace movilex
