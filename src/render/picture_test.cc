/*
 * Checks rendered screens against expected colours after planting bytes in display memory. The
 * fixture holds one VideoState, which its helpers change and the renderers read. Setting a mode
 * through the helpers clears the memory, so characters, line bytes and the cursor go in after the
 * mode and before rendering. The full-colour screen is looked up by native line, which also holds
 * each scan line to its doubled copy, while indexed pictures are checked at the scale they were
 * asked for.
 */
#include "render/picture.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/font8x8.h"
#include "platform/video.h"
#include "render/cga_palette.h"

namespace movilex {
namespace {

// These are colour numbers 0, 1, 3, 4, 7, 12, 14 and 15, so attribute 0x1E reads as YELLOW on
// BLUE.
constexpr uint32_t BLACK = 0x000000, BLUE = 0x0000AA, CYAN = 0x00AAAA, RED = 0xAA0000,
                   LIGHT_GREY = 0xAAAAAA, LIGHT_RED = 0xFF5555, YELLOW = 0xFFFF55, WHITE = 0xFFFFFF;

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override { text_mode(3); }

  void text_mode(uint8_t mode) {
    v.mode = mode;
    v.columns = uint8_t(columns_of_mode(mode));
    v.cursor_start = 0x20;  // hidden unless a test shows it
    v.memory.fill(0);
    // A cell is two bytes, character then attribute; 0x07 is light grey on black, so a blank shows
    // as plain black.
    for (int i = 0; i < TEXT_ROWS * v.columns; ++i) {
      v.memory[i * 2] = ' ';
      v.memory[i * 2 + 1] = 0x07;
    }
  }

  // Zeroed memory makes every pixel value 0, so another colour can come only from bytes a test
  // plants afterwards.
  void graphics_mode(uint8_t mode, uint8_t colour_select) {
    v.mode = mode;
    v.columns = uint8_t(columns_of_mode(mode));
    v.colour_select = colour_select;
    v.memory.fill(0);
  }

  // The offset depends on v.columns, so the mode must be set first: at 80 columns, row 2, column 5
  // is cell 165, bytes 330 and 331.
  void put(int row, int col, uint8_t character, uint8_t attribute) {
    v.memory[(row * v.columns + col) * 2] = character;
    v.memory[(row * v.columns + col) * 2 + 1] = attribute;
  }

  // Even and odd lines lie in separate banks; going through scan_line_offset lets a test name a
  // line by its place on the screen.
  uint8_t& line_byte(int y, int i) { return v.memory[scan_line_offset(y) + i]; }

  // A screen pixel of a native pixel: both scan lines of it must agree.
  uint32_t seen(const Picture& p, int x, int y) {
    // A mismatch is recorded without stopping the test, and the upper line's colour is returned
    // either way.
    EXPECT_EQ(p.rgb(x, 2 * y), p.rgb(x, 2 * y + 1)) << x << "," << y;
    return p.rgb(x, 2 * y);
  }

  VideoState v;
};

TEST_F(PictureTest, TextCellShowsItsGlyphInForegroundOnBackground) {
  put(2, 5, 'A', 0x1E);
  const Picture p = render_screen(v);
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 400);
  const Glyph& g = glyph('A');
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The high bit is the leftmost pixel: x = 0 tests 0x80 and x = 7 tests 0x01.
      const bool on = g[y] & (0x80 >> x);
      EXPECT_EQ(seen(p, 5 * 8 + x, 2 * 8 + y), on ? YELLOW : BLUE) << x << "," << y;
    }
  }
  EXPECT_EQ(seen(p, 6 * 8, 2 * 8), BLACK);  // the next cell, a blank on black
}

