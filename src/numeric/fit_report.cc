/*
 * The fit is solved completely before the report is drawn, and the outcome then picks the screen:
 * a bare memory warning, or a headed report that ends in a refusal or in the coefficients and
 * their figure of merit. That figure is worked out from the coefficients just stored.
 */
#include "numeric/fit_report.h"

#include "numeric/least_squares.h"
#include "runtime/arithmetic_error.h"
#include "runtime/format.h"
#include "shell/console.h"
#include "shell/screens.h"

namespace movilex {

void fit_polynomial(const double* x, const double* y, int16_t n, int16_t degree,
                    double* coefficients) {
  const FitResult result = solve_least_squares(x, y, n, degree, coefficients);
  const FitOutcome outcome = result.outcome;
  if (outcome == FitOutcome::NO_MEMORY) {
    // No header has been drawn yet, so the warning lands at the cursor on whatever the screen
    // already shows.
    put_text("            Not Enough Memory ", 0x8F);
    return;
  }
  show_screen_header("Polynomial Fitting Routine");
  print("\n\t\tDegree of Fit = %d \n", degree);
  // The overflows of the arithmetic, which ran before the screen was
  // cleared, are told here where they can be read: once for each step.
  for (int16_t step = 0; step < result.overflowed_steps; ++step) arithmetic_error(ERRNO_OVERFLOW);
  if (outcome == FitOutcome::TOO_LARGE) {
    put_text("\n        The points are too large for a polynomial of this degree \n", 0x0C);
    return;
  }
  if (outcome == FitOutcome::UNDETERMINED) {
    put_text("\n        The points cannot determine a polynomial of this degree \n", 0x0C);
    return;
  }
  put_text("\n                Coefficients      \n\n", 0x0C);
  // Element 0 is skipped: coefficients[1] belongs to X ^ 0, so degree 2 prints elements 1 to 3.
  for (int16_t k = 1; k <= degree + 1; ++k) {
    print("\t\t  X ^ %d      Coefficient = %+10.8e \n", k - 1, coefficients[k]);
  }
  bool overflow = false;
  const double percent = fit_percent_true(x, y, n, degree, coefficients, overflow);
  if (overflow) arithmetic_error(ERRNO_OVERFLOW);
  print("\n\t\tThe fit is %6.2lf percent true to the data  \n", percent);
}

}  // namespace movilex
