// What the terminal sends for the plot screen, and what it costs to work
// out: a whole plot frame, and one cross-hair step (the cross moves a pixel
// and its read-out changes), in sixel, kitty and symbols, at 8x16 cells.
// Budgets: a frame in sixel at most 6 KB; a cross-hair step at most 1,500
// bytes and 0.5 ms in sixel, 0.1 ms in symbols. The byte counts are in the
// counters; a run over budget is marked as an error.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "frontends/terminal/image_screen.h"
#include "frontends/terminal/screen_grid.h"
#include "frontends/terminal/symbol_screen.h"
#include "platform/machine.h"
#include "plot/plotter.h"
#include "runtime/startup.h"

namespace movilex {
namespace {

// The screens of a plot of a wavy curve: at its command bar, with the
// cross-hair at its start, and after one step to the right.
struct PlotScreens {
  VideoState plot, cross_hair, moved;
};

class CaptureHost : public Host {
 public:
  PlotScreens screens;

  void wait_for_key(Machine& m) override {
    // Mode 2, the range as it is, the cross-hair, one step, and out.
    static const KeyStroke KEYS[] = {key_for_character('2'),    key_for_character('\r'),
                                     key_for_character(' '),    key_for_character('c'),
                                     KeyStroke{0, scan::RIGHT}, key_for_character(' '),
                                     key_for_character('q')};
    if (next_ == 3) screens.plot = m.video;
    if (next_ == 4) screens.cross_hair = m.video;
    if (next_ == 5) screens.moved = m.video;
    keyboard_type(m, KEYS[next_ < 6 ? next_++ : 6]);
  }

 private:
  std::size_t next_ = 0;
};

const PlotScreens& plot_screens() {
  static const PlotScreens screens = [] {
    std::vector<double> x, y;
    for (int i = 0; i < 128; ++i) {
      x.push_back(i * 0.1);
      y.push_back(std::sin(i * 0.1) * 10 + i * 0.1);
    }
    CaptureHost host;
    Machine m(host, Clock::virtual_from(DateTime{}));
    MachineScope scope(m);
    load_program();
    plot_arrays(x.data(), y.data(), int16_t(x.size()), nullptr, nullptr, 0);
    return host.screens;
  }();
  return screens;
}

TerminalGraphics terminal_of(GraphicsProtocol protocol) {
  TerminalGraphics t;
  t.protocol = protocol;
  t.cell_width = 8;
  t.cell_height = 16;
  t.lines = 25;
  return t;
}

double smallest(const std::vector<double>& v) {
  return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

void over_budget(benchmark::State& state, std::size_t bytes, std::size_t budget) {
  if (budget > 0 && bytes > budget) state.SkipWithError("over the budget of bytes");
}

void BM_FullPlotFrame(benchmark::State& state, GraphicsProtocol protocol, std::size_t budget) {
  const PlotScreens& s = plot_screens();
  ImageScreen images(1);
  images.set_terminal(terminal_of(protocol));
  std::size_t bytes = 0;
  for (auto _ : state) {
    images.invalidate();
    bytes = images.update(s.plot).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = double(bytes);
  over_budget(state, bytes, budget);
}
BENCHMARK_CAPTURE(BM_FullPlotFrame, Sixel, GraphicsProtocol::SIXEL, 6 * 1024)
    ->ComputeStatistics("min", smallest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FullPlotFrame, Kitty, GraphicsProtocol::KITTY, 0)
    ->ComputeStatistics("min", smallest)
    ->Unit(benchmark::kMicrosecond);

// One step there and one back per iteration, each sent as the terminal would
// get it; the time is per step.
void BM_CrossHairStep(benchmark::State& state, GraphicsProtocol protocol, std::size_t budget) {
  const PlotScreens& s = plot_screens();
  ImageScreen images(1);
  images.set_terminal(terminal_of(protocol));
  images.update(s.cross_hair);
  std::size_t largest = 0, total = 0;
  for (auto _ : state) {
    const std::size_t there = images.update(s.moved).size();
    const std::size_t back = images.update(s.cross_hair).size();
    largest = std::max({largest, there, back});
    total += there + back;
    benchmark::DoNotOptimize(largest);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 2);
  // Kitty's patches are now and then folded into a whole picture again.
  state.counters["bytes"] = double(largest);
  state.counters["mean_bytes"] =
      double(total) / double(std::max<int64_t>(state.iterations(), 1) * 2);
  state.counters["us_per_step"] = benchmark::Counter(
      double(state.iterations()) * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  over_budget(state, largest, budget);
}
BENCHMARK_CAPTURE(BM_CrossHairStep, Sixel, GraphicsProtocol::SIXEL, 1500)
    ->ComputeStatistics("min", smallest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CrossHairStep, Kitty, GraphicsProtocol::KITTY, 0)
    ->ComputeStatistics("min", smallest)
    ->Unit(benchmark::kMicrosecond);

void BM_CrossHairStepSymbols(benchmark::State& state) {
  const PlotScreens& s = plot_screens();
  SymbolScreen symbols;
  ShownScreen shown;
  CellGrid grid;
  std::vector<uint16_t> changed;
  symbols.render(s.cross_hair, &grid);
  shown.take_changes(grid, &changed);
  std::size_t cells = 0;
  for (auto _ : state) {
    symbols.render(s.moved, &grid);
    shown.take_changes(grid, &changed);
    cells = std::max(cells, changed.size());
    symbols.render(s.cross_hair, &grid);
    shown.take_changes(grid, &changed);
    benchmark::DoNotOptimize(cells);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 2);
  state.counters["cells"] = double(cells);
  state.counters["us_per_step"] = benchmark::Counter(
      double(state.iterations()) * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CrossHairStepSymbols)
    ->ComputeStatistics("min", smallest)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace movilex
