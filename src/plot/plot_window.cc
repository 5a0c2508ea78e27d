#include "plot/plot_window.h"

#include "platform/machine.h"

namespace movilex {

namespace {

// The search start values, written exactly (with their bit patterns): they
// are a little off the round numbers 100000 and -1000000.
const double MINIMUM_START = 0x1.869FFFFFFFFFEp+16;   // bits 40F869FFFFFFFFFE
const double MAXIMUM_START = -0x1.E847FFFFFFFFCp+19;  // bits C12E847FFFFFFFFC

// Holds v within [low, high]; a value that is not a number goes to low, so
// that whatever the data the result converts to a whole number safely.
double hold(double v, double low, double high) {
  if (v > high) return high;
  if (v >= low) return v;
  return low;
}

}  // namespace

PlotWindow& plot_window() {
  return machine().program_data<PlotWindow>();
}

double column_minimum(const double* column, int16_t start, int16_t end) {
  double least = MINIMUM_START;
  for (int16_t i = start; i < end; ++i) {
    if (column[i] < least) least = column[i];
  }
  return least;
}

double column_maximum(const double* column, int16_t start, int16_t end) {
  double most = MAXIMUM_START;
  for (int16_t i = start; i < end; ++i) {
    if (column[i] > most) most = column[i];
  }
  return most;
}

void find_plot_range(PlotRun& run) {
  // A set left out has an empty index range, so its searches give the start
  // values and the window comes from the other set alone.
  const PointSet& a = run.sets[0];
  const PointSet& b = run.sets[1];
  const double ax_min = column_minimum(a.x, a.start, a.end);
  const double bx_min = column_minimum(b.x, b.start, b.end);
  const double ax_max = column_maximum(a.x, a.start, a.end);
  const double bx_max = column_maximum(b.x, b.start, b.end);
  const double ay_min = column_minimum(a.y, a.start, a.end);
  const double by_min = column_minimum(b.y, b.start, b.end);
  const double ay_max = column_maximum(a.y, a.start, a.end);
  const double by_max = column_maximum(b.y, b.start, b.end);
  run.xmin = ax_min < bx_min ? ax_min : bx_min;
  run.xmax = ax_max > bx_max ? ax_max : bx_max;
  run.ymin = ay_min < by_min ? ay_min : by_min;
  run.ymax = ay_max > by_max ? ay_max : by_max;
}

int16_t tick_column_x(const PlotWindow& w, int16_t k) {
  return int16_t(w.left + k * int16_t(w.width / 11));
}

int16_t tick_row_y(const PlotWindow& w, int16_t k) {
  return int16_t(k * int16_t(w.height / 10));
}

Pixel map_point(const PlotWindow& w, double x, double y) {
  const double px = (x * w.x_scale - w.x_offset) + w.left;
  const double py = w.height - (y * w.y_scale - w.y_offset);
  return {int16_t(hold(px, w.left, w.left + w.width)), int16_t(hold(py, 0, w.height))};
}

}  // namespace movilex
