#include "plot/graphics.h"

#include <cstdlib>

#include "platform/video.h"
#include "shell/console.h"

namespace movilex {

namespace {

// The pixel of (x, y) in `mode`: mode 6 has eight pixels a byte, every other
// mode is taken as mode 4 with four. The line reads the mode once for all its
// pixels instead of once a pixel.
void write_pixel(uint8_t mode, int x, int y, int colour) {
  const bool high_resolution = mode == BIOS_HIGH_RESOLUTION;
  if (x < 0 || x >= graphics_width(mode) || y < 0 || y >= GRAPHICS_LINES) return;

  const auto ux = unsigned(x);
  const auto line = unsigned(scan_line_offset(y));
  const bool xor_bit = (colour & XOR_BIT) != 0;
  unsigned offset, and_mask, xor_value;
  if (high_resolution) {
    offset = line + (ux >> 3);
    const unsigned m = 0x80u >> (ux & 7);
    and_mask = xor_bit ? 0xFFu : (0xFFu & ~m);
    xor_value = (colour & 1) ? m : 0;
  } else {
    offset = line + (ux >> 2);
    const unsigned s = 2 * (3 - (ux & 3));
    and_mask = xor_bit ? 0xFFu : (0xFFu & ~(3u << s));
    xor_value = (unsigned(colour) & 3) << s;
  }
  poke_byte(VIDEO_SEGMENT, uint16_t(offset), uint8_t(and_mask), uint8_t(xor_value));
}

}  // namespace

void set_screen_mode(int16_t choice) {
  ScreenState& s = screen_state();
  switch (choice) {
    case MEDIUM_RESOLUTION:
      set_video_mode(BIOS_MEDIUM_RESOLUTION);
      s.columns = 40;
      break;
    case HIGH_RESOLUTION:
      set_video_mode(BIOS_HIGH_RESOLUTION);
      s.columns = 80;
      break;
    case BACK_TO_TEXT: set_video_mode(s.columns == 40 ? 0 : 2); break;
    default: break;
  }
}

void set_text_columns(int16_t columns) {
  ScreenState& s = screen_state();
  if (s.mode >= 4 || s.columns == columns || (columns != 40 && columns != 80)) return;
  s.columns = columns;
  set_screen_mode(BACK_TO_TEXT);
}

void plot_pixel(int16_t x, int16_t y, int16_t colour) {
  write_pixel(screen_state().mode, x, y, colour);
}

void draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  const uint8_t mode = screen_state().mode;
  const int dx = x2 - x1, dy = y2 - y1;
  const int ax = std::abs(dx), ay = std::abs(dy);

  if (ax == 0) {
    const int top = y1 < y2 ? y1 : y2;
    for (int i = 0; i <= ay; ++i) write_pixel(mode, x1, top + i, colour);
    return;
  }
  if (ay == 0) {
    const int leftmost = x1 < x2 ? x1 : x2;
    for (int i = 0; i <= ax; ++i) write_pixel(mode, leftmost + i, y1, colour);
    return;
  }

  const int minor_step = ((dx > 0) == (dy > 0)) ? 1 : -1;
  // Always start from the end with the smaller major coordinate: then the
  // pixels do not depend on the order of the ends.
  if (ax < ay) {
    int x = y1 < y2 ? x1 : x2;
    int y = y1 < y2 ? y1 : y2;
    int d = 2 * ax - ay;
    const int straight = 2 * ax, diagonal = 2 * (ax - ay);
    write_pixel(mode, x, y, colour);
    for (int i = 0; i < ay; ++i) {
      ++y;
      if (d < 0) {
        d += straight;
      } else {
        x += minor_step;
        d += diagonal;
      }
      write_pixel(mode, x, y, colour);
    }
  } else {
    int x = x1 < x2 ? x1 : x2;
    int y = x1 < x2 ? y1 : y2;
    int d = 2 * ay - ax;
    const int straight = 2 * ay, diagonal = 2 * (ay - ax);
    write_pixel(mode, x, y, colour);
    for (int i = 0; i < ax; ++i) {
      ++x;
      if (d < 0) {
        d += straight;
      } else {
        y += minor_step;
        d += diagonal;
      }
      write_pixel(mode, x, y, colour);
    }
  }
}

void draw_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  draw_line(x1, y1, x2, y1, colour);
  draw_line(x2, y1, x2, y2, colour);
  draw_line(x2, y2, x1, y2, colour);
  draw_line(x1, y2, x1, y1, colour);
}

}  // namespace movilex
