#include "plot/plot_commands.h"

#include <cfloat>
#include <cmath>

#include "data/input_fields.h"
#include "platform/ascii_case.h"
#include "platform/machine.h"
#include "platform/plot_shapes.h"
#include "plot/graphics.h"
#include "runtime/format.h"
#include "shell/console.h"
#include "shell/screens.h"

namespace movilex {

namespace {

constexpr double RANGE_LIMIT = 60000000.0;
constexpr int16_t CROSS_HAIR_COLOUR = XOR_BIT | 1;

// One key from DOS without echo, A to Z folded to lower case. The scan
// codes of F9, Home, PgDn and Ins read as c, g, q and r.
uint8_t read_plot_key() {
  return ascii_lower(read_single_key(KeyEcho::OFF));
}

// Returns to text, 80 columns, whichever graphics mode was on: mode 4
// comes back in 40-column mode 0 first.
void leave_graphics() {
  set_screen_mode(BACK_TO_TEXT);
  set_text_columns(80);
}

}  // namespace

void range_dialog(PlotRun& run) {
  set_cursor(6, 1);
  clear_to_eos();
  // A count one above the text's length writes its closing zero as a blank.
  put_text_at(7, 16, "Press  '", 8, 7);
  put_text_at(7, 24, "S", 1, 12);
  put_text_at(7, 25, "' to rescale or '", 17, 7);
  put_text_at(7, 42, "Z", 1, 12);
  put_text_at(7, 43, "' for Zoom", 11, 7);
  put_text_at(8, 16, "or the ", 7, 7);
  put_text_at(8, 24, "[Space Bar]", 11, 12);
  put_text_at(8, 36, " to continue", 12, 7);

  const uint8_t key = read_plot_key();
  if (key == ' ') return;

  show_screen_header("Screen Plotter Module");
  set_cursor(6, 0);
  print("   \n");
  print("\t  X  Minimum = %+e ", run.xmin);
  print("\t X  Maximum = %+e \n", run.xmax);
  print("\t  Y  Minimum = %+e ", run.ymin);
  print("\t Y  Maximum = %+e \n\n", run.ymax);
  print("   \n");

  if (key == 's') {
    // Taken as typed: nothing ties them to the data or to each other.
    run.xmin =
        input_real("                Enter a new minimum X .......: ", 0, -RANGE_LIMIT, RANGE_LIMIT);
    run.xmax =
        input_real("                Enter a new maximum X .......: ", 0, -RANGE_LIMIT, RANGE_LIMIT);
    run.ymin =
        input_real("                Enter a new minimum Y .......: ", 0, -RANGE_LIMIT, RANGE_LIMIT);
    run.ymax =
        input_real("                Enter a new maximum Y .......: ", 0, -RANGE_LIMIT, RANGE_LIMIT);
  } else if (key == 'z' && run.xmin <= run.xmax) {
    // Without any point the window is empty (its minimum above its maximum)
    // and no start could be accepted: there is nothing to zoom into, so the
    // key goes on as a plain continue.
    run.xmin = input_real("                Enter the X to start at .....: ", 0, run.xmin, run.xmax);
    run.xmax = input_real("                Enter the X to stop at ......: ", 0, run.xmin, run.xmax);
    for (PointSet& set : run.sets) {
      if (set.count == 0) continue;
      set.start = zoom_start_index(run.xmin, set.x, set.count);
      set.end = zoom_end_index(run.xmax, set.x, set.count);
    }
    // The typed values only choose the points; the window is theirs.
    find_plot_range(run);
  }
}

namespace {

// The index of the first point whose X is above the value, or count.
int16_t first_above(double value, const double* column, int16_t count) {
  int16_t j = 0;
  while (j < count && !(column[j] > value)) ++j;
  return j;
}

}  // namespace

int16_t zoom_start_index(double value, const double* column, int16_t count) {
  const int16_t j = first_above(value, column, count);
  return j > 0 ? int16_t(j - 1) : int16_t(0);
}

int16_t zoom_end_index(double value, const double* column, int16_t count) {
  const int16_t j = first_above(value, column, count);
  return j < count ? int16_t(j + 1) : count;
}

PlotCommand plot_command_bar(int16_t graphics_mode) {
  for (;;) {
    if (graphics_mode == HIGH_RESOLUTION) {
      put_text_at(24, 17, "Redraw   -   Cursor   -    Quit   -   Grid  ", 44, 9);
    } else {
      put_text_at(24, 1, "Redraw  -  Cursor  -  Quit  -  Grid ", 36, 9);
    }
    switch (read_plot_key()) {
      case 'r': leave_graphics(); return PlotCommand::REDRAW;
      case 'c':
        set_cursor(24, 2);
        clear_to_eol();
        run_cross_hair(graphics_mode);
        cursor_on();
        break;
      case 'g': draw_grid(); break;
      case 'q': leave_graphics(); return PlotCommand::QUIT;
      default: break;
    }
  }
}

void draw_grid() {
  const PlotWindow& w = plot_window();
  for (int16_t k = 1; k <= TICK_COLUMNS; ++k) {
    const int16_t x = tick_column_x(w, k);
    draw_line(x, 0, x, w.height, 1);
  }
  for (int16_t k = 1; k <= TICK_ROWS; ++k) {
    const int16_t y = tick_row_y(w, k);
    draw_line(int16_t(w.left + w.width), y, w.left, y, 1);
  }
}

void run_cross_hair(int16_t graphics_mode) {
  const PlotWindow& w = plot_window();
  const int x_low = w.left + 4, x_high = w.left + w.width;
  const int y_low = 3, y_high = w.height;
  int16_t step = 1;
  // One pixel left of the limits: the first horizontal move brings it in.
  int16_t x = int16_t(w.left + 3);
  int16_t y = 3;
  draw_cross_hair(x, y, CROSS_HAIR_COLOUR, graphics_mode);

  for (;;) {
    const KeyCode key = read_key();
    int new_x = x, new_y = y;
    switch (key) {
      case ' ':
        // The cross goes with the read-out: the picture is left as it was.
        draw_cross_hair(x, y, CROSS_HAIR_COLOUR, graphics_mode);
        set_cursor(23, 1);
        clear_to_eos();
        return;
      case KEY_UP:
        new_y = y - step;
        if (new_y < y_low) new_y = y_low;
        break;
      case KEY_DOWN:
        new_y = y + step;
        if (new_y > y_high) new_y = y_high;
        break;
      case KEY_LEFT:
        new_x = x - step;
        if (new_x < x_low) new_x = x_low;
        break;
      case KEY_RIGHT:
        new_x = x + step;
        if (new_x > x_high) new_x = x_high;
        break;
      case KEY_INS: ++step; continue;
      case KEY_DEL:
        if (step > 1) --step;
        continue;
      default: error_tone(); continue;
    }
    // Even a move that the limit cancels erases, redraws and prints.
    draw_cross_hair(x, y, CROSS_HAIR_COLOUR, graphics_mode);
    x = int16_t(new_x);
    y = int16_t(new_y);
    draw_cross_hair(x, y, CROSS_HAIR_COLOUR, graphics_mode);
    show_cross_hair_position(x, y, graphics_mode);
  }
}

void draw_cross_hair(int16_t x, int16_t y, int16_t colour, int16_t graphics_mode) {
  // In mode 4 the cross is the XOR of pixel value 2, which shows on every
  // colour of the picture.
  if (graphics_mode == MEDIUM_RESOLUTION) ++colour;
  for (const ShapeStroke& s : CROSS_HAIR_ARMS) {
    draw_line(int16_t(x + s.x0), int16_t(y + s.y0), int16_t(x + s.x1), int16_t(y + s.y1), colour);
  }
}

namespace {

// The inverse of the mapping along one axis, without its truncation: the
// frame's edges show the window's limits. Every pixel of the frame stands
// for a value within the window, which is finite; only rounding, in a window
// that reaches the end of the double range, can carry the quotient past it,
// and the read-out is then that end. The scale is never zero (the plot
// makes it so), so no division here is by zero.
double pixel_value(double pixels, double offset, double scale) {
  const double value = (pixels + offset) / scale;
  if (std::fabs(value) >= DBL_MAX) return std::copysign(DBL_MAX, value);
  return value;
}

}  // namespace

void show_cross_hair_position(int16_t x, int16_t y, int16_t graphics_mode) {
  const PlotWindow& w = plot_window();
  const double data_x = pixel_value(double(x - w.left), w.x_offset, w.x_scale);
  const double data_y = pixel_value(double(w.height - y), w.y_offset, w.y_scale);
  const bool wide = graphics_mode == HIGH_RESOLUTION;
  set_cursor(23, wide ? 11 : 4);
  print("X @ %+5.3e ", data_x);
  if (wide) {
    set_cursor(23, 45);
    print("[ Space Bar ] to Quit ");
  } else {
    set_cursor(23, 20);
    print("[ Space ] to Quit ");
  }
  set_cursor(24, wide ? 11 : 4);
  print("Y @ %+5.3e ", data_y);
}

}  // namespace movilex