TEST_F(PictureTest, BlinkingCharactersShowOnlyTheirBackgroundInTheOffPhase) {
  struct Case {
    uint8_t attribute;
    bool phase_on;
    uint32_t lit, unlit;
  };
  // Attribute 0xF4 splits into blink 1, background 7 and foreground 4. In the off phase its lit
  // half takes the background's colour, while 0x74, the same without bit 7, stays red.
  const Case CASES[] = {
      {0x8F, true, WHITE, BLACK},
      {0x8F, false, BLACK, BLACK},
      {0xF4, true, RED, LIGHT_GREY},  // bit 7 blinks; the background has three bits
      {0xF4, false, LIGHT_GREY, LIGHT_GREY},
      {0x74, false, RED, LIGHT_GREY},  // not blinking
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(testing::Message() << "attribute " << int(c.attribute) << " phase " << c.phase_on);
    put(0, 0, 0xDD, c.attribute);  // left half lit
    const Picture p = render_screen(v, c.phase_on);
    EXPECT_EQ(seen(p, 0, 3), c.lit);
    EXPECT_EQ(seen(p, 7, 3), c.unlit);
  }
}

TEST_F(PictureTest, CursorIsTheShapesRowsInTheCellsForeground) {
  struct Case {
    uint8_t mode, start, end;
    bool phase_on;
    uint8_t rows;  // bit y for each cell row the cursor covers
  };
  // In mode 7 the shape counts more lines than the eight that are drawn: 12 to 13 lands on rows 6
  // and 7 (0xC0), as 6 to 7 does in mode 3. Of the two hidden shapes, one starts after its end and
  // the other has bit 5 set in its start.
  const Case CASES[] = {
      {3, 6, 7, true, 0xC0},   {3, 0, 7, true, 0xFF},    {3, 6, 7, false, 0x00},
      {2, 7, 7, true, 0x80},   {7, 12, 13, true, 0xC0},  {7, 0, 13, true, 0xFF},
      {3, 15, 0, true, 0x00},  {3, 0x26, 7, true, 0x00},  // both hide it
      {3, 12, 13, true, 0x00},                            // lines below an 8-line cell show nothing
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " shape " << int(c.start) << "-"
                                    << int(c.end) << " phase " << c.phase_on);
    // This also hides the cursor and blanks the screen, so it has to come before the cell and the
    // shape are set.
    text_mode(c.mode);
    // A blank has no lit pixels of its own, so any light red in the cell comes from the cursor.
    put(4, 10, ' ', 0x1C);
    v.cursor_row[0] = 4;
    v.cursor_col[0] = 10;
    v.cursor_start = c.start;
    v.cursor_end = c.end;
    const Picture p = render_screen(v, c.phase_on);
    for (int y = 0; y < 8; ++y) {
      const uint32_t expected = (c.rows >> y) & 1 ? LIGHT_RED : BLUE;
      // The first and last columns show that the cursor spans the cell's full width.
      for (int x : {0, 7}) EXPECT_EQ(seen(p, 10 * 8 + x, 4 * 8 + y), expected) << "row " << y;
    }
  }
}

TEST_F(PictureTest, CharacterBlinkAndCursorBlinkApart) {
  put(0, 0, 0xDB, 0x8E);  // a blinking full block, yellow on black
  put(4, 10, ' ', 0x1C);
  v.cursor_row[0] = 4;
  v.cursor_col[0] = 10;
  v.cursor_start = 7;
  v.cursor_end = 7;
  // The two phases are opposites, so a renderer that mixed up the blinks or used one for both
  // would fail.
  for (const BlinkPhase phase : {BlinkPhase{true, false}, BlinkPhase{false, true}}) {
    SCOPED_TRACE(testing::Message() << phase.characters_on << phase.cursor_on);
    const IndexedPicture p = render_indexed(v, 1, 1, phase);
    EXPECT_EQ(p.pixels[0], phase.characters_on ? 14 : 0);
    EXPECT_EQ(p.pixels[(4 * 8 + 7) * 640 + 10 * 8], phase.cursor_on ? 12 : 1);
  }
}

