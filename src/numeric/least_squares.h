#pragma once
// The least-squares polynomial fit with its report screen.

#include <cstdint>

namespace movilex {

// Fills coefficients[1 .. degree + 1] and shows the report.
void fit_polynomial(const double* x, const double* y, int16_t n, int16_t degree,
                    double* coefficients);

}  // namespace movilex
