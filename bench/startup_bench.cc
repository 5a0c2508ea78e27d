// A whole headless run that shows Menu #1 and is ended with F10: the machine
// made, the program loaded and started, the menu drawn, the key taken, the
// screen cleared. The --play budget for such a run is 10 ms of wall time,
// of which this is the program's part (the rest is the process start).

#include <benchmark/benchmark.h>

#include "platform/machine.h"
#include "runtime/startup.h"
#include "shell/main_loop.h"

namespace movilex {
namespace {

class F10Host : public Host {
 public:
  void wait_for_key(Machine& m) override { keyboard_type(m, {0, scan::F10}); }
};

void BM_MenuOneThenF10(benchmark::State& state) {
  for (auto _ : state) {
    F10Host host;
    Machine m(host, Clock::virtual_from(DateTime{}));
    MachineScope scope(m);
    benchmark::DoNotOptimize(start_program(program_main));
  }
}
BENCHMARK(BM_MenuOneThenF10)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace movilex
