#pragma once
// The least-squares polynomial fit with its report screen.

#include <cstdint>

namespace movilex {

// The working matrices have 15 columns, which hold the normal equations with
// their right-hand side up to this degree.
constexpr int16_t FIT_MAX_DEGREE = 12;

// Fills coefficients[1 .. degree + 1] and shows the report. When the points
// cannot determine a polynomial of that degree (a pivot of the elimination
// comes out zero or not finite), or the working matrices cannot be had, it
// says so on the screen instead and leaves the coefficients as they were.
void fit_polynomial(const double* x, const double* y, int16_t n, int16_t degree,
                    double* coefficients);

// The number of different values among x[0 .. n - 1]: a fit of degree d
// needs at least d + 1 of them.
int16_t distinct_x_count(const double* x, int16_t n);

}  // namespace movilex
