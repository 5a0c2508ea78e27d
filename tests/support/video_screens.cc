/*
 * Builds display memory directly, without running the program. The screen makers set the mode and
 * the column count first, because put_cell and put_pixel work out their addresses from them.
 */
#include "support/video_screens.h"

#include <cstddef>

namespace movilex::testing {

VideoState text_screen(uint8_t mode) {
  VideoState v;
  v.mode = mode;
  v.columns = uint8_t(columns_of_mode(mode));
  for (int i = 0; i < VIDEO_MEMORY_SIZE; i += 2) {
    v.memory[std::size_t(i)] = ' ';
    v.memory[std::size_t(i) + 1] = 0x07;
  }
  return v;
}

VideoState blank_graphics_screen(uint8_t mode) {
  VideoState v;
  v.mode = mode;
  v.columns = uint8_t(columns_of_mode(mode));
  v.colour_select = mode == 6 ? 0x3F : 0x30;
  return v;
}

VideoState patterned_graphics_screen(uint8_t mode) {
  VideoState v = blank_graphics_screen(mode);
  for (int y = 0; y < GRAPHICS_LINES; ++y) {
    if (mode == 6) {
      put_pixel(v, y * 3, y, 1);
    } else {
      for (int x = 0; x < 320; ++x) put_pixel(v, x, y, y / 50);
    }
  }
  return v;
}

void put_cell(VideoState& v, int row, int col, uint8_t character, uint8_t attribute) {
  // Two bytes a cell: row 2, column 5 of 80 columns is at offset 330.
  const std::size_t o = std::size_t(row * v.columns + col) * 2;
  v.memory[o] = character;
  v.memory[o + 1] = attribute;
}

void put_pixel(VideoState& v, int x, int y, int value) {
  const std::size_t line = std::size_t(scan_line_offset(y));
  if (v.mode == 6) {
    uint8_t& b = v.memory[line + std::size_t(x / 8)];
    // The leftmost pixel is the highest bit: x = 10 is bit 0x20 of byte 1.
    const auto bit = uint8_t(0x80 >> (x % 8));
    b = uint8_t(value ? (b | bit) : (b & ~bit));
  } else {
    uint8_t& b = v.memory[line + std::size_t(x / 4)];
    // Four pixels a byte, the leftmost highest: x = 5 is in byte 1, shifted by 4.
    const int shift = 2 * (3 - x % 4);
    b = uint8_t((b & ~(3 << shift)) | ((value & 3) << shift));
  }
}

}  // namespace movilex::testing
