#pragma once
// Display memory turned into pictures: what the adapter puts on the monitor.

#include <cstdint>
#include <vector>

#include "platform/video.h"

namespace movilex {

// Red, green, blue and alpha bytes for each pixel, rows from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  // The colour of a pixel as 0xRRGGBB; 0 outside the picture.
  uint32_t rgb(int x, int y) const;
};

// One byte a pixel, each an index into a palette of at most 16 colours, for
// encoders that work with palettes. In the text modes the index is the colour
// number; in the graphics modes it is the pixel value in display memory.
struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> palette;  // 0xRRGGBB
  std::vector<uint8_t> pixels;
};

constexpr int MAX_SCALE = 8;

// Where the adapter's two blinks stand: blinking characters and the cursor
// blink at different rates, so a live display needs them apart. Off, a
// blinking character shows only its background and the cursor is not drawn.
struct BlinkPhase {
  bool characters_on = true;
  bool cursor_on = true;
};

// The screen at the adapter's own resolution (640x200, or 320x200 in mode 4
// and the 40-column text modes), each pixel repeated `scale_x` times across
// and `scale_y` times down. A scale outside 1 to MAX_SCALE gives an empty
// picture. With the blink phase off, blinking characters show only their
// background and the cursor is not drawn.
IndexedPicture render_indexed(const VideoState& video, int scale_x, int scale_y,
                              bool blink_phase_on = true);
IndexedPicture render_indexed(const VideoState& video, int scale_x, int scale_y, BlinkPhase blink);

// What a person sees: 640x400, every scan line twice, and the 320-pixel
// modes twice as wide.
Picture render_screen(const VideoState& video, bool blink_phase_on = true);
Picture render_screen(const VideoState& video, BlinkPhase blink);

}  // namespace movilex
