#include "frontends/terminal/screen_grid.h"

#include <gtest/gtest.h>

#include "support/video_screens.h"

namespace movilex {
namespace {

using testing::put_cell;
using testing::text_screen;

TEST(ScreenGrid, TextCellsAsUnicodeWithTheirColours) {
  VideoState v = text_screen(3);
  put_cell(v, 0, 0, 0xC9, 0x1E);    // ╔ yellow on blue
  put_cell(v, 24, 79, 0x01, 0x8C);  // ☺ blinking light red
  put_cell(v, 3, 5, 0x00, 0x07);    // NUL shows as a blank
  CellGrid g;
  text_grid(v, &g);
  EXPECT_EQ(g.columns, 80);
  EXPECT_EQ(g.at(0, 0), (ShownCell{U'\u2554', 14, 1, false}));
  EXPECT_EQ(g.at(24, 79), (ShownCell{U'\u263A', 12, 0, true}));
  EXPECT_EQ(g.at(3, 5).character, U' ');
}

TEST(ScreenGrid, FortyColumnModesUseTheirOwnRowLength) {
  VideoState v = text_screen(0);
  put_cell(v, 1, 0, 'A', 0x07);  // offset 80: in 80 columns it would be row 0, column 40
  CellGrid g;
  text_grid(v, &g);
  EXPECT_EQ(g.columns, 40);
  EXPECT_EQ(g.at(1, 0).character, U'A');
}

TEST(ShownScreen, OnlyChangedCellsAreReported) {
  VideoState v = text_screen(3);
  CellGrid g;
  ShownScreen shown;
  std::vector<uint16_t> changed;

  text_grid(v, &g);
  shown.take_changes(g, &changed);
  EXPECT_EQ(changed.size(), 2000u);  // nothing is on the terminal yet

  shown.take_changes(g, &changed);
  EXPECT_TRUE(changed.empty());

  put_cell(v, 24, 10, 'x', 0x07);
  put_cell(v, 2, 3, ' ', 0x70);  // the same character in another colour
  text_grid(v, &g);
  shown.take_changes(g, &changed);
  EXPECT_EQ(changed, (std::vector<uint16_t>{2 * 80 + 3, 24 * 80 + 10}));

  shown.invalidate();
  shown.take_changes(g, &changed);
  EXPECT_EQ(changed.size(), 2000u);
}

TEST(ShownScreen, AChangeOfWidthRedrawsEverything) {
  CellGrid wide, narrow;
  narrow.columns = 40;
  ShownScreen shown;
  std::vector<uint16_t> changed;
  shown.take_changes(wide, &changed);
  shown.take_changes(narrow, &changed);
  EXPECT_EQ(changed.size(), 1000u);
  EXPECT_EQ(changed.back(), 24 * 80 + 39);
}

TEST(GraphicsText, TheRowsFromTheFirstGivenInTheirColours) {
  VideoState v;
  v.mode = 4;
  v.columns = 40;
  v.colour_select = 0x31;  // blue background, palette 1
  v.notes[23 * 80 + 1] = {'X', 3};
  v.notes[24 * 80 + 0] = {'Y', 2};
  v.notes[24 * 80 + 1] = {' ', 2};  // a blank leaves what is there
  CellGrid g;
  g.at(24, 2) = {U'#', 4, 0, false};
  overlay_graphics_text(v, &g, 24);
  EXPECT_EQ(g.at(23, 2), ShownCell{});  // above the first row: left alone
  EXPECT_EQ(g.at(24, 0), (ShownCell{U'Y', 13, 1, false}));
  EXPECT_EQ(g.at(24, 1), (ShownCell{U' ', 13, 1, false}));  // a character's second cell
  EXPECT_EQ(g.at(24, 2), (ShownCell{U'#', 4, 0, false}));
}

}  // namespace
}  // namespace movilex
