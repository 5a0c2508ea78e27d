#pragma once
// Piecewise cubic interpolation by parabolic blending, and the straight-line
// read-off of one Y from the table it makes.

#include <cstdint>

namespace movilex {

// Writes (n - 1) * k + 1 points to x_out and y_out.
void interpolate_cubic(const double* x, const double* y, int16_t n, int16_t k, double* x_out,
                       double* y_out);
double interpolate_at(double x, const double* x_table, const double* y_table, int16_t count);
double power_by_products(double base, double exponent);

}  // namespace movilex
