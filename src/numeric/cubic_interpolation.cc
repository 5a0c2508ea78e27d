#include "numeric/cubic_interpolation.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "runtime/arithmetic_error.h"

namespace movilex {

namespace {

// Every expression is worked in double precision from its operands, the
// single-precision ones widened; only what is stored is rounded to single.
double widen(float v) {
  return double(v);
}

// A work array from the C heap, given back by its owner however the call
// ends: by returning, or by the unwinding with which a front-end or the test
// harness ends a run from inside it, after an arithmetic error.
struct GiveBack {
  void operator()(float* block) const { std::free(block); }
};
using WorkArray = std::unique_ptr<float[], GiveBack>;

}  // namespace

double power_by_products(double base, double exponent) {
  double result = 1.0;
  for (double counter = 1.0; counter <= exponent; counter += 1.0) result = result * base;
  return result;
}

void interpolate_cubic(const double* x, const double* y, int16_t n, int16_t k, double* x_out,
                       double* y_out) {
  if (n < 2) {
    // Nothing to blend: the table is the last (only) point, or empty.
    if (n == 1) {
      x_out[0] = x[0];
      y_out[0] = y[0];
    }
    return;
  }

  // The ten work arrays, zero-filled, in this order; given back in reverse
  // (an array's elements are destroyed from the last) on every way out.
  constexpr int WORK_ARRAYS = 10;
  WorkArray work[WORK_ARRAYS];
  bool obtained = true;
  for (int a = 0; a < WORK_ARRAYS && obtained; ++a) {
    work[a].reset(static_cast<float*>(std::calloc(size_t(n), sizeof(float))));
    obtained = work[a] != nullptr;
  }
  float* e3 = work[0].get();
  float* e2 = work[1].get();
  float* e1 = work[2].get();
  float* e0 = work[3].get();
  float* c3 = work[4].get();
  float* c2 = work[5].get();
  float* c1 = work[6].get();
  float* c0 = work[7].get();
  float* d1 = work[8].get();
  float* d2 = work[9].get();

  if (obtained) {
    for (int i = 0; i <= n - 2; ++i) {
      d1[i] = to_single(checked_divide(y[i] - y[i + 1], x[i] - x[i + 1]));
    }
    for (int i = 0; i <= n - 3; ++i) {
      d2[i] = to_single(checked_divide(widen(d1[i + 1]) - widen(d1[i]), x[i + 2] - x[i]));
    }

    // The parabola through the first three points (with two points d2[0] is
    // still 0, so this is the line through them).
    float f2 = d2[0];
    float f1 = to_single(widen(d1[0]) - (x[0] + x[1]) * widen(d2[0]));
    float f0 = to_single(y[0] - x[0] * widen(d1[0]) + x[0] * x[1] * widen(d2[0]));

    // The parabola through the last three points.
    float l2 = 0.0f, l1 = 0.0f, l0 = 0.0f;
    const int last = n - 1;
    if (n >= 3) {
      l2 = d2[last - 2];
      l1 = to_single(widen(d1[last - 1]) - (x[last] + x[last - 1]) * widen(l2));
      l0 = to_single(y[last - 1] - x[last - 1] * widen(d1[last - 1]) +
                     x[last] * x[last - 1] * widen(l2));
    }

    // The inner cubics: on the interval from x1 to x2 the blend
    // ((x2 - x) P(x) + (x - x1) Q(x)) / h of the parabolas P through points
    // j, j+1, j+2 and Q through j+1, j+2, j+3, in the power basis.
    for (int j = 0; j <= n - 4; ++j) {
      const double x0 = x[j], x1 = x[j + 1], x2 = x[j + 2];
      const double y0 = y[j], y1 = y[j + 1];
      const double p0 = d1[j], p1 = d1[j + 1];
      const double q0 = d2[j], q1 = d2[j + 1];
      const double x1_squared = power_by_products(x1, 2.0);
      e3[j] = to_single(-q0 + q1);
      e2[j] = to_single((x0 + x1 + x2) * q0 - p0 + p1 - (2 * x1 + x2) * q1);
      e1[j] =
          to_single((x0 + x2) * p0 - y0 - (x0 * x1 + x0 * x2 + x1 * x2) * q0 + (y1 - 2 * p1 * x1));
      e1[j] = to_single((2 * x1 * x2 + x1_squared) * q1 + widen(e1[j]));
      e0[j] = to_single(y0 * x2 - p0 * x0 * x2 + q0 * x0 * x1 * x2 - y1 * x1);
      e0[j] = to_single((x1_squared * p1 + widen(e0[j])) - x1_squared * q1 * x2);
      const float h = to_single(x2 - x1);
      c3[j] = to_single(checked_divide(widen(e3[j]), widen(h)));
      c2[j] = to_single(checked_divide(widen(e2[j]), widen(h)));
      c1[j] = to_single(checked_divide(widen(e1[j]), widen(h)));
      c0[j] = to_single(checked_divide(widen(e0[j]), widen(h)));
    }

    int o = 0;
    for (int s = 0; s <= n - 2; ++s) {
      const float step = to_single(checked_divide(x[s + 1] - x[s], double(k)));
      float t = to_single(x[s]);
      for (int i = 0; i < k; ++i) {
        const double at = t;
        double value;
        if (s == 0) {
          value = power_by_products(at, 2.0) * widen(f2) + at * widen(f1) + widen(f0);
        } else if (s == n - 2) {
          value = power_by_products(at, 2.0) * widen(l2) + at * widen(l1) + widen(l0);
        } else {
          value = power_by_products(at, 3.0) * widen(c3[s - 1]) +
                  power_by_products(at, 2.0) * widen(c2[s - 1]) + widen(c1[s - 1]) * at +
                  widen(c0[s - 1]);
        }
        x_out[o] = at;
        y_out[o] = value;
        t = to_single(at + widen(step));
        ++o;
      }
    }
    x_out[o] = x[n - 1];
    y_out[o] = y[n - 1];
  }
}

double interpolate_at(double x, const double* x_table, const double* y_table, int16_t count) {
  if (count < 1) return 0.0;
  if (count == 1) return y_table[0];
  int k = -1;
  for (int i = 0; i <= count - 2; ++i) {
    if (x_table[i] <= x && x <= x_table[i + 1]) k = i;
  }
  if (k < 0) {
    k = std::fabs(x - x_table[0]) <= std::fabs(x - x_table[count - 1]) ? 0 : count - 2;
  }
  const double h = x_table[k + 1] - x_table[k];
  // Two table points at one X (a step lost to single-precision rounding).
  if (h == 0.0) return y_table[k + 1];
  const double t = (x - x_table[k]) / h;
  return (1.0 - t) * y_table[k] + t * y_table[k + 1];
}

bool x_strictly_increases(const double* x, int16_t n) {
  for (int i = 0; i + 1 < n; ++i) {
    const double width = x[i + 1] - x[i];
    if (!(width > 0.0)) return false;
    // Single precision keeps any width from its smallest step upward (those
    // just below round up to it); narrower ones become 0.
    if (width <= double(FLT_TRUE_MIN) / 2) return false;
  }
  return true;
}

}  // namespace movilex