TEST_F(PictureTest, FortyColumnTextIsDoubledInWidth) {
  text_mode(1);
  put(0, 1, 0xDD, 0x0F);
  // Column 39 covers native pixels 312 to 319; its right half starts at 316, which is 632 on the
  // doubled screen.
  put(24, 39, 0xDE, 0x0E);  // right half lit, in the last cell
  const Picture p = render_screen(v);
  ASSERT_EQ(p.width, 640);
  for (int x = 16; x < 24; ++x) EXPECT_EQ(seen(p, x, 0), WHITE) << x;
  for (int x = 24; x < 32; ++x) EXPECT_EQ(seen(p, x, 0), BLACK) << x;
  EXPECT_EQ(seen(p, 631, 199), BLACK);
  EXPECT_EQ(seen(p, 632, 199), YELLOW);
  EXPECT_EQ(seen(p, 639, 199), YELLOW);
}

TEST_F(PictureTest, TwoColourGraphicsFromBothBanks) {
  graphics_mode(6, 0x0E);
  line_byte(0, 0) = 0x80;     // (0, 0)
  line_byte(1, 0) = 0x10;     // (3, 1), in the odd bank
  // Byte 79 holds pixels 632 to 639, and its lowest bit is the last of them.
  line_byte(199, 79) = 0x01;  // (639, 199)
  const Picture p = render_screen(v);
  EXPECT_EQ(seen(p, 0, 0), YELLOW);
  EXPECT_EQ(seen(p, 1, 0), BLACK);
  EXPECT_EQ(seen(p, 3, 0), BLACK);
  EXPECT_EQ(seen(p, 3, 1), YELLOW);
  EXPECT_EQ(seen(p, 639, 199), YELLOW);
  EXPECT_EQ(seen(p, 638, 199), BLACK);
}

TEST_F(PictureTest, FourColourGraphicsFollowTheColourSelectRegister) {
  struct Case {
    uint8_t mode, colour_select;
    uint32_t colours[4];  // of pixel values 0 to 3
  };
  // The low four bits choose the colour of pixel value 0, 0x10 picks the bright set and 0x20 the
  // cyan and magenta one. So 0x31 gives blue, then bright cyan, magenta and white. Mode 5 has red
  // in place of magenta.
  const Case CASES[] = {
      {4, 0x00, {BLACK, 0x00AA00, RED, 0xAA5500}},
      {4, 0x10, {BLACK, 0x55FF55, LIGHT_RED, YELLOW}},
      {4, 0x20, {BLACK, CYAN, 0xAA00AA, LIGHT_GREY}},
      {4, 0x31, {BLUE, 0x55FFFF, 0xFF55FF, WHITE}},
      {4, 0x2E, {YELLOW, CYAN, 0xAA00AA, LIGHT_GREY}},
      {5, 0x00, {BLACK, CYAN, RED, LIGHT_GREY}},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(testing::Message()
                 << "mode " << int(c.mode) << " select " << int(c.colour_select));
    graphics_mode(c.mode, c.colour_select);
    // Two bits a pixel, leftmost first: 0x1B is 00 01 10 11.
    line_byte(0, 0) = 0x1B;   // pixels 0, 1, 2, 3
    line_byte(1, 79) = 0x03;  // (319, 1) = 3
    const Picture p = render_screen(v);
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(seen(p, 2 * x, 0), c.colours[x]) << x;
      EXPECT_EQ(seen(p, 2 * x + 1, 0), c.colours[x]) << x;
    }
    EXPECT_EQ(seen(p, 638, 1), c.colours[3]);
    EXPECT_EQ(seen(p, 639, 1), c.colours[3]);
    // Screen pixel 637 belongs to native pixel 318, still 0, so it shows the background next to
    // the planted 3.
    EXPECT_EQ(seen(p, 637, 1), c.colours[0]);
  }
}

