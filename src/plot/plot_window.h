#pragma once
// What one plot run knows: the point sets with the index ranges drawn, the
// window range in data units, the choices of mode and colour, and the
// frame's geometry with the scale that maps data to pixels. The plot itself,
// the range dialog, the grid and the cross-hair all work from these.

#include <cstdint>

#include "plot/graphics.h"

namespace movilex {

// The frame and the scale of the drawing on the screen. One record for the
// whole program; each run rewrites it before use.
struct PlotWindow {
  int16_t left = 0;       // x of the frame's left edge
  int16_t width = 0;      // the right edge is at left + width
  int16_t height = 0;     // y of the bottom edge; the top edge is at 0
  double x_scale = 0.0;   // pixels per X unit
  double x_offset = 0.0;  // xmin * x_scale
  double y_scale = 0.0;
  double y_offset = 0.0;
};

PlotWindow& plot_window();

// One point set: point i is (x[i], y[i]); indices start to end - 1 are drawn.
struct PointSet {
  const double* x = nullptr;
  const double* y = nullptr;
  int16_t count = 0;  // 0: the set is left out
  int16_t start = 0;
  int16_t end = 0;
};

struct PlotRun {
  PointSet sets[2];
  int16_t graphics_mode = HIGH_RESOLUTION;  // or MEDIUM_RESOLUTION
  int16_t plot_colour = 1;                  // of the first set; the second is always 1
  int16_t palette_id = 2;                   // the palette call made on entering graphics
  int16_t palette_value = 3;
  double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;  // the window range
};

// The smallest of column[start] .. column[end - 1], searched from
// 99999.99999999997 and taking only strictly smaller elements, so an empty
// range gives that value and the minimum is never above it.
double column_minimum(const double* column, int16_t start, int16_t end);
// The largest, searched likewise from -999999.9999999995.
double column_maximum(const double* column, int16_t start, int16_t end);

// The window range from both sets over their index ranges.
void find_plot_range(PlotRun& run);

// Where the tick marks and the grid lines stand: the frame's width in
// elevenths and its height in tenths, whole pixels each, so that ten
// columns (k = 1 to 10) and nine rows (k = 1 to 9) fall inside it.
constexpr int16_t TICK_COLUMNS = 10, TICK_ROWS = 9;
int16_t tick_column_x(const PlotWindow& window, int16_t k);
int16_t tick_row_y(const PlotWindow& window, int16_t k);

struct Pixel {
  int16_t x = 0, y = 0;
};

// A data point as a pixel of the frame. A point outside the window is held
// on the nearest edge, not dropped; the value is held before it becomes a
// whole number, so no distance overflows.
Pixel map_point(const PlotWindow& window, double x, double y);

}  // namespace movilex
