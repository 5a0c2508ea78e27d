// A frame of the window front-end: display memory drawn into the window's
// surface and handed to SDL, at 1280x960, on SDL's dummy video driver (a
// window surface in memory, as the X11 driver has one in shared memory).
// The budget is 1 ms of CPU a frame. Run with --benchmark_repetitions=N for
// the min and the median; SDL_VIDEODRIVER=x11 with a DISPLAY measures the
// way to an X server too.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <random>

#include "frontends/window/window_host.h"
#include "platform/machine.h"

namespace movilex {
namespace {

double smallest(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

// state.range(0): 1 redraws every line of the screen (a new plot), 0 only a
// few (a cross-hair step).
void BM_WindowFrame1280x960(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  WindowHost host;
  WindowOptions options;
  options.width = 1280;
  options.height = 960;
  options.mute = true;
  std::string error;
  if (!host.open(options, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  Machine m(host, Clock::virtual_from(DateTime{}));
  video_set_mode(m, 6);
  std::mt19937 random(1);
  for (auto& byte : m.video.memory) byte = uint8_t(random() & random());
  host.present(m);
  const bool whole_screen = state.range(0) != 0;
  int step = 0;
  for (auto _ : state) {
    if (whole_screen) {
      for (auto& byte : m.video.memory) byte = uint8_t(~byte);
    } else {
      // A cross-hair's arms: one scan line and one column of bytes.
      const int y = 20 + (step++ % 150);
      m.video.memory[size_t(scan_line_offset(y) + 40)] ^= 0xFF;
      m.video.memory[size_t(scan_line_offset(y + 1) + 40)] ^= 0x10;
    }
    ++m.video.generation;
    host.present(m);
  }
  state.counters["frames"] = double(host.frames_drawn());
}
BENCHMARK(BM_WindowFrame1280x960)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", smallest);

}  // namespace
}  // namespace movilex
