// A full plot of two 512-point sets in mode 6: from the key that starts the
// drawing (the space bar at the range dialog) until the program waits at the
// command bar with the picture complete. Budget: under 2 ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "platform/machine.h"
#include "plot/plotter.h"
#include "runtime/startup.h"

namespace movilex {
namespace {

using Timepoint = std::chrono::steady_clock::time_point;

// Answers the program's key waits one after another: the mode question, then
// the range dialog (the clock starts as the space bar is handed over), then
// the command bar (the clock stops; q ends the plot).
class BenchHost : public Host {
 public:
  Timepoint started, finished;

  void wait_for_key(Machine& m) override {
    switch (wait_++) {
      case 0:
        keyboard_type(m, key_for_character('2'));
        keyboard_type(m, key_for_character('\r'));
        break;
      case 1:
        started = std::chrono::steady_clock::now();
        keyboard_type(m, key_for_character(' '));
        break;
      default:
        finished = std::chrono::steady_clock::now();
        keyboard_type(m, key_for_character('q'));
        break;
    }
  }

 private:
  int wait_ = 0;
};

void BM_PlotTwoFullSets(benchmark::State& state) {
  // Two wiggly curves across the whole frame, so that every segment is
  // drawn at a slant.
  std::vector<double> x(512), y1(512), y2(512);
  for (int i = 0; i < 512; ++i) {
    x[i] = i * 0.1;
    y1[i] = std::sin(i * 0.37) * 100.0;
    y2[i] = std::cos(i * 0.11) * 80.0 + (i % 7) * 5.0;
  }
  for (auto _ : state) {
    BenchHost host;
    Machine m(host, Clock::virtual_from(DateTime{}));
    MachineScope scope(m);
    load_program();
    plot_arrays(x.data(), y1.data(), 512, x.data(), y2.data(), 512);
    state.SetIterationTime(std::chrono::duration<double>(host.finished - host.started).count());
  }
}
BENCHMARK(BM_PlotTwoFullSets)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace movilex
