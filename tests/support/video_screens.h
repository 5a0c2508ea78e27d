#pragma once
// Screens made by hand, without a machine or the program, for the tests of
// what shows display memory: the renderer and the front-ends.

#include <cstdint>

#include "platform/video.h"

namespace movilex::testing {

// A text mode with every cell a blank in attribute 07h.
VideoState text_screen(uint8_t mode);
// A graphics mode (4 or 6) all in the background, with the colour select
// the plotter gives it: 3Fh (white on black) in mode 6, 30h in mode 4.
VideoState blank_graphics_screen(uint8_t mode);
// A graphics mode with something on it: a diagonal in mode 6, four bands of
// the four pixel values (50 lines each) in mode 4.
VideoState patterned_graphics_screen(uint8_t mode);

// A text cell's character and attribute.
void put_cell(VideoState& video, int row, int col, uint8_t character, uint8_t attribute);
// A pixel of a graphics mode to `value` (0 or 1 in mode 6, 0 to 3 in mode 4).
void put_pixel(VideoState& video, int x, int y, int value);

}  // namespace movilex::testing
