#include "render/picture.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/font8x8.h"
#include "platform/video.h"
#include "render/cga_palette.h"

namespace movilex {
namespace {

// The bytes of `from` read as a `To`, in memory order, as std::bit_cast
// does; the browser build's C++ library lacks that, its compiler has this.
template <class To, class From>
constexpr To bytes_as(const From& from) {
  static_assert(sizeof(To) == sizeof(From));
  return __builtin_bit_cast(To, from);
}

constexpr int LINES = GRAPHICS_LINES;
constexpr int WIDE = 640;
constexpr int LINE_BYTES = GRAPHICS_LINE_BYTES;

// For each byte, eight bytes in screen order: FFh where its bit is set, from
// bit 7 on the left. One AND/OR then paints eight pixels of a glyph row.
constexpr std::array<uint64_t, 256> SPREAD_BITS = [] {
  std::array<uint64_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    std::array<uint8_t, 8> px{};
    for (int i = 0; i < 8; ++i) px[i] = (b & (0x80 >> i)) ? 0xFF : 0x00;
    t[b] = bytes_as<uint64_t>(px);
  }
  return t;
}();

// For each byte of mode 4, its four 2-bit pixel values in screen order.
constexpr std::array<uint32_t, 256> SPREAD_PAIRS = [] {
  std::array<uint32_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    std::array<uint8_t, 4> px{};
    for (int i = 0; i < 4; ++i) px[i] = uint8_t((b >> (6 - 2 * i)) & 3);
    t[b] = bytes_as<uint32_t>(px);
  }
  return t;
}();

// For each byte of mode 4, its four 2-bit pixels each twice, in screen and
// PNG order: the first byte of the pair is the left one.
constexpr std::array<uint16_t, 256> DOUBLED_PAIRS = [] {
  std::array<uint16_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    unsigned doubled = 0;
    for (int i = 0; i < 4; ++i) {
      const unsigned pixel = (b >> (6 - 2 * i)) & 3;
      doubled = doubled << 4 | pixel << 2 | pixel;
    }
    t[b] = bytes_as<uint16_t>(std::array<uint8_t, 2>{uint8_t(doubled >> 8), uint8_t(doubled)});
  }
  return t;
}();

// For each glyph row, its eight pixels as 4-bit nibbles in PNG order, Fh
// where the bit is set: an 80-column cell's line. A 40-column cell, each
// pixel twice, is a byte a pixel: SPREAD_BITS.
constexpr std::array<uint32_t, 256> NIBBLE_BITS = [] {
  std::array<uint32_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    std::array<uint8_t, 4> px{};
    for (int i = 0; i < 8; ++i) {
      if (b & (0x80 >> i)) px[i / 2] |= uint8_t(i % 2 ? 0x0F : 0xF0);
    }
    t[b] = bytes_as<uint32_t>(px);
  }
  return t;
}();
constexpr uint64_t EVERY_BYTE = 0x0101010101010101ULL;

// A text cell's two colours. Off, a blinking character shows only its
// background.
struct CellColours {
  uint8_t fg, bg;
};
CellColours cell_colours(uint8_t attribute, BlinkPhase blink) {
  const uint8_t bg = (attribute >> 4) & 0x07;
  return {(attribute & 0x80) && !blink.characters_on ? bg : uint8_t(attribute & 0x0F), bg};
}

// The scan lines of its cell that the cursor covers, bit n for line n: start
// to end. Mode 7's cells are 14 lines high on its own monitor; its shape is
// fitted to our 8 rows.
uint8_t cursor_line_mask(const VideoState& v) {
  unsigned mask = 0;
  const int start = v.cursor_start & 0x1F, end = v.cursor_end & 0x1F;
  for (int line = start; line <= end; ++line) {
    const int y = v.mode == 7 ? line * 8 / 14 : line;
    if (y > 7) break;
    mask |= 1u << y;
  }
  return uint8_t(mask);
}

// The screen at its own resolution, before any scaling.
struct Frame {
  int width = WIDE;
  std::vector<uint32_t> palette;
  std::vector<uint8_t> pixels;  // width * LINES
};

