#include "numeric/least_squares.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numeric/matrix.h"
#include "runtime/arithmetic_error.h"

namespace movilex {

namespace {

// The two ways to a working matrix's elements: the full one, which checks
// every access, and a view checked once for every access of the fit.
struct CheckedElements {
  MatrixLibrary& lib;
  Matrix& record;
  double get(int16_t i, int16_t j) const { return matrix_get(lib, record, i, j); }
  void put(double value, int16_t i, int16_t j) const { matrix_put(lib, record, value, i, j); }
};

struct ViewedElements {
  MatrixView view;
  double get(int16_t i, int16_t j) const { return matrix_get(view, i, j); }
  void put(double value, int16_t i, int16_t j) const { matrix_put(view, value, i, j); }
};

// Gauss-Jordan elimination of the augmented system in rows 1 to m of `a`,
// right-hand side in column m + 1, in natural row order without pivot
// search. False, before any division, when a pivot is zero or not finite.
template <class Elements>
bool eliminate(const Elements& a, int16_t m, bool& overflow) {
  const int16_t rhs = int16_t(m + 1);
  for (int16_t p = 1; p <= m; ++p) {
    double pivot = a.get(p, p);
    if (pivot == 0.0 || !std::isfinite(pivot)) return false;
    for (int16_t j = p; j <= rhs; ++j) a.put(watched_quotient(a.get(p, j), pivot, overflow), p, j);
    for (int16_t i = 1; i <= m; ++i) {
      if (i == p) continue;
      double factor = a.get(i, p);
      for (int16_t j = p; j <= rhs; ++j) {
        const double term = watched_product(a.get(p, j), factor, overflow);
        a.put(watched_difference(a.get(i, j), term, overflow), i, j);
      }
    }
  }
  return true;
}

// The normal matrix, rows and columns 1 to m of `a`, from the powers in `b`.
// With WATCHED every operation is checked for overflow; without, none is,
// and the caller judges by the results.
template <bool WATCHED, class Elements>
void accumulate_normal_matrix(const Elements& a, const Elements& b, int16_t n, int16_t m,
                              bool& overflow) {
  for (int16_t r = 1; r <= m; ++r) {
    for (int16_t q = 1; q <= m; ++q) {
      a.put(0.0, r, q);
      for (int16_t k = 1; k <= n; ++k) {
        const double left = b.get(k, r);
        const double right = b.get(k, q);
        const double sum = a.get(r, q);
        if constexpr (WATCHED) {
          a.put(watched_sum(watched_product(left, right, overflow), sum, overflow), r, q);
        } else {
          a.put(left * right + sum, r, q);
        }
      }
    }
  }
}

// Whether every element of rows 1 to `rows`, columns 1 to `columns` is a
// finite number.
template <class Elements>
bool all_finite(const Elements& matrix, int16_t rows, int16_t columns) {
  bool finite = true;
  for (int16_t i = 1; i <= rows; ++i) {
    for (int16_t j = 1; j <= columns; ++j) finite &= std::isfinite(matrix.get(i, j));
  }
  return finite;
}

// The normal matrix, the bulk of the fit's work, is judged by its results:
// from finite powers no operation makes a number that is not finite other
// than by overflowing, and once a sum is not finite no later term makes it
// finite again, so an overflow shows in the results exactly when there was
// one. Only where the powers are not all finite themselves is it done again
// (to the same values) watching each operation.
template <class Elements>
bool normal_matrix_overflows(const Elements& a, const Elements& b, int16_t n, int16_t m) {
  bool overflow = false;
  accumulate_normal_matrix<false>(a, b, n, m, overflow);
  if (all_finite(a, m, m)) return false;
  if (all_finite(b, n, m)) return true;
  accumulate_normal_matrix<true>(a, b, n, m, overflow);
  return overflow;
}

// The normal equations of the fit into `a`, from the powers of x in `b`:
// three steps, the powers, the normal matrix and its right-hand side, each
// counted in `overflowed_steps` when a result of it overflowed.
template <class Elements>
void build_normal_equations(const Elements& a, const Elements& b, const double* x, const double* y,
                            int16_t n, int16_t m, int16_t& overflowed_steps) {
  const int16_t rhs = int16_t(m + 1);
  bool overflow = false;
  for (int16_t i = 1; i <= n; ++i) b.put(1.0, i, 1);
  for (int16_t j = 2; j <= m; ++j) {
    for (int16_t i = 1; i <= n; ++i) {
      b.put(watched_product(b.get(i, int16_t(j - 1)), x[i - 1], overflow), i, j);
    }
  }
  if (overflow) ++overflowed_steps;
  if (normal_matrix_overflows(a, b, n, m)) ++overflowed_steps;
  overflow = false;
  for (int16_t r = 1; r <= m; ++r) {
    a.put(0.0, r, rhs);
    for (int16_t k = 1; k <= n; ++k) {
      const double term = watched_product(b.get(k, r), y[k - 1], overflow);
      a.put(watched_sum(term, a.get(r, rhs), overflow), r, rhs);
    }
  }
  if (overflow) ++overflowed_steps;
}

// The fit's arithmetic on the working matrices; the coefficients only when
// it is SOLVED.
template <class Elements>
FitResult solve(const Elements& a, const Elements& b, const double* x, const double* y, int16_t n,
                int16_t m, double* coefficients) {
  const int16_t rhs = int16_t(m + 1);
  FitResult result;
  build_normal_equations(a, b, x, y, n, m, result.overflowed_steps);
  // Once the matrix holds an infinity the elimination cannot undo it; it
  // still runs, as the arithmetic goes on after an overflow.
  bool overflow = false;
  bool solved = eliminate(a, m, overflow);
  if (overflow) ++result.overflowed_steps;
  for (int16_t k = 1; solved && k <= m; ++k) solved = std::isfinite(a.get(k, rhs));
  if (result.overflowed_steps > 0) {
    result.outcome = FitOutcome::TOO_LARGE;
  } else {
    result.outcome = solved ? FitOutcome::SOLVED : FitOutcome::UNDETERMINED;
  }
  for (int16_t k = 1; result.outcome == FitOutcome::SOLVED && k <= m; ++k) {
    coefficients[k] = a.get(k, rhs);
  }
  return result;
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
    // The allocations gave both blocks zero-filled; clearing them again
    // would only touch 120 KB once more.
    const int16_t m = int16_t(degree + 1);
    const int16_t rhs = int16_t(degree + 2);
    // Every access of the fit lies in rows 0 to m and columns 0 to m + 1
    // of the normal matrix, rows 0 to n and columns 0 to m of the powers.
    // Where both views hold, none can fail; elsewhere (more points or
    // columns than the matrices have) the full way takes every access and
    // reports the first that fails.
    MatrixView a_view, b_view;
    if (matrix_view(lib, a, m, rhs, a_view) && matrix_view(lib, b, n, m, b_view)) {
      result = solve(ViewedElements{a_view}, ViewedElements{b_view}, x, y, n, m, coefficients);
    } else {
      result = solve(CheckedElements{lib, a}, CheckedElements{lib, b}, x, y, n, m, coefficients);
    }
  }
  matrix_release(b);
  matrix_release(a);
  return result;
}

double fit_percent_true(const double* x, const double* y, int16_t n, int16_t degree,
                        const double* coefficients, bool& overflow) {
  const int16_t m = int16_t(degree + 1);
  double sum = 0.0;
  for (int16_t k = 0; k < n; ++k) sum = watched_sum(sum, y[k], overflow);
  double mean = sum / double(n);
  double ss_res = 0.0;
  double ss_tot = 0.0;
  for (int16_t k = 0; k < n; ++k) {
    double fitted = 0.0;
    for (int16_t j = 1; j <= m; ++j) {
      double power = j == 1 ? 1.0 : watched_power(x[k], double(j - 1), overflow);
      fitted = watched_sum(watched_product(power, coefficients[j], overflow), fitted, overflow);
    }
    const double residual = watched_difference(y[k], fitted, overflow);
    ss_res = watched_sum(watched_power(residual, 2.0, overflow), ss_res, overflow);
    const double spread = watched_difference(y[k], mean, overflow);
    ss_tot = watched_sum(watched_power(spread, 2.0, overflow), ss_tot, overflow);
  }
  if (ss_tot == 0.0) return 100.0;
  double r = 1.0 - watched_quotient(ss_res, ss_tot, overflow);
  // Not below zero, and not a number either when the sums overflowed.
  if (!(r >= 0.0)) return 0.0;
  return 100.0 * std::sqrt(r);
}

int16_t distinct_x_count(const double* x, int16_t n) {
  // Sorted, equal values lie side by side: n log n instead of n squared
  // comparisons. A NaN equals nothing, itself included, so each one counts.
  std::vector<double> values;
  values.reserve(size_t(n > 0 ? n : 0));
  int16_t distinct = 0;
  for (int16_t i = 0; i < n; ++i) {
    if (std::isnan(x[i])) {
      ++distinct;
    } else {
      values.push_back(x[i]);
    }
  }
  std::sort(values.begin(), values.end());
  for (size_t i = 0; i < values.size(); ++i) {
    if (i == 0 || !(values[i] == values[i - 1])) ++distinct;
  }
  return distinct;
}

}  // namespace movilex