TEST_F(PictureTest, IndexedPicturesAtTheAdaptersResolutionTimesTheScale) {
  struct Case {
    uint8_t mode;
    int scale_x, scale_y, width, height;
    size_t colours;
  };
  // The last three cases step outside 1 to MAX_SCALE, below and above, and must give no pixels and
  // no palette.
  const Case CASES[] = {
      {3, 1, 1, 640, 200, 16}, {0, 1, 1, 320, 200, 16}, {7, 1, 2, 640, 400, 16},
      {4, 2, 2, 640, 400, 4},  {6, 1, 2, 640, 400, 2},  {6, 3, 1, 1920, 200, 2},
      {3, 0, 1, 0, 0, 0},      {3, 1, 9, 0, 0, 0},      {4, -1, -1, 0, 0, 0},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(testing::Message()
                 << "mode " << int(c.mode) << " scale " << c.scale_x << "x" << c.scale_y);
    // Only the mode changes and v.columns keeps its 80, so the expected sizes follow from the mode
    // alone.
    v.mode = c.mode;
    const IndexedPicture p = render_indexed(v, c.scale_x, c.scale_y);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.palette.size(), c.colours);
    EXPECT_EQ(p.pixels.size(), size_t(c.width) * c.height);
  }
}

TEST_F(PictureTest, GraphicsIndicesAreThePixelValues) {
  graphics_mode(4, 0x30);
  line_byte(3, 0) = 0x24;  // pixels 0, 2, 1, 0 on line 3
  const IndexedPicture p = render_indexed(v, 2, 3);
  auto at = [&](int x, int y) { return p.pixels[size_t(y) * p.width + x]; };
  for (int dy = 0; dy < 3; ++dy) {
    for (int dx = 0; dx < 2; ++dx) {
      EXPECT_EQ(at(2 + dx, 9 + dy), 2);
      EXPECT_EQ(at(4 + dx, 9 + dy), 1);
    }
  }
  EXPECT_EQ(at(2, 8), 0);
  EXPECT_EQ(p.palette[2], CGA_PALETTE[13]);
}

// The full-colour screen is the indexed one at 640x400 through its palette.
TEST_F(PictureTest, ScreenAgreesWithTheIndexedPicture) {
  // A fixed seed makes a failure repeatable; it runs on from mode to mode, so each gets different
  // memory.
  uint32_t seed = 12345;
  for (uint8_t mode : std::to_array<uint8_t>({0, 3, 4, 6})) {
    SCOPED_TRACE(testing::Message() << "mode " << int(mode));
    v.mode = mode;
    v.colour_select = 0x1A;
    for (uint8_t& b : v.memory) {
      seed = seed * 1103515245 + 12345;
      // The low bits of such a generator repeat after short cycles, so the byte is taken from
      // higher up.
      b = uint8_t(seed >> 16);
    }
    const Picture p = render_screen(v, false);
    const int across = mode == 0 || mode == 4 ? 2 : 1;
    const IndexedPicture q = render_indexed(v, across, 2, false);
    ASSERT_EQ(p.width, q.width);
    ASSERT_EQ(p.height, q.height);
    // Counting gives one failure a mode instead of up to 256000.
    int wrong = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (p.rgb(x, y) != q.palette[q.pixels[size_t(y) * q.width + x]]) ++wrong;
    EXPECT_EQ(wrong, 0);
    for (size_t i = 3; i < p.rgba.size(); i += 4) ASSERT_EQ(p.rgba[i], 0xFF) << "opaque";
  }
}

TEST_F(PictureTest, ModesTheAdapterLacksShowBlack) {
  graphics_mode(0x13, 0x0F);
  // With every bit set, a renderer that read the memory at all would be likely to show something
  // other than black.
  v.memory.fill(0xFF);
  const Picture p = render_screen(v);
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 400);
  EXPECT_EQ(p.rgb(0, 0), BLACK);
  EXPECT_EQ(p.rgb(639, 399), BLACK);
  EXPECT_EQ(p.rgb(640, 0), 0u);  // outside
  EXPECT_EQ(p.rgb(-1, 5), 0u);
}

}  // namespace
}  // namespace movilex
