#include "numeric/least_squares.h"

#include <cmath>

#include "numeric/matrix.h"
#include "runtime/format.h"
#include "shell/console.h"
#include "shell/screens.h"

namespace movilex {

namespace {

// Gauss-Jordan elimination of the augmented system in rows 1 to m of `a`,
// right-hand side in column m + 1, in natural row order without pivot
// search. False, before any division, when a pivot is zero or not finite.
bool eliminate(MatrixLibrary& lib, Matrix& a, int16_t m) {
  const int16_t rhs = int16_t(m + 1);
  for (int16_t p = 1; p <= m; ++p) {
    double pivot = matrix_get(lib, a, p, p);
    if (pivot == 0.0 || !std::isfinite(pivot)) return false;
    for (int16_t j = p; j <= rhs; ++j) matrix_put(lib, a, matrix_get(lib, a, p, j) / pivot, p, j);
    for (int16_t i = 1; i <= m; ++i) {
      if (i == p) continue;
      double factor = matrix_get(lib, a, i, p);
      for (int16_t j = p; j <= rhs; ++j) {
        matrix_put(lib, a, matrix_get(lib, a, i, j) - matrix_get(lib, a, p, j) * factor, i, j);
      }
    }
  }
  return true;
}

// R, the multiple correlation coefficient, as a percentage.
double percent_true(const double* x, const double* y, int16_t n, int16_t m,
                    const double* coefficients) {
  double sum = 0.0;
  for (int16_t k = 0; k < n; ++k) sum += y[k];
  double mean = sum / double(n);
  double ss_res = 0.0;
  double ss_tot = 0.0;
  for (int16_t k = 0; k < n; ++k) {
    double fitted = 0.0;
    for (int16_t j = 1; j <= m; ++j) {
      double power = j == 1 ? 1.0 : std::pow(x[k], double(j - 1));
      fitted = power * coefficients[j] + fitted;
    }
    ss_res = std::pow(y[k] - fitted, 2.0) + ss_res;
    ss_tot = std::pow(y[k] - mean, 2.0) + ss_tot;
  }
  if (ss_tot == 0.0) return 100.0;
  double r = 1.0 - ss_res / ss_tot;
  // Not below zero, and not a number either when the sums overflowed.
  if (!(r >= 0.0)) return 0.0;
  return 100.0 * std::sqrt(r);
}

}  // namespace

void fit_polynomial(const double* x, const double* y, int16_t n, int16_t degree,
                    double* coefficients) {
  MatrixLibrary& lib = matrix_library();
  Matrix& a = lib.fit_normal;
  Matrix& b = lib.fit_power;
  matrix_allocate(a);
  matrix_allocate(b);  // asked for even when the first failed
  if (lib.error != 0) {
    put_text("            Not Enough Memory ", 0x8F);
  } else {
    matrix_clear(a);
    matrix_clear(b);
    const int16_t m = int16_t(degree + 1);
    const int16_t rhs = int16_t(degree + 2);

    for (int16_t i = 1; i <= n; ++i) matrix_put(lib, b, 1.0, i, 1);
    for (int16_t j = 2; j <= m; ++j) {
      for (int16_t i = 1; i <= n; ++i) {
        matrix_put(lib, b, matrix_get(lib, b, i, int16_t(j - 1)) * x[i - 1], i, j);
      }
    }
    for (int16_t r = 1; r <= m; ++r) {
      for (int16_t q = 1; q <= m; ++q) {
        matrix_put(lib, a, 0.0, r, q);
        for (int16_t k = 1; k <= n; ++k) {
          matrix_put(lib, a,
                     matrix_get(lib, b, k, r) * matrix_get(lib, b, k, q) + matrix_get(lib, a, r, q),
                     r, q);
        }
      }
    }
    for (int16_t r = 1; r <= m; ++r) {
      matrix_put(lib, a, 0.0, r, rhs);
      for (int16_t k = 1; k <= n; ++k) {
        matrix_put(lib, a, matrix_get(lib, b, k, r) * y[k - 1] + matrix_get(lib, a, r, rhs), r,
                   rhs);
      }
    }

    bool solved = eliminate(lib, a, m);
    for (int16_t k = 1; solved && k <= m; ++k) solved = std::isfinite(matrix_get(lib, a, k, rhs));

    show_screen_header("Polynomial Fitting Routine");
    print("\n\t\tDegree of Fit = %d \n", degree);
    if (!solved) {
      put_text("\n        The points cannot determine a polynomial of this degree \n", 0x0C);
    } else {
      put_text("\n                Coefficients      \n\n", 0x0C);
      for (int16_t k = 1; k <= m; ++k) {
        coefficients[k] = matrix_get(lib, a, k, rhs);
        print("\t\t  X ^ %d      Coefficient = %+10.8e \n", k - 1, coefficients[k]);
      }
      print("\n\t\tThe fit is %6.2lf percent true to the data  \n",
            percent_true(x, y, n, m, coefficients));
    }
  }
  matrix_release(b);
  matrix_release(a);
}

int16_t distinct_x_count(const double* x, int16_t n) {
  int16_t distinct = 0;
  for (int16_t i = 0; i < n; ++i) {
    int16_t j = 0;
    while (j < i && !(x[j] == x[i])) ++j;
    if (j == i) ++distinct;
  }
  return distinct;
}

}  // namespace movilex
