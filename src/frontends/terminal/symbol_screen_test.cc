#include "frontends/terminal/symbol_screen.h"

#include <chafa.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>

#include "platform/video.h"
#include "plot/plot_window.h"
#include "plot/plotter.h"
#include "support/plot_data.h"
#include "support/plot_screens.h"
#include "support/session.h"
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
  // libchafa's symbols, with the plot's marks over them.
  CellGrid want;
  int symbols = 0;
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      char32_t c = chafa_canvas_get_char_at(canvas, col, row);
      if (c == U'\u2800') c = U' ';
      want.at(row, col).character = c;
      symbols += c != U' ';
    }
  }
  const uint8_t colours[4] = {0, 15, 0, 0};
  mark_cells(read_plot(native, std::nullopt), colours, false, graphics_text_cells(v), &want);
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      ASSERT_EQ(g.at(row, col).character, want.at(row, col).character) << row << ", " << col;
    }
  }
  EXPECT_GT(symbols, 300);
  chafa_canvas_unref(canvas);
  chafa_symbol_map_unref(map);
  chafa_canvas_config_unref(config);
}

TEST(SymbolScreen, AfterAChangeTheCellsAreAsIfDrawnAfresh) {
  // The cross-hair is known from the pictures before, so the fresh screen
  // sees the plot without it first.
  for (const char* mode : {testing::MODE_2, testing::MODE_1}) {
    const testing::PlotScreens screens = testing::plot_screens(mode);
    SymbolScreen kept;
    CellGrid g;
    for (const VideoState* v :
         {&screens.plot, &screens.cross_hair, &screens.moved, &screens.plot}) {
      kept.render(*v, &g);
      SymbolScreen fresh;
      CellGrid want;
      fresh.render(screens.plot, &want);
      fresh.render(*v, &want);
      ASSERT_EQ(g.cells, want.cells) << mode;
    }
    // A new palette recolours every cell.
    VideoState recoloured = screens.plot;
    recoloured.colour_select ^= 0x01;
    kept.render(recoloured, &g);
    SymbolScreen fresh;
    CellGrid want;
    fresh.render(recoloured, &want);
    EXPECT_EQ(g.cells, want.cells) << mode;
  }
}

