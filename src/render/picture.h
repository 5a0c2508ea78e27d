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

// The screen 640 pixels across, one scan line at a time, packed as display
// memory packs the graphics modes (and as PNG packs pixels): `bits` a pixel,
// the leftmost in the high bits of its byte. An encoder takes it line by line
// with no picture in between: in mode 6 a line is display memory itself.
class PackedScreen {
 public:
  explicit PackedScreen(const VideoState& video, BlinkPhase blink = {});

  // 1 for two colours or fewer (mode 6, a mode the adapter lacks), 2 for
  // four (modes 4 and 5, each pixel twice across), 4 for the text modes.
  int bits() const { return bits_; }
  // As render_indexed has it: a pixel's value indexes it.
  const std::vector<uint32_t>& palette() const { return palette_; }
  int line_bytes() const { return 640 * bits_ / 8; }
  // Scan line `line` (0 to 199) into `out`, line_bytes() long.
  void line(int line, uint8_t* out) const;

 private:
  const VideoState& video_;
  BlinkPhase blink_;
  int bits_ = 1;
  std::vector<uint32_t> palette_;
  uint8_t cursor_lines_ = 0;  // the cursor's scan lines of its cell, bit n for line n
};

// What a person sees: 640x400, every scan line twice, and the 320-pixel
// modes twice as wide.
Picture render_screen(const VideoState& video, bool blink_phase_on = true);
Picture render_screen(const VideoState& video, BlinkPhase blink);

}  // namespace movilex