void draw_cursor(const VideoState& v, int columns, Frame& f) {
  const int row = v.cursor_row[0], col = v.cursor_col[0];
  if (row >= TEXT_ROWS || col >= columns) return;
  const uint8_t colour = v.memory[(row * columns + col) * 2 + 1] & 0x0F;
  const uint8_t lines = cursor_line_mask(v);
  for (int y = 0; y < 8; ++y) {
    if (lines & (1u << y)) std::memset(&f.pixels[(row * 8 + y) * f.width + col * 8], colour, 8);
  }
}

void draw_text(const VideoState& v, BlinkPhase blink, Frame& f) {
  const int columns = columns_of_mode(v.mode);
  f.width = columns * 8;
  f.palette.assign(CGA_PALETTE.begin(), CGA_PALETTE.end());
  f.pixels.resize(size_t(f.width) * LINES);
  for (int row = 0; row < TEXT_ROWS; ++row) {
    for (int col = 0; col < columns; ++col) {
      const int offset = (row * columns + col) * 2;
      const Glyph& g = glyph(v.memory[offset]);
      const auto [fg, bg] = cell_colours(v.memory[offset + 1], blink);
      const uint64_t fg_fill = fg * EVERY_BYTE, bg_fill = bg * EVERY_BYTE;
      uint8_t* cell = &f.pixels[size_t(row) * 8 * f.width + col * 8];
      for (int y = 0; y < 8; ++y) {
        const uint64_t mask = SPREAD_BITS[g[y]];
        const uint64_t eight = (mask & fg_fill) | (~mask & bg_fill);
        std::memcpy(cell + y * f.width, &eight, 8);
      }
    }
  }
  if (blink.cursor_on && !cursor_hidden(v)) draw_cursor(v, columns, f);
}

void draw_graphics(const VideoState& v, Frame& f) {
  const PixelColours colours = pixel_colours(v.mode, v.colour_select);
  f.width = graphics_width(v.mode);
  f.pixels.assign(size_t(f.width) * LINES, 0);
  if (colours.count == 0) {
    // A mode this adapter does not have shows nothing.
    f.palette = {CGA_PALETTE[0]};
    return;
  }
  f.palette.clear();
  for (int i = 0; i < colours.count; ++i) f.palette.push_back(CGA_PALETTE[colours.colour[i]]);
  for (int y = 0; y < LINES; ++y) {
    const uint8_t* line = &v.memory[scan_line_offset(y)];
    uint8_t* out = &f.pixels[size_t(y) * f.width];
    for (int i = 0; i < LINE_BYTES; ++i) {
      if (colours.count == 4) {
        std::memcpy(out + i * 4, &SPREAD_PAIRS[line[i]], 4);
      } else {
        const uint64_t eight = SPREAD_BITS[line[i]] & EVERY_BYTE;
        std::memcpy(out + i * 8, &eight, 8);
      }
    }
  }
}

Frame draw(const VideoState& v, BlinkPhase blink) {
  Frame f;
  if (is_text_mode(v.mode)) {
    draw_text(v, blink, f);
  } else {
    draw_graphics(v, f);
  }
  return f;
}

}  // namespace

PackedScreen::PackedScreen(const VideoState& video, BlinkPhase blink)
    : video_(video), blink_(blink) {
  if (is_text_mode(video.mode)) {
    bits_ = 4;
    palette_.assign(CGA_PALETTE.begin(), CGA_PALETTE.end());
    if (blink.cursor_on && !cursor_hidden(video)) cursor_lines_ = cursor_line_mask(video);
    return;
  }
  const PixelColours colours = pixel_colours(video.mode, video.colour_select);
  bits_ = colours.count == 4 ? 2 : 1;
  // A mode this adapter does not have shows nothing.
  if (colours.count == 0) palette_ = {CGA_PALETTE[0]};
  for (int i = 0; i < colours.count; ++i) palette_.push_back(CGA_PALETTE[colours.colour[i]]);
}

