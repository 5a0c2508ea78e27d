// The numerical routines at the sizes the program allows: a degree-12 fit of
// 128 points (every element through matrix_get and matrix_put, the report
// screen included, since the fit prints it itself) and the spline of 200
// points, with the table as large as Array #2 allows.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>

#include "numeric/cubic_interpolation.h"
#include "numeric/fit_report.h"
#include "platform/host.h"
#include "platform/machine.h"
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

void fit_degree_12_of_128_points(benchmark::State& state) {
  BenchMachine bench;
  std::array<double, 128> x{}, y{};
  for (int i = 0; i < 128; ++i) {
    x[size_t(i)] = -1.0 + 2.0 * i / 127.0;
    y[size_t(i)] = std::sin(3.0 * x[size_t(i)]) + 0.01 * ((i * 37) % 11);
  }
  std::array<double, 32> coefficients{};
  for (auto _ : state) {
    coefficients.fill(0.0);
    fit_polynomial(x.data(), y.data(), 128, 12, coefficients.data());
    benchmark::DoNotOptimize(coefficients.data());
  }
  if (coefficients[1] == 0.0) state.SkipWithError("the fit failed");
}
BENCHMARK(fit_degree_12_of_128_points)->Unit(benchmark::kMicrosecond);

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
