#include "numeric/least_squares.h"

#include <cmath>

#include "numeric/matrix.h"
#include "runtime/arithmetic_error.h"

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

// Counts a step of the arithmetic in which a result overflowed, and clears
// the record for the next one.
void end_step(int16_t& overflowed_steps) {
  if (overflow_recorded()) ++overflowed_steps;
  clear_overflow();
}

// The normal equations of the fit into `a`, from the powers of x in `b`:
// three steps, the powers, the normal matrix and its right-hand side.
void build_normal_equations(MatrixLibrary& lib, Matrix& a, Matrix& b, const double* x,
                            const double* y, int16_t n, int16_t m, int16_t& overflowed_steps) {
  const int16_t rhs = int16_t(m + 1);
  for (int16_t i = 1; i <= n; ++i) matrix_put(lib, b, 1.0, i, 1);
  for (int16_t j = 2; j <= m; ++j) {
    for (int16_t i = 1; i <= n; ++i) {
      matrix_put(lib, b, matrix_get(lib, b, i, int16_t(j - 1)) * x[i - 1], i, j);
    }
  }
  end_step(overflowed_steps);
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
  end_step(overflowed_steps);
  for (int16_t r = 1; r <= m; ++r) {
    matrix_put(lib, a, 0.0, r, rhs);
    for (int16_t k = 1; k <= n; ++k) {
      matrix_put(lib, a, matrix_get(lib, b, k, r) * y[k - 1] + matrix_get(lib, a, r, rhs), r, rhs);
    }
  }
  end_step(overflowed_steps);
}

}  // namespace

FitResult solve_least_squares(const double* x, const double* y, int16_t n, int16_t degree,
                              double* coefficients) {
  MatrixLibrary& lib = matrix_library();
  Matrix& a = lib.fit_normal;
  Matrix& b = lib.fit_power;
  matrix_allocate(a);
  matrix_allocate(b);  // asked for even when the first failed
  FitResult result;
  if (lib.error == 0) {
    matrix_clear(a);
    matrix_clear(b);
    const int16_t m = int16_t(degree + 1);
    const int16_t rhs = int16_t(degree + 2);
    clear_overflow();
    build_normal_equations(lib, a, b, x, y, n, m, result.overflowed_steps);
    // Once the matrix holds an infinity the elimination cannot undo it; it
    // still runs, as the arithmetic goes on after an overflow.
    bool solved = eliminate(lib, a, m);
    end_step(result.overflowed_steps);
    for (int16_t k = 1; solved && k <= m; ++k) solved = std::isfinite(matrix_get(lib, a, k, rhs));
    if (result.overflowed_steps > 0) {
      result.outcome = FitOutcome::TOO_LARGE;
    } else {
      result.outcome = solved ? FitOutcome::SOLVED : FitOutcome::UNDETERMINED;
    }
    for (int16_t k = 1; result.outcome == FitOutcome::SOLVED && k <= m; ++k) {
      coefficients[k] = matrix_get(lib, a, k, rhs);
    }
  }
  matrix_release(b);
  matrix_release(a);
  return result;
}

double fit_percent_true(const double* x, const double* y, int16_t n, int16_t degree,
                        const double* coefficients) {
  const int16_t m = int16_t(degree + 1);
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
