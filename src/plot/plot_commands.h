#pragma once
// The two stops of a plot run: the range dialog before drawing (continue,
// rescale or zoom) and the command bar on the finished picture (Redraw,
// Cursor, Quit, Grid), with the grid and the cross-hair read-out.

#include <cstdint>

#include "plot/plot_window.h"

namespace movilex {

// Still in text mode: asks whether to rescale (S), zoom (Z) or go on (the
// space bar). A rescale replaces the window range by four typed values; a
// zoom narrows the index ranges to a typed span of X and takes the window
// from the points it chose. Any other key goes on as the space bar does.
void range_dialog(PlotRun& run);

// For a zoom to start at `value`: the last point before the first one whose
// X is above it (at least 0). For ascending X, the last point at or below it.
int16_t zoom_start_index(double value, const double* column, int16_t count);
// For a zoom to stop at `value`: one past the first point whose X is above
// it, or count when there is none. For ascending X this includes the first
// point beyond the stop.
int16_t zoom_end_index(double value, const double* column, int16_t count);

enum class PlotCommand { REDRAW, QUIT };

// Shows the command bar on row 24 and runs Cursor and Grid until the user
// chooses Redraw or Quit; both leave the screen in 80-column text mode.
PlotCommand plot_command_bar(int16_t graphics_mode);

// Lines across the frame at the tick marks; drawn again it changes nothing.
void draw_grid();

// Moves a small cross over the picture with the arrow keys (Ins and Del
// change the step) and shows its position in data units, until Space.
void run_cross_hair(int16_t graphics_mode);
// Four arms of three pixels around (x, y), the centre left out. Used with
// XOR_BIT, a second drawing in the same place erases it.
void draw_cross_hair(int16_t x, int16_t y, int16_t colour, int16_t graphics_mode);
// The read-out on rows 23 and 24: the pixel's X and Y in data units.
void show_cross_hair_position(int16_t x, int16_t y, int16_t graphics_mode);

}  // namespace movilex
