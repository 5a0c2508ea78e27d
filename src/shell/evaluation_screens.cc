#include "shell/evaluation_screens.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/input_fields.h"
#include "numeric/cubic_interpolation.h"
#include "numeric/polynomial.h"
#include "runtime/arithmetic_error.h"
#include "runtime/format.h"
#include "shell/console.h"
#include "shell/screens.h"

namespace movilex {

namespace {

constexpr double SMALLEST_STEP = std::numeric_limits<double>::denorm_min();
// A relative margin well above the rounding of a few hundred additions.
constexpr double ROUNDING_MARGIN = 0x1p-40;

// The smallest increment accepted for the table of the user's polynomial:
// the X values are formed by repeated addition while they do not pass `last`,
// and no increment at or above this limit gives more than the 512 points
// Array #1 holds (nor one that the additions lose, which would never end).
// Over an empty range any increment, 0 included, tabulates nothing.
double user_polynomial_step_limit(double first, double last) {
  if (first > last) return 0.0;
  const double largest = std::max(std::fabs(first), std::fabs(last));
  const double limit =
      (last - first) / ARRAY_CAPACITY * (1.0 + ROUNDING_MARGIN) + largest * ROUNDING_MARGIN;
  return std::max(limit, SMALLEST_STEP);
}

// How many increments lie between two X values. Where their distance is
// beyond a double (X values of opposite sign near the largest double) the
// halves are taken instead.
double steps_between(double first, double last, double step) {
  const double distance = std::fabs(last - first);
  if (std::isfinite(distance)) return distance / step;
  return std::fabs(last / 2 - first / 2) / step * 2;
}

// The smallest increment accepted by Expand: its count, the steps plus 1.5
// cut to a whole number, stays within Array #2's 512 places, and the
// increment is never 0.
double expand_step_limit(double first, double last) {
  const double limit = steps_between(first, last, ARRAY_CAPACITY - 0.5) * (1.0 + ROUNDING_MARGIN);
  return limit >= SMALLEST_STEP ? limit : SMALLEST_STEP;  // also where an X is not a number
}

void print_table_row(int16_t i, double x, double y) {
  print("\t      %2d     X = %+10.6lf        Y = %+10.6lf  \n", i, x, y);
}

// The polynomial at one X of a table, noting in `overflowed` whether its
// arithmetic passed the largest double. The table reports that once, below
// its last row, so that no row is pushed out of its columns.
double tabulated_value(const Workspace& w, double x, bool& overflowed) {
  return evaluate_polynomial(x, w.coefficient_count, w.coefficients.data(), overflowed);
}

}  // namespace

void enter_user_polynomial(Workspace& w) {
  show_screen_header("Input Data Routine");
  set_cursor(7, 0);
  print("\n");
  int16_t order = input_integer("              Enter the order of the Polynomial ", 0, 1, 30);
  w.coefficient_count = int16_t(order + 1);

  for (int16_t k = 1; k <= w.coefficient_count; ++k) {
    set_cursor(7, 0);
    clear_to_eos();
    set_cursor(7, 0);
    print("\n");
    if (k == 1) {
      print("\t\tFor the Constant  ! \n");
    } else {
      print("\t\tFor X ^ %d power  ! \n", k - 1);
    }
    w.coefficients[size_t(k)] = input_real("                Enter the coefficient  ...: ", 0,
                                           -10000000000.0, 10000000000.0);
    set_cursor(7, 0);
    clear_to_eos();
  }

  w.x_first =
      input_real("                Enter a minimum X ...............: ", 0, -60000000.0, 60000000.0);
  w.x_last =
      input_real("                Enter a maximum X ...............: ", 0, -60000000.0, 60000000.0);
  w.x_step = input_real("                Enter the increment between points ", 0,
                        user_polynomial_step_limit(w.x_first, w.x_last), 10000000000.0);

  print("\n ");
  PointArray& a1 = w.array1;
  int16_t i = 0;
  w.x_current = w.x_first;
  // The prompts' limits keep every value of this table within a double.
  bool overflowed = false;
  while (w.x_current <= w.x_last && i < ARRAY_CAPACITY) {
    a1.y[size_t(i)] =
        evaluate_polynomial(w.x_current, w.coefficient_count, w.coefficients.data(), overflowed);
    a1.x[size_t(i)] = w.x_current;
    print_table_row(i, a1.x[size_t(i)], a1.y[size_t(i)]);
    w.x_current = w.x_current + w.x_step;
    ++i;
  }
  a1.count = i;
  print("\n\n");
}

void expand_fit(Workspace& w) {
  PointArray& a1 = w.array1;
  PointArray& a2 = w.array2;
  for (size_t i = 0; i <= 255; ++i) {
    a2.x[i] = 0.0;
    a2.y[i] = 0.0;
  }
  show_screen_header("Evaluation Routine");
  print("\n");
  const size_t last = size_t(std::max<int16_t>(a1.count - 1, 0));
  print("\tThe first X = %11.6lf   the last X = %11.6lf \n\n", a1.x[0], a1.x[last]);

  // The increment may lie up to the last X; where that leaves no increment
  // to accept, up to the distance from the first X to the last (1 where
  // they are equal).
  const double low = expand_step_limit(a1.x[0], a1.x[last]);
  double high = a1.x[last];
  if (!(high >= low)) {
    const double distance = steps_between(a1.x[0], a1.x[last], 1.0);
    high = distance > 0.0 ? distance : 1.0;
  }
  w.x_step = input_real("        Enter the increment between points ", 0, low, high);
  print("\n\n");

  w.x_first = a1.x[0];
  w.x_last = a1.x[last];
  const double steps = steps_between(w.x_first, w.x_last, w.x_step);
  // Only an X that is not a number leaves no count; the table is then the
  // first X alone.
  a2.count = std::isfinite(steps) ? std::min(to_int16(steps + 1.5), ARRAY_CAPACITY) : 1;
  // The table runs from the first X toward the last, downward too where
  // Array #1's X values do.
  const double step = w.x_last < w.x_first ? -w.x_step : w.x_step;
  w.x_current = w.x_first;
  bool overflowed = false;
  for (int16_t i = 0; i < a2.count; ++i) {
    a2.y[size_t(i)] = tabulated_value(w, w.x_current, overflowed);
    a2.x[size_t(i)] = w.x_current;
    print_table_row(i, a2.x[size_t(i)], a2.y[size_t(i)]);
    w.x_current = w.x_current + step;
  }
  if (overflowed) arithmetic_error(ERRNO_OVERFLOW);
  print("\n\n");
}

void interpolate_point(Workspace& w) {
  const PointArray& a1 = w.array1;
  const PointArray& a2 = w.array2;
  show_screen_header("Evaluation Routine");
  print("\n\n\n");
  const size_t last2 = size_t(std::max<int16_t>(a2.count - 1, 0));
  print("\tThe first X = %11.6lf   the last X = %11.6lf \n\n", a2.x[0], a2.x[last2]);
  // Limits in either order, so that some X can always be accepted.
  const size_t last1 = size_t(std::max<int16_t>(a1.count - 1, 0));
  const double low = std::min(a1.x[0], a1.x[last1]);
  const double high = std::max(a1.x[0], a1.x[last1]);
  w.interp_x = input_real("        Enter the X to interpolate Y for  ", 0, low, high);
  w.interp_y = interpolate_at(w.interp_x, a2.x.data(), a2.y.data(), a2.count);
  print("\n\tThe interpolated Y = %e  \n", w.interp_y);
}

void review_fit(Workspace& w) {
  const PointArray& a1 = w.array1;
  show_screen_header("Evaluation Routine");
  print("\n\tDegree of fit = %d \n\n", w.fit_degree);
  bool overflowed = false;
  for (int16_t i = 0; i < a1.count; ++i) {
    const size_t p = size_t(i);
    // The fitted value at this X, which Array #2 no longer holds once
    // Expand has tabulated the fit at another spacing.
    const double fitted = tabulated_value(w, a1.x[p], overflowed);
    print(" %2d  X = %+6.3e", i, a1.x[p]);
    print("\tY = %+7.4e", a1.y[p]);
    print("\tYc = %+7.4e", fitted);
    print("\t d = %+7.4e \n", w.residuals[p]);
  }
  if (overflowed) arithmetic_error(ERRNO_OVERFLOW);
  print("\n\n");
}

}  // namespace movilex
