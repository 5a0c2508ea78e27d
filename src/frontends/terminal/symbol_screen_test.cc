#include "frontends/terminal/symbol_screen.h"

#include <gtest/gtest.h>

#include "platform/video.h"
#include "support/video_screens.h"

namespace movilex {
namespace {

using testing::blank_graphics_screen;
using testing::put_pixel;

TEST(SymbolScreen, PoolingKeepsThinLinesAndTheCommonestColour) {
  // 4x2 blocks of a 8x4 picture: a single lit pixel, a block of two colours
  // where 2 is the commoner, and background only.
  const std::vector<uint8_t> pixels = {
      0, 0, 0, 0, /**/ 1, 2, 2, 0,  //
      0, 0, 3, 0, /**/ 2, 1, 0, 2,  //
      0, 0, 0, 0, /**/ 0, 0, 0, 0,  //
      0, 0, 0, 0, /**/ 0, 0, 0, 0,  //
  };
  EXPECT_EQ(pool_pixels(pixels, 8, 4, 4, 2), (std::vector<uint8_t>{3, 2, 0, 0}));
}

TEST(SymbolScreen, ABlankScreenIsBlankCells) {
  SymbolScreen s;
  CellGrid g;
  s.render(blank_graphics_screen(6), &g);
  EXPECT_EQ(g.columns, 80);
  for (const ShownCell& c : g.cells) ASSERT_EQ(c, (ShownCell{U' ', 0, 0, false}));
}

TEST(SymbolScreen, LinesBecomeBrailleInTheirColour) {
  VideoState v = blank_graphics_screen(6);
  v.colour_select = 0x3E;                                 // yellow foreground
  for (int x = 0; x < 640; ++x) put_pixel(v, x, 100, 1);  // text row 12
  for (int y = 0; y < 200; ++y) put_pixel(v, 321, y, 1);  // column 40
  SymbolScreen s;
  CellGrid g;
  s.render(v, &g);
  for (int col = 0; col < 80; ++col) {
    const ShownCell& c = g.at(12, col);
    ASSERT_GE(c.character, U'\u2801') << col;
    ASSERT_LE(c.character, U'\u28FF') << col;
    ASSERT_EQ(c.foreground, 14);
    ASSERT_EQ(c.background, 0);
  }
  for (int row = 0; row < 25; ++row) {
    ASSERT_NE(g.at(row, 40).character, U' ') << row;
    if (row != 12) {
      ASSERT_EQ(g.at(row, 39).character, U' ') << row;
    }
  }
}

TEST(SymbolScreen, TheProgramsTextIsWrittenAsText) {
  VideoState v = blank_graphics_screen(6);
  v.notes[24 * 80 + 0] = {'P', 1};
  v.notes[24 * 80 + 1] = {0x82, 1};  // é
  v.notes[3 * 80 + 5] = {' ', 1};    // a blanked cell stays blank over any lines
  for (int x = 0; x < 640; ++x) put_pixel(v, x, 26, 1);
  SymbolScreen s;
  CellGrid g;
  s.render(v, &g);
  EXPECT_EQ(g.at(24, 0), (ShownCell{U'P', 15, 0, false}));
  EXPECT_EQ(g.at(24, 1).character, U'\u00e9');
  EXPECT_EQ(g.at(3, 5).character, U' ');
  EXPECT_NE(g.at(3, 6).character, U' ');
}

TEST(SymbolScreen, FortyColumnTextTakesTwoCells) {
  VideoState v = blank_graphics_screen(4);
  v.colour_select = 0x21;          // blue background, palette 1
  v.notes[0 * 80 + 2] = {'A', 2};  // pixel value 2: magenta in palette 1
  SymbolScreen s;
  CellGrid g;
  s.render(v, &g);
  EXPECT_EQ(g.at(0, 4), (ShownCell{U'A', 5, 1, false}));
  EXPECT_EQ(g.at(0, 5), (ShownCell{U' ', 5, 1, false}));
  EXPECT_EQ(g.at(0, 3).background, 1);
}

}  // namespace
}  // namespace movilex
