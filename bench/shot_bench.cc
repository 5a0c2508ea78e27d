// The five files of a --play shot (text, attributes, state, display memory and
// the picture) of screens the program really shows: Menu #1 in 80-column
// text, and a plot of two full point sets in mode 6 and in mode 4. Budget:
// under 0.5 ms for the five files together.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frontends/play/screen_dump.h"
#include "platform/machine.h"
#include "plot/plotter.h"
#include "runtime/startup.h"
#include "shell/main_loop.h"

namespace movilex {
namespace {

// Runs the program up to its first key wait after `keys`, keeps the screen
// it shows there, and ends the run.
class ScreenCatcher : public Host {
 public:
  explicit ScreenCatcher(std::vector<KeyStroke> keys) : keys_(std::move(keys)) {}
  VideoState caught;

  void wait_for_key(Machine& m) override {
    if (next_ < keys_.size()) {
      keyboard_type(m, keys_[next_++]);
      return;
    }
    if (!done_) caught = m.video;
    done_ = true;
    keyboard_type(m, key_for_character('q'));
  }

 private:
  std::vector<KeyStroke> keys_;
  std::size_t next_ = 0;
  bool done_ = false;
};

// Menu #1 as the program draws it.
VideoState menu_one() {
  struct MenuHost : Host {
    VideoState caught;
    void wait_for_key(Machine& m) override {
      caught = m.video;
      keyboard_type(m, {0, scan::F10});
    }
  } host;
  Machine m(host, Clock::virtual_from(DateTime{1987, 3, 5, 9, 7, 9, 0}));
  MachineScope scope(m);
  start_program(program_main);
  return host.caught;
}

// The plotter's screen with two wiggly 512-point sets, after the answers
// (the graphics mode and, for mode 4, its colours) and the range dialog.
VideoState plot_screen(const std::string& answers) {
  std::vector<double> x(512), y1(512), y2(512);
  for (int i = 0; i < 512; ++i) {
    x[size_t(i)] = i * 0.1;
    y1[size_t(i)] = std::sin(i * 0.37) * 100.0;
    y2[size_t(i)] = std::cos(i * 0.11) * 80.0 + (i % 7) * 5.0;
  }
  std::vector<KeyStroke> keys;
  for (char c : answers) keys.push_back(key_for_character(uint8_t(c)));
  keys.push_back(key_for_character(' '));
  ScreenCatcher host(keys);
  Machine m(host, Clock::virtual_from(DateTime{}));
  MachineScope scope(m);
  load_program();
  plot_arrays(x.data(), y1.data(), 512, x.data(), y2.data(), 512);
  return host.caught;
}

// Written into a memory file system where there is one, so that the figure
// is the program's work and not the disk's.
void shot(benchmark::State& state, const VideoState& video, uint8_t mode) {
  if (video.mode != mode) {
    state.SkipWithError("the program did not show the screen meant");
    return;
  }
  std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  pattern += "/movilex-shot-bench-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("no folder for the shots");
    return;
  }
  const std::filesystem::path folder = pattern;
  for (auto _ : state) {
    std::string error;
    if (!write_screen_dump(video, folder, "shot", &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  std::filesystem::remove_all(folder);
}

void BM_ShotOfMenuOne(benchmark::State& state) {
  shot(state, menu_one(), 3);
}
BENCHMARK(BM_ShotOfMenuOne)->Unit(benchmark::kMicrosecond);

void BM_ShotOfPlotInMode6(benchmark::State& state) {
  shot(state, plot_screen("2\r"), 6);
}
BENCHMARK(BM_ShotOfPlotInMode6)->Unit(benchmark::kMicrosecond);

void BM_ShotOfPlotInMode4(benchmark::State& state) {
  shot(state, plot_screen("1\r1\r2\r3\r"), 4);
}
BENCHMARK(BM_ShotOfPlotInMode4)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace movilex
