#include "numeric/fit_report.h"

#include "numeric/least_squares.h"
#include "runtime/format.h"
#include "shell/console.h"
#include "shell/screens.h"

namespace movilex {

void fit_polynomial(const double* x, const double* y, int16_t n, int16_t degree,
                    double* coefficients) {
  const FitOutcome outcome = solve_least_squares(x, y, n, degree, coefficients);
  if (outcome == FitOutcome::NO_MEMORY) {
    put_text("            Not Enough Memory ", 0x8F);
    return;
  }
  show_screen_header("Polynomial Fitting Routine");
  print("\n\t\tDegree of Fit = %d \n", degree);
  if (outcome == FitOutcome::UNDETERMINED) {
    put_text("\n        The points cannot determine a polynomial of this degree \n", 0x0C);
    return;
  }
  put_text("\n                Coefficients      \n\n", 0x0C);
  for (int16_t k = 1; k <= degree + 1; ++k) {
    print("\t\t  X ^ %d      Coefficient = %+10.8e \n", k - 1, coefficients[k]);
  }
  print("\n\t\tThe fit is %6.2lf percent true to the data  \n",
        fit_percent_true(x, y, n, degree, coefficients));
}

}  // namespace movilex
