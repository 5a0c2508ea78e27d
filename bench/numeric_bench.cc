// The numerical routines at the sizes the program allows: a degree-12 fit of
// 128 points (its arithmetic, beside the same method on plain arrays, and
// with its report screen) and the spline of 200 points, with the table as
// large as Array #2 allows. Budget: the fit's arithmetic within 1.2 times the
// rule-keeping floor's time.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "numeric/cubic_interpolation.h"
#include "numeric/fit_report.h"
#include "numeric/least_squares.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "runtime/arithmetic_error.h"
#include "runtime/startup.h"
#include "shell/console.h"

namespace movilex {
namespace {

// A machine nobody looks at; the routines measured here never wait for a key.
class QuietHost : public Host {
 public:
  void wait_for_key(Machine&) override { std::abort(); }
};

struct BenchMachine {
  QuietHost host;
  Machine machine{host, Clock::virtual_from(DateTime{1987, 3, 5, 14, 7, 9, 0})};
  MachineScope scope{machine};
  BenchMachine() {
    if (!load_program()) std::abort();
    get_video_mode();
  }
};

// 128 points of a wiggle, as in the fit's bit-for-bit test.
struct FitPoints {
  std::array<double, 128> x{}, y{};
  FitPoints() {
    for (int i = 0; i < 128; ++i) {
      x[size_t(i)] = -1.0 + 2.0 * i / 127.0;
      y[size_t(i)] = std::sin(3.0 * x[size_t(i)]) + 0.01 * ((i * 37) % 11);
    }
  }
};

// The fit's arithmetic as the program does it, every element through
// matrix_get and matrix_put.
void BM_FitDegree12Of128(benchmark::State& state) {
  BenchMachine bench;
  const FitPoints p;
  std::array<double, 32> coefficients{};
  for (auto _ : state) {
    solve_least_squares(p.x.data(), p.y.data(), 128, 12, coefficients.data());
    benchmark::DoNotOptimize(coefficients.data());
  }
  if (coefficients[1] == 0.0) state.SkipWithError("the fit failed");
}
BENCHMARK(BM_FitDegree12Of128)->Unit(benchmark::kMicrosecond);

// The same method on plain arrays of the same shape, for the cost of the
// arithmetic alone: the same operations in the same order, so the same bits.
// Two floors: the plain one lets the compiler keep an element in a register
// across a loop; the rule-keeping one stores every element back and reads it
// again at every step, one element at a time, as the fit's storage rule has
// the program do through matrix_get and matrix_put.
struct PlainMatrices {
  double a[512][15];
  double b[512][15];
};

struct PlainAccess {
  static double get(const double& element) { return element; }
  static void put(double& element, double value) { element = value; }
};

struct RuleKeepingAccess {
  static double get(const double& element) {
    return *static_cast<const volatile double*>(&element);
  }
  static void put(double& element, double value) {
    *static_cast<volatile double*>(&element) = value;
  }
};

// Not inlined, so that an instruction count can find it.
template <class Access>
[[gnu::noinline]] bool plain_fit(const double* x, const double* y, int16_t n, int16_t degree,
                                 double* coefficients, PlainMatrices& w) {
  using A = Access;
  std::memset(&w, 0, sizeof w);
  auto& a = w.a;
  auto& b = w.b;
  const int16_t m = int16_t(degree + 1);
  const int16_t rhs = int16_t(degree + 2);
  // The same overflow checks as the program's: each operation watched, but
  // the normal matrix judged by its results (here the powers of a finite X
  // are finite unless the first step overflowed, which fails the fit anyway).
  bool overflow = false;
  for (int i = 1; i <= n; ++i) A::put(b[i][1], 1.0);
  for (int j = 2; j <= m; ++j) {
    for (int i = 1; i <= n; ++i) {
      A::put(b[i][j], watched_product(A::get(b[i][j - 1]), x[i - 1], overflow));
    }
  }
  for (int r = 1; r <= m; ++r) {
    for (int q = 1; q <= m; ++q) {
      A::put(a[r][q], 0.0);
      for (int k = 1; k <= n; ++k) {
        A::put(a[r][q], A::get(b[k][r]) * A::get(b[k][q]) + A::get(a[r][q]));
      }
    }
  }
  for (int r = 1; r <= m; ++r) {
    for (int q = 1; q <= m; ++q) overflow |= !std::isfinite(A::get(a[r][q]));
  }
  for (int r = 1; r <= m; ++r) {
    A::put(a[r][rhs], 0.0);
    for (int k = 1; k <= n; ++k) {
      const double term = watched_product(A::get(b[k][r]), y[k - 1], overflow);
      A::put(a[r][rhs], watched_sum(term, A::get(a[r][rhs]), overflow));
    }
  }
  bool solved = true;
  for (int p = 1; solved && p <= m; ++p) {
    const double pivot = A::get(a[p][p]);
    if (pivot == 0.0 || !std::isfinite(pivot)) {
      solved = false;
      break;
    }
    for (int j = p; j <= rhs; ++j)
      A::put(a[p][j], watched_quotient(A::get(a[p][j]), pivot, overflow));
    for (int i = 1; i <= m; ++i) {
      if (i == p) continue;
      const double factor = A::get(a[i][p]);
      for (int j = p; j <= rhs; ++j) {
        const double term = watched_product(A::get(a[p][j]), factor, overflow);
        A::put(a[i][j], watched_difference(A::get(a[i][j]), term, overflow));
      }
    }
  }
  for (int k = 1; solved && k <= m; ++k) solved = std::isfinite(A::get(a[k][rhs]));
  if (!solved || overflow) return false;
  for (int k = 1; k <= m; ++k) coefficients[k] = A::get(a[k][rhs]);
  return true;
}

template <class Access>
void plain_fit_bench(benchmark::State& state) {
  BenchMachine bench;
  const FitPoints p;
  auto work = std::make_unique<PlainMatrices>();
  std::array<double, 32> coefficients{}, program{};
  for (auto _ : state) {
    plain_fit<Access>(p.x.data(), p.y.data(), 128, 12, coefficients.data(), *work);
    benchmark::DoNotOptimize(coefficients.data());
  }
  solve_least_squares(p.x.data(), p.y.data(), 128, 12, program.data());
  if (std::memcmp(coefficients.data(), program.data(), sizeof coefficients) != 0) {
    state.SkipWithError("the plain arrays do not give the program's coefficients");
  }
}

void BM_FitDegree12Of128PlainArrays(benchmark::State& state) {
  plain_fit_bench<PlainAccess>(state);
}
BENCHMARK(BM_FitDegree12Of128PlainArrays)->Unit(benchmark::kMicrosecond);

void BM_FitDegree12Of128RuleKeepingFloor(benchmark::State& state) {
  plain_fit_bench<RuleKeepingAccess>(state);
}
BENCHMARK(BM_FitDegree12Of128RuleKeepingFloor)->Unit(benchmark::kMicrosecond);

// The whole routine with its report screen.
void BM_FitAndReportDegree12Of128(benchmark::State& state) {
  BenchMachine bench;
  const FitPoints p;
  std::array<double, 32> coefficients{};
  for (auto _ : state) {
    coefficients.fill(0.0);
    fit_polynomial(p.x.data(), p.y.data(), 128, 12, coefficients.data());
    benchmark::DoNotOptimize(coefficients.data());
  }
  if (coefficients[1] == 0.0) state.SkipWithError("the fit failed");
}
BENCHMARK(BM_FitAndReportDegree12Of128)->Unit(benchmark::kMicrosecond);

void spline(benchmark::State& state) {
  BenchMachine bench;
  const int16_t n = int16_t(state.range(0));
  const int16_t k = int16_t(state.range(1));
  std::array<double, 200> x{}, y{};
  for (int i = 0; i < n; ++i) {
    x[size_t(i)] = 0.5 * i;
    y[size_t(i)] = std::cos(0.1 * i) * 100.0;
  }
  std::array<double, 512> x_out{}, y_out{};
  for (auto _ : state) {
    interpolate_cubic(x.data(), y.data(), n, k, x_out.data(), y_out.data());
    benchmark::DoNotOptimize(y_out.data());
  }
  state.counters["table_points"] = (n - 1) * k + 1;
}
// 200 points give at most 2 per interval (399 in all); 74 points with 7
// per interval fill all 512 places.
BENCHMARK(spline)->Args({200, 2})->Args({74, 7})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace movilex

// The benchmark program's main() comes from plot_bench.cc: every file of
// bench/ goes into the one program.
