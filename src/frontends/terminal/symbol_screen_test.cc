#include "frontends/terminal/symbol_screen.h"

#include <chafa.h>
#include <gtest/gtest.h>

#include "platform/video.h"
#include "support/plot_data.h"
#include "support/plot_screens.h"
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
  v.notes[3 * 80 + 5] = {' ', 1};    // a blank drawn last shows the line under it
  v.notes[3 * 80 + 6] = {'-', 1};
  for (int x = 0; x < 640; ++x) put_pixel(v, x, 26, 1);
  SymbolScreen s;
  CellGrid g;
  s.render(v, &g);
  EXPECT_EQ(g.at(24, 0), (ShownCell{U'P', 15, 0, false}));
  EXPECT_EQ(g.at(24, 1).character, U'\u00e9');
  EXPECT_EQ(g.at(3, 4).character, U'\u2812');  // dots 2 and 5: the line's third row
  EXPECT_EQ(g.at(3, 5).character, U'\u2812');
  EXPECT_EQ(g.at(3, 6).character, U'-');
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

// A real plot without its text, so that only the symbols show.
VideoState plot_without_text(const VideoState& screen) {
  VideoState v = screen;
  v.notes = {};
  return v;
}

TEST(SymbolScreen, EachCellHasTheSymbolLibchafaPicksForTheWholeScreen) {
  const VideoState v = plot_without_text(testing::plot_screens(testing::MODE_2).moved);
  // The whole screen at once, each dot as 4x2 lit or dark pixels of
  // libchafa's 8x8 cells.
  const IndexedPicture native = render_indexed(v, 1, 1);
  const std::vector<uint8_t> dots = pool_pixels(native.pixels, 640, 200, 4, 2);
  std::vector<uint32_t> rgba(640 * 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x)
      rgba[y * 640 + x] = dots[(y / 2) * 160 + x / 4] ? ~0u : 0xFF000000;
  }
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, 80, 25);
  chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_FGBG);
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  chafa_canvas_config_set_work_factor(config, 0.1f);
  ChafaSymbolMap* map = chafa_symbol_map_new();
  chafa_symbol_map_add_by_tags(map,
                               ChafaSymbolTags(CHAFA_SYMBOL_TAG_BRAILLE | CHAFA_SYMBOL_TAG_SPACE));
  chafa_canvas_config_set_symbol_map(config, map);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED,
                               reinterpret_cast<const uint8_t*>(rgba.data()), 640, 200, 640 * 4);
  SymbolScreen s;
  CellGrid g;
  s.render(v, &g);
  int symbols = 0;
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      char32_t want = chafa_canvas_get_char_at(canvas, col, row);
      if (want == U'\u2800') want = U' ';
      ASSERT_EQ(g.at(row, col).character, want) << row << ", " << col;
      symbols += want != U' ';
    }
  }
  EXPECT_GT(symbols, 300);
  chafa_canvas_unref(canvas);
  chafa_symbol_map_unref(map);
  chafa_canvas_config_unref(config);
}

TEST(SymbolScreen, AfterAChangeTheCellsAreAsIfDrawnAfresh) {
  for (const char* mode : {testing::MODE_2, testing::MODE_1}) {
    const testing::PlotScreens screens = testing::plot_screens(mode);
    SymbolScreen kept;
    CellGrid g;
    for (const VideoState* v :
         {&screens.plot, &screens.cross_hair, &screens.moved, &screens.plot}) {
      kept.render(*v, &g);
      SymbolScreen fresh;
      CellGrid want;
      fresh.render(*v, &want);
      ASSERT_TRUE(g.cells == want.cells) << mode;
    }
    // A new palette recolours every cell.
    VideoState recoloured = screens.plot;
    recoloured.colour_select ^= 0x01;
    kept.render(recoloured, &g);
    SymbolScreen fresh;
    CellGrid want;
    fresh.render(recoloured, &want);
    EXPECT_TRUE(g.cells == want.cells) << mode;
  }
}

}  // namespace
}  // namespace movilex
