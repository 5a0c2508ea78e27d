#pragma once
// Piecewise cubic interpolation by parabolic blending, and the straight-line
// read-off of one Y from the table it makes.

#include <cstdint>

namespace movilex {

// Writes (n - 1) * k + 1 points to x_out and y_out: k evenly spaced points
// in each interval between neighbouring data points, then the last data
// point exactly. The X values must increase (see x_strictly_increases); one
// point gives a table of that point, none gives nothing.
void interpolate_cubic(const double* x, const double* y, int16_t n, int16_t k, double* x_out,
                       double* y_out);

// The Y at x by straight-line interpolation between the two table points
// that enclose it (the later interval where two share a point). An x that no
// interval holds, as one just below a table start rounded up to single
// precision, is taken along the nearer end interval.
double interpolate_at(double x, const double* x_table, const double* y_table, int16_t count);

double power_by_products(double base, double exponent);

// True when every x[i + 1] lies above x[i] by a width that is still above 0
// when stored to single precision, as the interpolation stores it.
bool x_strictly_increases(const double* x, int16_t n);

}  // namespace movilex
