#pragma once
// A polynomial held as its coefficients from element 1: element 1 is the
// constant term, element k + 1 the coefficient of x^k; element 0 is unused.

#include <cstdint>

namespace movilex {

// count = degree + 1; reads elements 1 to count only. The value is always a
// number: a result beyond the largest double is held at it, and `overflow`
// is set for the caller to report (it is never cleared here, so that a table
// of values can report once).
double evaluate_polynomial(double x, int16_t count, const double* coefficients, bool& overflow);

}  // namespace movilex
