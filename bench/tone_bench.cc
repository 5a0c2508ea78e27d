// The program's error tone (800 Hz for 5 ticks, about 275 ms) on the real
// clock: the wall time is the tone's, the CPU time is what waiting on the
// clock costs. Budget: a small fraction of a millisecond of CPU a tone.

#include <benchmark/benchmark.h>

#include "platform/machine.h"
#include "shell/console.h"

namespace movilex {
namespace {

class SilentHost : public Host {
 public:
  void wait_for_key(Machine& m) override { keyboard_type(m, key_for_character('\r')); }
  void tone_finished(Machine&, int, uint32_t ticks) override { last_ticks = ticks; }
  uint32_t last_ticks = 0;
};

void BM_ErrorToneOnTheRealClock(benchmark::State& state) {
  SilentHost host;
  Machine m(host, Clock::real());
  MachineScope scope(m);
  for (auto _ : state) error_tone();
  state.counters["ticks"] = double(host.last_ticks);
}
BENCHMARK(BM_ErrorToneOnTheRealClock)->Iterations(8)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace movilex