// The real plotter's picture as the symbol screen shows it at each key
// wait, with ten points in each set placed where markers are hard to keep.
TEST(SymbolScreen, EveryMarkerOfAPlotShows) {
  struct Case {
    testing::Points first, second;
    int pluses, squares, both;  // the signs in the frame, in mode 6
  };
  // Nine markers each (the last point gets none). A zigzag across the
  // window with the straight line fitted to it, which touch three of the
  // frame's edges and the zero line; and the two sets on the frame's
  // corners and edges, on both zero lines, three times on the same points,
  // and two points of the first in one cell. Both under the cross-hair.
  Case cases[] = {
      {{{}, {-0.225, -5.375, -2.425, -0.375, -2.225, 2.225, 0.375, 2.425, 5.375, 0.225}},
       {},
       9,
       9,
       0},
      {{{-4, -3, -2.95, -1, 0, 1, 2, 3, 4, 5}, {-5, 5, 4.9, -1, 3, -2, -3, 0, 4, 1}},
       {{-4, -3, -2, -1, 0, 1, 2, 3, 4, 5}, {5, -5, 2, -1, -4, 0, -3, 2, 4, -1}},
       6,
       6,
       3},
  };
  for (int i = 0; i < 10; ++i) {
    cases[0].first.x.push_back(i - 4.5);
    cases[0].second.x.push_back(i - 4.5);
    cases[0].second.y.push_back(0.6681818181818182 * (i - 4.5));
  }
  for (const char* mode : {testing::MODE_2, testing::MODE_1}) {
    for (const Case& t : cases) {
      SCOPED_TRACE(mode);
      const testing::Points& first = t.first;
      const testing::Points& second = t.second;
      testing::Session s;
      SymbolScreen screen;
      CellGrid g;
      auto render = [&] {
        const auto memory = s.vram();
        screen.render(s.machine().video, &g);
        EXPECT_EQ(s.vram(), memory);  // presentation only
      };
      // Inside the frame, which leaves out the legend.
      auto count = [&](auto which) {
        int n = 0;
        for (int row = 0; row < 23; ++row) {
          for (int col = 12; col < 80; ++col) n += which(g.at(row, col));
        }
        return n;
      };
      auto character = [](char32_t c) {
        return [c](const ShownCell& cell) { return cell.character == c; };
      };
      auto reversed = [](const ShownCell& cell) { return cell.reverse; };
      const bool wide = std::string_view(mode) == testing::MODE_2;
      bool grid = false;
      auto every_marker_shows = [&] {
        // Each point's sign in its cell or one beside it.
        const int cell_width = wide ? 8 : 4;
        for (int set = 0; set < 2; ++set) {
          const testing::Points& points = set == 0 ? first : second;
          const char32_t sign = set == 0 ? U'+' : U'\u25A1';
          for (int i = 0; i + 1 < points.count(); ++i) {
            const Pixel at =
                map_point(plot_window(), points.x[std::size_t(i)], points.y[std::size_t(i)]);
            bool shown = false;
            for (int row = std::max(at.y / 8 - 1, 0); row <= at.y / 8 + 1; ++row) {
              for (int col = std::max(at.x / cell_width - 1, 0); col <= at.x / cell_width + 1;
                   ++col) {
                const char32_t c = g.at(row, col).character;
                shown |= c == sign || c == U'\u229E';
              }
            }
            EXPECT_TRUE(shown) << "set " << set + 1 << ", point " << i << " at " << at.x << ","
                               << at.y;
          }
        }
        // And no others, where the cells leave room for all. In mode 4 a
        // tick beside a steep curve can take the look of a marker; so can a
        // curve that crosses a grid line in a run of five pixels centred on
        // it, exactly as a marker on the line with its curve through it.
        if (!wide || grid) return;
        EXPECT_EQ(count(character(U'+')), t.pluses);
        EXPECT_EQ(count(character(U'\u25A1')), t.squares);
        EXPECT_EQ(count(character(U'\u229E')), t.both);
      };
      auto dim_braille = [](const ShownCell& cell) {
        return (cell.foreground == 7 || cell.foreground == 8) && cell.character > U'\u2800' &&
               cell.character <= U'\u28FF';
      };

      s.type(mode);
      s.type("Space");
      s.check([&] {
        render();
        every_marker_shows();
        EXPECT_EQ(count(reversed), 0);
      });
      s.type("g");
      s.check([&] {
        const auto before = count(dim_braille);
        render();
        EXPECT_GT(count(dim_braille), before + 40);  // the grid's cells, lighter
        grid = true;
        every_marker_shows();
      });
      // The cross-hair starts over the square on the frame's top left corner.
      s.type("c");
      s.check([&] {
        render();
        every_marker_shows();
      });
      s.type("Right Right Down Down");
      s.check([&] {
        render();
        ASSERT_EQ(count(reversed), 1);
        // The cross starts 3 pixels inside the frame's corner (96, 0) and has
        // moved 2 right and 2 down: pixel (101, 5), in cell (0, 12).
        EXPECT_EQ(g.at(0, 12).reverse, wide);
        every_marker_shows();
      });
      s.type("Space");
      s.check([&] {
        render();
        EXPECT_EQ(count(reversed), 0);
        every_marker_shows();
      });
      s.type("q");
      s.run([&] {
        plot_arrays(first.x.data(), first.y.data(), first.count(), second.x.data(), second.y.data(),
                    second.count());
      });
    }
  }
}

// The marks are read again only where the picture changed; after any walk
// of cross-hair steps, grids, redraws and zooms they are what reading the
// whole picture gives.
TEST(SymbolScreen, MarksReadStepByStepAreThoseOfTheWholePicture) {
  const testing::Points first = testing::across_zero();
  testing::Points second = first;
  for (double& y : second.y) y = 0.8 - y * y;
  std::mt19937 random(20261225);
  for (const char* mode : {testing::MODE_2, testing::MODE_1}) {
    SCOPED_TRACE(mode);
    testing::Session s;
    PlotReader reader;
    int compared = 0;
    auto compare = [&] {
      const IndexedPicture picture = render_indexed(s.machine().video, 1, 1);
      const PlotMarks& step = reader.read(picture);
      const PlotMarks whole = read_plot(picture, step.cross_hair);
      ASSERT_EQ(step, whole) << "after " << compared << " pictures";
      ++compared;
    };
    s.type(mode);
    s.type("Space");
    s.check(compare);
    // From the command bar: the cross-hair for a walk, the grid, or a
    // redraw, half of them zoomed.
    static const char* const STEPS[] = {"Up", "Down", "Left", "Right", "Ins", "Del"};
    for (int round = 0; round < 16; ++round) {
      switch (random() % 3) {
        case 0:
          s.type("c");
          s.check(compare);
          for (int k = 0; k < 40; ++k) {
            s.type(STEPS[random() % 6]);
            s.check(compare);
          }
          s.type("Space");
          break;
        case 1: s.type("g"); break;
        default:
          s.type("r");
          s.type(mode);
          if (random() % 2) {
            s.type("z \"" + std::to_string(-4 + int(random() % 3)) + "\" Enter \"" +
                   std::to_string(1 + int(random() % 3)) + "\" Enter");
          } else {
            s.type("Space");
          }
          break;
      }
      s.check(compare);
    }
    s.type("q");
    s.run([&] {
      plot_arrays(first.x.data(), first.y.data(), first.count(), second.x.data(), second.y.data(),
                  second.count());
    });
    EXPECT_GT(compared, 200);
  }
}

}  // namespace
}  // namespace movilex
