#pragma once
// The least-squares polynomial fit with its report screen: the one place
// where the numerical methods print.

#include <cstdint>

namespace movilex {

// Fills coefficients[1 .. degree + 1] and shows the report. When the points
// cannot determine a polynomial of that degree (a pivot of the elimination
// comes out zero or not finite), when they are too large for its arithmetic
// (a result passed the largest double), or when the working matrices cannot
// be had, it says so on the screen instead and leaves the coefficients as
// they were. Each step whose results overflowed, the figure of merit's
// included, is reported once with errno 31 on the report.
void fit_polynomial(const double* x, const double* y, int16_t n, int16_t degree,
                    double* coefficients);

}  // namespace movilex
