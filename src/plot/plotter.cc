#include "plot/plotter.h"

#include <cfloat>
#include <cmath>

#include "data/input_fields.h"
#include "platform/plot_shapes.h"
#include "plot/graphics.h"
#include "plot/plot_commands.h"
#include "plot/plot_window.h"
#include "runtime/arithmetic_error.h"
#include "runtime/format.h"
#include "shell/console.h"
#include "shell/screens.h"

namespace movilex {

namespace {

constexpr int16_t FRAME_LEFT = 96;  // twelve text columns of margin for the labels

// Step 2 of a run: the graphics mode and, for mode 1, the colours. Sets the
// run's choices and the frame's height; gives the frame's right edge.
int16_t ask_graphics_mode(PlotRun& run) {
  PlotWindow& w = plot_window();
  for (;;) {
    set_cursor(7, 0);
    const int16_t mode =
        input_integer("                Enter the IBM graphics mode <1 or 2>  ", 0, 0, 2);
    if (mode == HIGH_RESOLUTION) {
      run.graphics_mode = HIGH_RESOLUTION;
      run.plot_colour = 1;
      run.palette_id = 2;
      run.palette_value = 3;
      w.height = 177;
      return 629;
    }
    if (mode == MEDIUM_RESOLUTION) {
      run.graphics_mode = MEDIUM_RESOLUTION;
      // Each prompt starts with a line feed, one row below the last answer.
      run.palette_id = input_integer("\n                Enter the backround color ", 0, 0, 7);
      run.palette_value = input_integer("\n                Enter the forground color ", 0, 0, 14);
      run.plot_colour = input_integer("\n                Enter the plot color      ", 0, 0, 14);
      w.height = 175;
      return 319;
    }
    error_tone();
  }
}

// A range without extent would make the scale divide by zero: it is opened
// by 1 on each side, so the points stand in the middle of the frame. Values
// so large that 1 is lost in their precision are opened by a few units of
// their last place instead.
void widen_if_flat(double& low, double& high) {
  if (low != high) return;
  const double value = low;
  const double margin = std::fmax(1.0, std::fabs(value) * 0x1p-50);
  low = value - margin;
  high = value + margin;
}

// Pixels per unit along one axis, always finite and never zero, so that
// the mapping and its inverse (the cross-hair's read-out) stay finite. Data
// near both ends of the double range (Y from -1.7E308 to 1.7E308) give an
// extent beyond the largest double: the scale is then taken from the halves
// of the pixels and of the limits, which is the same scale. An extent so
// small that the pixels per unit would pass the largest double is opened
// about its middle to the narrowest window whose scale fits.
double axis_scale(int16_t pixels, double& low, double& high) {
  widen_if_flat(low, high);
  const double extent = high - low;
  if (std::isinf(extent)) return (pixels / 2.0) / (high / 2.0 - low / 2.0);
  if (std::isfinite(pixels / extent)) return pixels / extent;
  const double middle = low / 2.0 + high / 2.0;
  const double half = std::copysign(pixels / DBL_MAX, extent);
  low = middle - half;
  high = middle + half;
  return pixels / (high - low);
}

void set_scale(PlotRun& run) {
  PlotWindow& w = plot_window();
  w.y_scale = axis_scale(w.height, run.ymin, run.ymax);
  w.y_offset = run.ymin * w.y_scale;
  w.x_scale = axis_scale(w.width, run.xmin, run.xmax);
  w.x_offset = run.xmin * w.x_scale;
}

// Each label is seven cells, the closing zero of its text drawn as a blank;
// the value goes one row lower, after one blank.
void draw_range_labels(const PlotRun& run) {
  put_text_at(1, 1, "X Min.", 7, 9);
  print("\n %5.3e", run.xmin);
  put_text_at(4, 1, "X Max.", 7, 9);
  print("\n %5.3e", run.xmax);
  put_text_at(8, 1, "Y Min.", 7, 9);
  print("\n %5.3e", run.ymin);
  put_text_at(11, 1, "Y Max.", 7, 9);
  print("\n %5.3e", run.ymax);
}

// A zero line stands only where zero lies within the window. Its "0." label
// comes first, so the line is drawn over it. The position is tested while
// still a double: a narrow window far from zero puts it beyond any whole
// number, and a line that is not drawn must not report an overflow.
void draw_zero_lines() {
  const PlotWindow& w = plot_window();
  if (w.x_offset < 0) {
    const double x_zero = std::trunc(w.left - w.x_offset);
    if (x_zero <= w.left + w.width) {
      const int16_t xz = int16_t(x_zero);
      put_text_at(22, to_int16(xz / 8.0 - 1), "0.", 2, 14);
      draw_line(xz, 0, xz, w.height, 1);
    }
  }
  if (w.y_offset < 0) {
    const double y_zero = std::trunc(w.height + w.y_offset);
    if (y_zero >= 0) {
      const int16_t yz = int16_t(y_zero);
      put_text_at(to_int16(yz / 8.0), 10, "0.", 2, 14);
      draw_line(w.left, yz, int16_t(w.left + w.width), yz, 1);
    }
  }
}

// The set's points joined in order. Under the threshold every point but the
// last gets a marker: a plus sign for the first set, a small square for the
// second. The threshold looks at the set's whole count, even after a zoom.
void draw_point_set(const PointSet& set, int16_t colour, bool markers, bool square) {
  const PlotWindow& w = plot_window();
  for (int16_t i = set.start; i < set.end - 1; ++i) {
    const Pixel a = map_point(w, set.x[i], set.y[i]);
    const Pixel b = map_point(w, set.x[i + 1], set.y[i + 1]);
    draw_line(a.x, a.y, b.x, b.y, colour);
    if (!markers) continue;
    if (square) {
      constexpr int r = SQUARE_MARKER_REACH;
      draw_box(int16_t(a.x - r), int16_t(a.y - r), int16_t(a.x + r), int16_t(a.y + r), 1);
    } else {
      for (const ShapeStroke& s : PLUS_MARKER) {
        draw_line(int16_t(a.x + s.x0), int16_t(a.y + s.y0), int16_t(a.x + s.x1),
                  int16_t(a.y + s.y1), colour);
      }
    }
  }
}

void draw_plot(const PlotRun& run) {
  const PlotWindow& w = plot_window();
  draw_range_labels(run);
  draw_box(0, 0, FRAME_LEFT - 16, 110, 1);  // the label box
  draw_box(w.left, 0, int16_t(w.left + w.width), w.height, 1);
  draw_ticks();
  draw_zero_lines();

  const int16_t threshold = int16_t(run.graphics_mode * 240 / 8);
  const PointSet& first = run.sets[0];
  if (first.count > 0) {
    const bool markers = first.count < threshold;
    draw_point_set(first, run.plot_colour, markers, false);
    if (markers) {
      put_text_at(15, 1, "# 1 = ", 7, 12);
      put_text_at(15, 7, " +", 2, 7);
    }
  }
  const PointSet& second = run.sets[1];
  if (second.count > 0) {
    const bool markers = second.count < threshold;
    draw_point_set(second, 1, markers, true);
    if (markers) {
      put_text_at(17, 1, "# 2 = ", 7, 12);
      draw_box(62, 138, 66, 142, 1);
    }
  }
}

}  // namespace

void draw_ticks() {
  const PlotWindow& w = plot_window();
  for (int16_t k = 1; k <= TICK_COLUMNS; ++k) {
    const int16_t x = tick_column_x(w, k);
    draw_line(x, int16_t(w.height + 2), x, int16_t(w.height - 2), 1);
  }
  for (int16_t k = 1; k <= TICK_ROWS; ++k) {
    const int16_t y = tick_row_y(w, k);
    draw_line(int16_t(w.left + 2), y, int16_t(w.left - 2), y, 1);
  }
}

void plot_arrays(const double* x1, const double* y1, int16_t count1, const double* x2,
                 const double* y2, int16_t count2) {
  PlotRun run;
  run.sets[0] = {x1, y1, count1, 0, count1};
  run.sets[1] = {x2, y2, count2, 0, count2};
  PlotWindow& w = plot_window();
  do {
    // Every run starts afresh: a rescale or zoom holds for one drawing.
    show_screen_header("Screen Plotter Module");
    for (PointSet& set : run.sets) {
      set.start = 0;
      set.end = set.count;
    }
    const int16_t right_edge = ask_graphics_mode(run);
    find_plot_range(run);
    w.left = FRAME_LEFT;
    w.width = int16_t(right_edge - FRAME_LEFT);
    range_dialog(run);
    set_scale(run);

    get_video_mode();
    cursor_off();
    set_screen_mode(run.graphics_mode);
    set_palette(run.palette_id, run.palette_value);
    draw_plot(run);
  } while (plot_command_bar(run.graphics_mode) == PlotCommand::REDRAW);
}

}  // namespace movilex