void PackedScreen::line(int line, uint8_t* out) const {
  const VideoState& v = video_;
  if (bits_ != 4) {
    const uint8_t* in = &v.memory[scan_line_offset(line)];
    if (palette_.size() == 1) {
      std::memset(out, 0, LINE_BYTES);
    } else if (bits_ == 1) {
      std::memcpy(out, in, LINE_BYTES);
    } else {
      for (int i = 0; i < LINE_BYTES; ++i) std::memcpy(out + 2 * i, &DOUBLED_PAIRS[in[i]], 2);
    }
    return;
  }
  const int columns = columns_of_mode(v.mode);
  const int row = line / 8, y = line % 8;
  const int cell_bytes = 4 * WIDE / (columns * 8);  // 4 or 8
  const uint8_t* cells = &v.memory[size_t(row) * columns * 2];
  for (int col = 0; col < columns; ++col) {
    const uint8_t bits = glyph(cells[2 * col])[y];
    const auto [fg, bg] = cell_colours(cells[2 * col + 1], blink_);
    if (cell_bytes == 4) {
      const uint32_t mask = NIBBLE_BITS[bits], fg_fill = fg * 0x11111111u,
                     bg_fill = bg * 0x11111111u;
      const uint32_t pixels = (mask & fg_fill) | (~mask & bg_fill);
      std::memcpy(out + col * 4, &pixels, 4);
    } else {
      const uint64_t mask = SPREAD_BITS[bits], fg_fill = fg * 0x11 * EVERY_BYTE,
                     bg_fill = bg * 0x11 * EVERY_BYTE;
      const uint64_t pixels = (mask & fg_fill) | (~mask & bg_fill);
      std::memcpy(out + col * 8, &pixels, 8);
    }
  }
  if ((cursor_lines_ & (1u << y)) && row == v.cursor_row[0] && v.cursor_col[0] < columns) {
    const uint8_t colour = cells[2 * v.cursor_col[0] + 1] & 0x0F;
    std::memset(out + v.cursor_col[0] * cell_bytes, colour * 0x11, size_t(cell_bytes));
  }
}

uint32_t Picture::rgb(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
  return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

IndexedPicture render_indexed(const VideoState& video, int scale_x, int scale_y,
                              bool blink_phase_on) {
  return render_indexed(video, scale_x, scale_y, BlinkPhase{blink_phase_on, blink_phase_on});
}

IndexedPicture render_indexed(const VideoState& video, int scale_x, int scale_y, BlinkPhase blink) {
  IndexedPicture out;
  if (scale_x < 1 || scale_y < 1 || scale_x > MAX_SCALE || scale_y > MAX_SCALE) return out;
  Frame f = draw(video, blink);
  out.width = f.width * scale_x;
  out.height = LINES * scale_y;
  out.palette = std::move(f.palette);
  if (scale_x == 1 && scale_y == 1) {
    out.pixels = std::move(f.pixels);
    return out;
  }
  out.pixels.resize(size_t(out.width) * out.height);
  for (int y = 0; y < LINES; ++y) {
    const uint8_t* in = &f.pixels[size_t(y) * f.width];
    uint8_t* row = &out.pixels[size_t(y) * scale_y * out.width];
    for (int x = 0; x < f.width; ++x) std::memset(row + x * scale_x, in[x], scale_x);
    for (int r = 1; r < scale_y; ++r) std::memcpy(row + r * out.width, row, out.width);
  }
  return out;
}

Picture render_screen(const VideoState& video, bool blink_phase_on) {
  return render_screen(video, BlinkPhase{blink_phase_on, blink_phase_on});
}

Picture render_screen(const VideoState& video, BlinkPhase blink) {
  Frame f = draw(video, blink);
  std::array<uint32_t, 16> colours{};  // in RGBA byte order
  for (size_t i = 0; i < f.palette.size(); ++i) {
    const uint32_t c = f.palette[i];
    colours[i] = bytes_as<uint32_t>(
        std::array<uint8_t, 4>{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0xFF});
  }
  Picture out;
  out.width = WIDE;
  out.height = LINES * 2;
  out.rgba.resize(size_t(out.width) * out.height * 4);
  const int across = WIDE / f.width;
  const size_t row_bytes = size_t(out.width) * 4;
  for (int y = 0; y < LINES; ++y) {
    const uint8_t* in = &f.pixels[size_t(y) * f.width];
    uint8_t* row = &out.rgba[y * 2 * row_bytes];
    if (across == 1) {
      for (int x = 0; x < f.width; ++x) std::memcpy(row + x * 4, &colours[in[x] & 15], 4);
    } else {
      for (int x = 0; x < f.width; ++x) {
        const uint32_t c = colours[in[x] & 15];
        std::memcpy(row + x * 8, &c, 4);
        std::memcpy(row + x * 8 + 4, &c, 4);
      }
    }
    std::memcpy(row + row_bytes, row, row_bytes);
  }
  return out;
}

}  // namespace movilex
