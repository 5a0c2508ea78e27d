#include "plot/graphics.h"

#include <algorithm>
#include <cstdlib>

#include "platform/video.h"
#include "shell/console.h"

namespace movilex {

namespace {

// One byte's change to display memory, as poke_byte makes it: the byte is
// ANDed with `and_mask`, then XORed with `xor_value`.
struct BytePoke {
  unsigned offset = 0;
  unsigned and_mask = 0xFF;
  unsigned xor_value = 0;
};

void apply(const BytePoke& poke) {
  poke_byte(VIDEO_SEGMENT, uint16_t(poke.offset), uint8_t(poke.and_mask), uint8_t(poke.xor_value));
}

// The pixels of one colour in one mode: mode 6 has eight pixels a byte, the
// leftmost in the high bit, every other mode is taken as mode 4 with four of
// two bits. A pixel clears its bits and sets the colour's there, or with
// XOR_BIT leaves the byte and flips the colour's bits.
class PixelForm {
 public:
  PixelForm(uint8_t mode, int colour)
      : high_resolution_(mode == BIOS_HIGH_RESOLUTION),
        width_(unsigned(graphics_width(mode))),
        xor_bit_((colour & XOR_BIT) != 0),
        // The colour's bits in every pixel of a byte.
        value_(high_resolution_ ? ((colour & 1) ? 0xFFu : 0u) : (unsigned(colour) & 3) * 0x55u) {}

  // The change the pixel of (x, y) makes to its byte, or false for a point
  // off the screen.
  bool poke_of(int x, int y, BytePoke& poke) const {
    if (unsigned(x) >= width_ || unsigned(y) >= unsigned(GRAPHICS_LINES)) return false;
    const auto ux = unsigned(x);
    unsigned bits;
    if (high_resolution_) {
      poke.offset = unsigned(scan_line_offset(y)) + (ux >> 3);
      bits = 0x80u >> (ux & 7);
    } else {
      poke.offset = unsigned(scan_line_offset(y)) + (ux >> 2);
      bits = 0xC0u >> (2 * (ux & 3));
    }
    poke.and_mask = xor_bit_ ? 0xFFu : (0xFFu & ~bits);
    poke.xor_value = value_ & bits;
    return true;
  }

  // The pixels from x0 to x1 (x0 <= x1) on line y, one poke a byte: they
  // are different pixels, so that their changes to a byte are one change.
  void row(int x0, int x1, int y) const {
    if (unsigned(y) >= unsigned(GRAPHICS_LINES) || x1 < 0 || x0 >= int(width_)) return;
    const unsigned first = unsigned(x0 < 0 ? 0 : x0);
    const unsigned last = unsigned(x1) >= width_ ? width_ - 1 : unsigned(x1);
    const unsigned per_byte_log = high_resolution_ ? 3 : 2;
    const unsigned per_byte = 1u << per_byte_log;
    const unsigned line = unsigned(scan_line_offset(y));
    for (unsigned x = first; x <= last;) {
      const unsigned byte = x >> per_byte_log;
      const unsigned end = std::min(last, (byte << per_byte_log) + per_byte - 1);
      // The bits of pixels x..end of this byte.
      const unsigned pixel_bits = high_resolution_ ? 1 : 2;
      const unsigned from = (x & (per_byte - 1)) * pixel_bits;
      const unsigned count = (end - x + 1) * pixel_bits;
      const unsigned bits = ((0xFFu >> from) & ~(0xFFu >> (from + count))) & 0xFFu;
      apply({line + byte, xor_bit_ ? 0xFFu : (0xFFu & ~bits), value_ & bits});
      x = end + 1;
    }
  }

 private:
  bool high_resolution_;
  unsigned width_;
  bool xor_bit_;
  unsigned value_;
};

// The pixels of a line, a byte at a time: the changes that successive pixels
// make to one byte are composed into one poke, which leaves the byte as the
// pokes one by one would, in the same order ((b AND a1 XOR x1) AND a2 XOR x2
// is b AND (a1 AND a2) XOR ((x1 AND a2) XOR x2)), XOR pixels included.
class LinePixels {
 public:
  explicit LinePixels(const PixelForm& form) : form_(form) {}
  LinePixels(const LinePixels&) = delete;
  LinePixels& operator=(const LinePixels&) = delete;
  ~LinePixels() {
    if (pending_) apply(poke_);
  }

  void add(int x, int y) {
    BytePoke next;
    if (!form_.poke_of(x, y, next)) return;
    if (pending_ && next.offset == poke_.offset) {
      poke_.xor_value = (poke_.xor_value & next.and_mask) ^ next.xor_value;
      poke_.and_mask &= next.and_mask;
      return;
    }
    if (pending_) apply(poke_);
    poke_ = next;
    pending_ = true;
  }

 private:
  const PixelForm& form_;
  bool pending_ = false;
  BytePoke poke_;
};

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
  BytePoke poke;
  if (PixelForm(screen_state().mode, colour).poke_of(x, y, poke)) apply(poke);
}

void draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  const PixelForm form(screen_state().mode, colour);
  const int dx = x2 - x1, dy = y2 - y1;
  const int ax = std::abs(dx), ay = std::abs(dy);

  if (ay == 0) {
    form.row(x1 < x2 ? x1 : x2, x1 < x2 ? x2 : x1, y1);
    return;
  }
  LinePixels pixels(form);
  if (ax == 0) {
    const int top = y1 < y2 ? y1 : y2;
    for (int i = 0; i <= ay; ++i) pixels.add(x1, top + i);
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
    pixels.add(x, y);
    for (int i = 0; i < ay; ++i) {
      ++y;
      if (d < 0) {
        d += straight;
      } else {
        x += minor_step;
        d += diagonal;
      }
      pixels.add(x, y);
    }
  } else {
    int x = x1 < x2 ? x1 : x2;
    int y = x1 < x2 ? y1 : y2;
    int d = 2 * ay - ax;
    const int straight = 2 * ay, diagonal = 2 * (ay - ax);
    pixels.add(x, y);
    for (int i = 0; i < ax; ++i) {
      ++x;
      if (d < 0) {
        d += straight;
      } else {
        y += minor_step;
        d += diagonal;
      }
      pixels.add(x, y);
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
