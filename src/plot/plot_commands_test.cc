#include "plot/plot_commands.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "plot/plotter.h"
#include "support/plot_data.h"
#include "support/session.h"

namespace movilex {
namespace {

using testing::across_zero;
using testing::MODE_1;
using testing::MODE_2;
using testing::Points;
using testing::Session;

bool plot(Session& s, const Points& p) {
  return s.run([&] { plot_arrays(p.x.data(), p.y.data(), p.count(), nullptr, nullptr, 0); });
}

// X = 1 .. 10, Y = X * X.
struct OneToTen {
  double x[10], y[10];
  OneToTen() {
    for (int i = 0; i < 10; ++i) {
      x[i] = i + 1;
      y[i] = x[i] * x[i];
    }
  }
};

TEST(PlotCommands, ZoomIndicesChooseThePointsAroundTheSpan) {
  const OneToTen p;
  struct Case {
    double value;
    int16_t start, end;
  } cases[] = {
      {3.5, 2, 4},   {6.5, 5, 7},    // the zoom from 3.5 to 6.5 takes indices 2 to 7
      {1.0, 0, 2},   {0.0, 0, 1},    // at or below the first point
      {10.0, 9, 10}, {11.0, 9, 10},  // at or beyond the last: never past count
      {3.0, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(zoom_start_index(c.value, p.x, 10), c.start);
    EXPECT_EQ(zoom_end_index(c.value, p.x, 10), c.end);
  }
  // Descending X: the search stops at the first point above the value.
  const double down[] = {5, 4, 3, 2, 1};
  EXPECT_EQ(zoom_start_index(3.5, down, 5), 0);
  EXPECT_EQ(zoom_end_index(3.5, down, 5), 1);
}

TEST(PlotCommands, ZoomTakesTheWindowFromTheChosenPointsForOneDrawing) {
  Session s;
  const OneToTen p;
  s.type(MODE_2);
  s.type("z");
  s.check([&] { EXPECT_EQ(s.text_at(11, 16, 31), "Enter the X to start at .....: "); });
  s.type("\"3.5\" Enter \"6.5\" Enter");
  s.check([&] {
    EXPECT_EQ(s.text_at(2, 0, 9), " 3.000E0 ");
    EXPECT_EQ(s.text_at(5, 0, 9), " 7.000E0 ");
    EXPECT_EQ(s.text_at(9, 0, 9), " 9.000E0 ");
    EXPECT_EQ(s.text_at(12, 0, 9), " 4.900E1 ");
    EXPECT_DOUBLE_EQ(plot_window().x_scale, 533 / 4.0);
    // The first set's whole count decides the markers, even after a zoom.
    EXPECT_EQ(s.text_at(15, 1, 6), "# 1 = ");
  });
  // Redraw asks everything again and takes all points.
  s.type("r");
  s.type(MODE_2);
  s.type("Space");
  s.check([&] {
    EXPECT_EQ(s.text_at(2, 0, 9), " 1.000E0 ");
    EXPECT_EQ(s.text_at(12, 0, 9), " 1.000E2 ");
  });
  s.type("q");
  EXPECT_TRUE(s.run([&] { plot_arrays(p.x, p.y, 10, nullptr, nullptr, 0); }));
}

TEST(PlotCommands, ZoomStartQuestionKeepsToTheWindow) {
  Session s;
  const OneToTen p;
  s.type(MODE_2);
  s.type("Z \"0.5\" Enter");
  s.check([&] {
    EXPECT_EQ(s.take_error_tones(), 1);
    EXPECT_EQ(s.text_at(12, 16, 32), "Value out of range, try again...");
  });
  // Start at the window's minimum and stop at its maximum: all points.
  s.type("\"1\" Enter \"10\" Enter");
  s.check([&] {
    EXPECT_EQ(s.text_at(2, 0, 9), " 1.000E0 ");
    EXPECT_EQ(s.text_at(5, 0, 9), " 1.000E1 ");
  });
  s.type("q");
  EXPECT_TRUE(s.run([&] { plot_arrays(p.x, p.y, 10, nullptr, nullptr, 0); }));
}

TEST(PlotCommands, RangeDialogShowsTheRangeBeforeARescale) {
  Session s;
  const Points p = across_zero();
  s.type(MODE_2);
  s.check([&] {
    EXPECT_EQ(s.text_at(7, 16, 37), "Press  'S' to rescale or 'Z' for Zoom");
    EXPECT_EQ(s.attr_at(7, 24), 12);
    EXPECT_EQ(s.attr_at(7, 42), 12);
    EXPECT_EQ(s.text_at(8, 16, 32), "or the  [Space Bar]  to continue");
    EXPECT_EQ(s.attr_at(8, 24), 12);
    EXPECT_EQ(s.attr_at(8, 36), 7);
  });
  s.type("S");
  s.check([&] {
    bool titled = false;
    for (int row = 0; row < 5; ++row) {
      titled = titled || s.row_text(row).find("Screen Plotter Module") != std::string::npos;
    }
    EXPECT_TRUE(titled);
    EXPECT_EQ(s.text_at(7, 8, 27), "  X  Minimum = -5.000000E0 ");
    EXPECT_EQ(s.text_at(7, 40, 26), " X  Maximum = +5.000000E0 ");
    EXPECT_EQ(s.text_at(8, 8, 27), "  Y  Minimum = -1.000000E0 ");
    EXPECT_EQ(s.text_at(8, 40, 26), " Y  Maximum = +1.000000E0 ");
    EXPECT_EQ(s.text_at(11, 16, 31), "Enter a new minimum X .......: ");
  });
  // Equal answers give a window without extent, widened by 1 each side; a
  // maximum below its minimum is drawn with a negative scale.
  s.type("\"2\" Enter \"2\" Enter \"1\" Enter \"-1\" Enter");
  s.check([&] {
    EXPECT_EQ(s.text_at(2, 0, 9), " 1.000E0 ");
    EXPECT_EQ(s.text_at(5, 0, 9), " 3.000E0 ");
    EXPECT_EQ(s.text_at(9, 0, 9), " 1.000E0 ");
    EXPECT_EQ(s.text_at(12, 0, 10), " -1.000E0 ");
    EXPECT_LT(plot_window().y_scale, 0);
  });
  s.type("q");
  EXPECT_TRUE(plot(s, p));
}

TEST(PlotCommands, RangeDialogTakesAnyOtherKeyAsContinue) {
  for (const char* key : {"Space", "x", "Enter", "F1"}) {
    SCOPED_TRACE(key);
    Session s;
    const Points p = across_zero();
    s.type(MODE_2);
    s.type(key);
    // F1 comes as 0 and then its scan code, 3Bh, which the bar ignores.
    s.check([&] {
      EXPECT_EQ(s.machine().video.mode, 6);
      EXPECT_EQ(s.text_at(2, 0, 9), " -5.000E0");
    });
    s.type("q");
    EXPECT_TRUE(plot(s, p));
    EXPECT_EQ(s.take_error_tones(), 0);
  }
}

TEST(PlotCommands, ZoomWithoutAnyPointGoesOnAsContinue) {
  // Both sets empty: the window's minimum stays above its maximum, so no
  // start could be accepted; Z must not leave a question without an answer.
  Session s;
  s.type(MODE_2);
  s.type("z");
  s.check([&] { EXPECT_EQ(s.machine().video.mode, 6); });
  s.type("q");
  EXPECT_TRUE(s.run([] { plot_arrays(nullptr, nullptr, 0, nullptr, nullptr, 0); }));
}

enum class Effect { CROSS_HAIR, GRID, QUIT, REDRAW, NOTHING };

TEST(PlotCommands, CommandBarKeys) {
  const struct {
    const char* key;
    Effect effect;
  } cases[] = {
      {"c", Effect::CROSS_HAIR},
      {"F9", Effect::CROSS_HAIR},
      {"G", Effect::GRID},
      {"Home", Effect::GRID},
      {"Q", Effect::QUIT},
      {"PgDn", Effect::QUIT},
      {"r", Effect::REDRAW},
      {"Ins", Effect::REDRAW},
      // Keys the bar does not list are ignored, without the tone.
      {"x", Effect::NOTHING},
      {"Enter", Effect::NOTHING},
      {"Esc", Effect::NOTHING},
      {"F1", Effect::NOTHING},
      {"Up", Effect::NOTHING},
      {"5", Effect::NOTHING},
      {"x Enter Esc F1 Up 5", Effect::NOTHING},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Session s;
    const Points p = across_zero();
    std::array<uint8_t, VIDEO_MEMORY_SIZE> picture{};
    s.type(MODE_2);
    s.type("Space");
    s.check([&] {
      EXPECT_EQ(s.text_at(24, 17, 44), "Redraw   -   Cursor   -    Quit   -   Grid  ");
      picture = s.vram();
    });
    s.type(c.key);
    switch (c.effect) {
      case Effect::CROSS_HAIR:
        s.check([&] {
          EXPECT_EQ(s.text_at(24, 0, 80), std::string(80, ' '));  // the bar is gone
          EXPECT_EQ(s.pixel(99, 4), 1);  // the cross's lower arm at (99, 3)
          EXPECT_EQ(s.pixel(99, 0), 0);  // its upper arm over the frame
        });
        s.type("Space q");
        break;
      case Effect::GRID:
        s.check([&] { EXPECT_EQ(s.pixel(144, 100), 1); });
        s.type("q");
        break;
      case Effect::QUIT: break;
      case Effect::REDRAW:
        s.check([&] {
          EXPECT_EQ(s.machine().video.mode, 2);
          EXPECT_EQ(s.text_at(7, 16, 36), "Enter the IBM graphics mode <1 or 2>");
        });
        s.type(MODE_2);
        s.type("Space q");
        break;
      case Effect::NOTHING:
        s.check([&] { EXPECT_EQ(s.vram(), picture); });
        s.type("q");
        break;
    }
    EXPECT_TRUE(plot(s, p));
    EXPECT_EQ(s.machine().video.mode, 2);
    EXPECT_EQ(s.take_error_tones(), 0);
  }
}

TEST(PlotCommands, GridLinesStandAtTheTicksAndGridTwiceIsGridOnce) {
  for (const char* mode_keys : {MODE_1, MODE_2}) {
    SCOPED_TRACE(mode_keys);
    Session s;
    const Points p = across_zero();
    std::array<uint8_t, VIDEO_MEMORY_SIZE> once{};
    s.type(mode_keys);
    s.type("Space g");
    s.check([&] {
      once = s.vram();
      const PlotWindow& w = plot_window();
      const int across = w.width / 11, down = w.height / 10;
      for (int k = 1; k <= 10; ++k) {
        for (int y = 0; y <= w.height; ++y) {
          ASSERT_NE(s.pixel(w.left + k * across, y), 0) << k << ", " << y;
        }
      }
      for (int k = 1; k <= 9; ++k) {
        for (int x = w.left; x <= w.left + w.width; ++x) {
          ASSERT_NE(s.pixel(x, k * down), 0) << k << ", " << x;
        }
      }
    });
    s.type("g");
    s.check([&] { EXPECT_EQ(s.vram(), once); });
    s.type("q");
    EXPECT_TRUE(plot(s, p));
  }
}

struct ReadOutCase {
  const char* keys;
  const char* x_text;  // at (23, 11), in mode 1 at (23, 4)
  const char* y_text;  // at (24, 11), in mode 1 at (24, 4)
  const char* mode_keys = MODE_2;
};

TEST(PlotCommands, CrossHairMovesWithinItsLimitsAndShowsDataUnits) {
  std::string step_61;
  for (int i = 0; i < 60; ++i) step_61 += "Ins ";
  const std::string far_corner = step_61 +
                                 "Right Right Right Right Right Right Right Right Right "
                                 "Right Down Down Down Down";
  const ReadOutCase cases[] = {
      // From (99, 3), one pixel left of the limit, Left moves right.
      {"Left", "X @ -4.925E0 ", "Y @ +9.661E-1 "},
      {"Up", "X @ -4.944E0 ", "Y @ +9.661E-1 "},  // at the limit, still printed
      {"Del Down", "X @ -4.944E0 ", "Y @ +9.548E-1 "},
      {"Ins Ins Ins Ins Ins Down", "X @ -4.944E0 ", "Y @ +8.983E-1 "},  // step 6
      {"Ins Del Down", "X @ -4.944E0 ", "Y @ +9.548E-1 "},
      // The frame's right and bottom edges show xmax and ymin.
      {far_corner.c_str(), "X @ +5.000E0 ", "Y @ -1.000E0 "},
      {"Ctrl+Z", "", ""},  // a key not listed: no read-out
      // Ctrl+\ and Ctrl+_ type 28 and 31, the KeyCodes of Right and Down.
      {"Ctrl+\\ Ctrl+_", "X @ -4.925E0 ", "Y @ +9.548E-1 "},
      // (100, 3) in a frame 223 wide for X from -5 to 5 and 175 high for Y
      // from -1 to 1.
      {"Left", "X @ -4.821E0 ", "Y @ +9.657E-1 ", MODE_1},
  };
  for (const ReadOutCase& c : cases) {
    SCOPED_TRACE(c.keys);
    Session s;
    const Points p = across_zero();
    const bool mode_2 = c.mode_keys == MODE_2;
    const int column = mode_2 ? 11 : 4;
    s.type(c.mode_keys);
    s.type("Space c");
    s.check([&] { EXPECT_EQ(s.text_at(23, 0, 80), std::string(80, ' ')); });
    s.type(c.keys);
    s.check([&] {
      EXPECT_EQ(s.text_at(23, column, 13),
                std::string(c.x_text).append(13 - strlen(c.x_text), ' '));
      EXPECT_EQ(s.text_at(24, column, 14),
                std::string(c.y_text).append(14 - strlen(c.y_text), ' '));
      if (*c.x_text != '\0') {
        if (mode_2) {
          EXPECT_EQ(s.text_at(23, 45, 22), "[ Space Bar ] to Quit ");
        } else {
          EXPECT_EQ(s.text_at(23, 20, 18), "[ Space ] to Quit ");
        }
      }
    });
    s.type("Space q");
    EXPECT_TRUE(plot(s, p));
  }
}

// Windows at the ends of the double range: Y from -1.7E308 to 1.7E308 spans
// more than the largest double, Y from 0 to 1E-310 so little that its pixels
// per unit would pass it. The read-out stays finite, shows the window's
// limits at the frame's far corner, and the plot goes on; so it does after a
// zoom, a rescale or the grid on the same data.
TEST(PlotCommands, CrossHairOnWindowsAtTheEndsOfTheDoubleRange) {
  std::string far_corner;
  for (int i = 0; i < 60; ++i) far_corner += "Ins ";
  for (int i = 0; i < 10; ++i) far_corner += "Right ";
  for (int i = 0; i < 4; ++i) far_corner += "Down ";
  const Points huge{{1, 2}, {-1.7e308, 1.7e308}};
  // The right edge's quotient rounds past the largest double in a frame
  // 223 pixels wide.
  const Points to_the_end{{-1e308, DBL_MAX}, {0, 1}};
  const Points tiny{{1, 2}, {0, 1e-310}};
  struct Case {
    const Points& points;
    const char* mode_keys;
    std::string keys;  // from the range dialog to the last cross-hair move
    const char* x_text;
    const char* y_text;
  } cases[] = {
      {huge, MODE_2, "Space c Up", "X @ +1.006E0 ", "Y @ +1.642E308 "},
      {huge, MODE_2, "Space c " + far_corner, "X @ +2.000E0 ", "Y @ -1.700E308 "},
      {huge, MODE_2, "z \"1\" Enter \"2\" Enter c " + far_corner, "X @ +2.000E0 ",
       "Y @ -1.700E308 "},
      {huge, MODE_2, "s \"0\" Enter \"10\" Enter \"0\" Enter \"10\" Enter c " + far_corner,
       "X @ +1.000E1 ", "Y @ +0.000E0 "},
      {huge, MODE_2, "Space g c " + far_corner, "X @ +2.000E0 ", "Y @ -1.700E308 "},
      {to_the_end, MODE_1, "Space c " + far_corner, "X @ +1.798E308 ", "Y @ +0.000E0 "},
      {tiny, MODE_2, "Space c " + far_corner, "X @ +2.000E0 ", "Y @ -9.845E-307 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Session s;
    s.type(c.mode_keys);
    s.type(c.keys);
    const int column = c.mode_keys == MODE_2 ? 11 : 4;
    s.check([&] {
      EXPECT_EQ(s.text_at(23, column, int(strlen(c.x_text))), c.x_text);
      EXPECT_EQ(s.text_at(24, column, int(strlen(c.y_text))), c.y_text);
      EXPECT_TRUE(std::isfinite(plot_window().x_scale) && plot_window().x_scale != 0.0);
      EXPECT_TRUE(std::isfinite(plot_window().y_scale) && plot_window().y_scale != 0.0);
    });
    s.type("Space q");
    EXPECT_TRUE(plot(s, c.points));
    EXPECT_FALSE(s.terminated_with().has_value());
  }
}

TEST(PlotCommands, CrossHairRefusesOtherKeysWithTheTone) {
  Session s;
  const Points p = across_zero();
  std::array<uint8_t, VIDEO_MEMORY_SIZE> picture{};
  s.type(MODE_2);
  s.type("Space c Right");
  s.check([&] {
    picture = s.vram();
    s.take_error_tones();
  });
  s.type("Enter Esc F1 x");
  s.check([&] {
    EXPECT_EQ(s.take_error_tones(), 4);
    EXPECT_EQ(s.vram(), picture);
  });
  s.type("Space q");
  EXPECT_TRUE(plot(s, p));
}

TEST(PlotCommands, CrossHairLeavesNoTrace) {
  for (const char* mode_keys : {MODE_1, MODE_2}) {
    SCOPED_TRACE(mode_keys);
    Session s;
    const Points p = across_zero();
    std::array<uint8_t, VIDEO_MEMORY_SIZE> picture{};
    s.type(mode_keys);
    s.type("Space");
    s.check([&] { picture = s.vram(); });
    // Straight out from the start, where the cross lies over the frame.
    s.type("c Space");
    s.check([&] { EXPECT_EQ(s.vram(), picture); });
    s.type("c Left Down Ins Ins Right Right Up Del Left Space");
    s.check([&] { EXPECT_EQ(s.vram(), picture); });
    s.type("q");
    EXPECT_TRUE(plot(s, p));
  }
}

}  // namespace
}  // namespace movilex
