#pragma once
// The screen plotter: one or two point sets drawn in a scaled, labelled frame
// on the graphics screen.

#include <cstdint>

namespace movilex {

// Leaves the screen in 80-column text mode, cleared. A count of 0 leaves
// that set out.
void plot_arrays(const double* x1, const double* y1, int16_t count1, const double* x2,
                 const double* y2, int16_t count2);

// Tick marks across the bottom and left edges of the frame: the bottom edge
// cut in 11 parts, the left edge in 10.
void draw_ticks();

}  // namespace movilex
