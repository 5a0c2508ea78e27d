#include "plot/plotter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "platform/font8x8.h"
#include "platform/video.h"
#include "plot/plot_window.h"
#include "shell/console.h"
#include "support/plot_data.h"
#include "support/session.h"

namespace movilex {
namespace {

using testing::Session;

using testing::across_zero;
using testing::MODE_1;
using testing::MODE_2;
using testing::Points;

// X = 0, 1, ..., Y = 0, 1, 2, 0, 1, 2, ...: a zigzag whose points with Y = 1
// stand in the middle of the frame, away from its edges.
Points zigzag(int n) {
  Points p;
  for (int i = 0; i < n; ++i) {
    p.x.push_back(i);
    p.y.push_back(i % 3);
  }
  return p;
}

bool column_lit(const Session& s, int x, int y_from, int y_to) {
  for (int y = y_from; y <= y_to; ++y) {
    if (s.pixel(x, y) == 0) return false;
  }
  return true;
}

bool row_lit(const Session& s, int y, int x_from, int x_to) {
  for (int x = x_from; x <= x_to; ++x) {
    if (s.pixel(x, y) == 0) return false;
  }
  return true;
}

bool any_lit(const Session& s, int x_from, int x_to, int y_from, int y_to) {
  for (int y = y_from; y <= y_to; ++y) {
    for (int x = x_from; x <= x_to; ++x) {
      if (s.pixel(x, y) != 0) return true;
    }
  }
  return false;
}

TEST(Plotter, ZeroLinesLabelsAndScaleInModeTwo) {
  Session s;
  const Points p = across_zero();
  s.type(MODE_2);
  s.type("Space");
  s.check([&] {
    EXPECT_EQ(s.machine().video.mode, 6);
    const PlotWindow& w = plot_window();
    EXPECT_EQ(w.left, 96);
    EXPECT_EQ(w.width, 533);
    EXPECT_EQ(w.height, 177);
    EXPECT_DOUBLE_EQ(w.x_scale, 53.3);
    EXPECT_DOUBLE_EQ(w.x_offset, -266.5);
    EXPECT_DOUBLE_EQ(w.y_scale, 88.5);

    EXPECT_TRUE(column_lit(s, 362, 0, 177));
    EXPECT_EQ(s.text_at(22, 44, 2), "0.");
    // Its colour 14 has bit 0 clear, yet mode 6 shows text in the
    // foreground: the glyph stands in display memory.
    for (int line = 0; line < 8; ++line) {
      EXPECT_EQ(s.vram()[scan_line_offset(176 + line) + 44], glyph('0')[line]) << line;
    }
    EXPECT_TRUE(row_lit(s, 88, 96, 629));
    EXPECT_EQ(s.text_at(11, 10, 2), "0.");

    // The range labels, each value one row below its name after a blank.
    EXPECT_EQ(s.text_at(1, 0, 9), " X Min.  ");
    EXPECT_EQ(s.text_at(2, 0, 10), " -5.000E0 ");
    EXPECT_EQ(s.text_at(4, 1, 6), "X Max.");
    EXPECT_EQ(s.text_at(5, 0, 9), " 5.000E0 ");
    EXPECT_EQ(s.text_at(8, 1, 6), "Y Min.");
    EXPECT_EQ(s.text_at(9, 0, 10), " -1.000E0 ");
    EXPECT_EQ(s.text_at(11, 1, 6), "Y Max.");
    EXPECT_EQ(s.text_at(12, 0, 9), " 1.000E0 ");

    // The frame and the label box, and the first tick of each edge.
    EXPECT_TRUE(column_lit(s, 96, 0, 177));
    EXPECT_TRUE(column_lit(s, 629, 0, 177));
    EXPECT_TRUE(row_lit(s, 0, 96, 629));
    EXPECT_TRUE(row_lit(s, 110, 0, 80));
    EXPECT_TRUE(column_lit(s, 144, 175, 179));
    EXPECT_TRUE(row_lit(s, 17, 94, 98));
  });
  s.type("q");
  EXPECT_TRUE(s.run([&] { plot_arrays(p.x.data(), p.y.data(), p.count(), nullptr, nullptr, 0); }));
}

TEST(Plotter, NoZeroLinesWhenZeroIsOutsideTheWindow) {
  // All X positive and all Y negative; then both negative in a window so
  // narrow that zero lies far beyond any whole number of pixels.
  const struct {
    double x0, x_step, y0, y_step;
  } cases[] = {{1, 1, -10, 1}, {-10, 0.01, -1, -0.001}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "X from " << c.x0 << ", Y from " << c.y0);
    Session s;
    Points p;
    for (int i = 0; i < 10; ++i) {
      p.x.push_back(c.x0 + i * c.x_step);
      p.y.push_back(c.y0 + i * c.y_step);
    }
    s.type(MODE_2);
    s.type("Space");
    s.check([&] {
      EXPECT_EQ(s.text_at(22, 0, 80).find("0."), std::string::npos);
      for (int row = 0; row < 25; ++row) {
        EXPECT_NE(s.text_at(row, 10, 2), "0.") << row;
        EXPECT_EQ(s.row_text(row).find("Overflow"), std::string::npos) << row;
      }
      // No line across the frame's inside, neither up nor across.
      for (int x = 97; x < 629; ++x) EXPECT_FALSE(column_lit(s, x, 0, 177)) << x;
      for (int y = 1; y < 177; ++y) EXPECT_FALSE(row_lit(s, y, 96, 629)) << y;
    });
    s.type("q");
    EXPECT_TRUE(
        s.run([&] { plot_arrays(p.x.data(), p.y.data(), p.count(), nullptr, nullptr, 0); }));
  }
}

struct MarkerCase {
  const char* mode_keys;
  int set;  // 1 or 2
  int count;
  bool markers;
};

TEST(Plotter, MarkersAndLegendOnlyForSmallSets) {
  const MarkerCase cases[] = {
      {MODE_1, 1, 29, true}, {MODE_1, 1, 30, false}, {MODE_2, 1, 59, true}, {MODE_2, 1, 60, false},
      {MODE_2, 2, 59, true}, {MODE_2, 2, 60, false}, {MODE_1, 2, 29, true}, {MODE_1, 2, 30, false},
  };
  for (const MarkerCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.mode_keys << ", set " << c.set << ", " << c.count << " points");
    Session s;
    const Points p = zigzag(c.count);
    s.type(c.mode_keys);
    s.type("Space");
    s.check([&] {
      // Point 1 has Y = 1: its marker's arms reach two pixels either side.
      const Pixel a = map_point(plot_window(), p.x[1], p.y[1]);
      EXPECT_EQ(s.pixel(a.x - 2, a.y) != 0, c.markers);
      EXPECT_EQ(s.pixel(a.x + 2, a.y) != 0, c.markers);
      // A plus sign has no corners, a square has.
      EXPECT_EQ(s.pixel(a.x - 2, a.y - 2) != 0, c.markers && c.set == 2);
      if (c.set == 1) {
        EXPECT_EQ(s.text_at(15, 1, 8), c.markers ? "# 1 =  +" : "        ");
        EXPECT_EQ(s.text_at(17, 1, 6), "      ");
      } else {
        EXPECT_EQ(s.text_at(17, 1, 6), c.markers ? "# 2 = " : "      ");
        EXPECT_EQ(s.pixel(62, 138) != 0, c.markers);
        EXPECT_EQ(s.text_at(15, 1, 6), "      ");
      }
    });
    s.type("q");
    EXPECT_TRUE(s.run([&] {
      if (c.set == 1) {
        plot_arrays(p.x.data(), p.y.data(), p.count(), nullptr, nullptr, 0);
      } else {
        plot_arrays(nullptr, nullptr, 0, p.x.data(), p.y.data(), p.count());
      }
    }));
  }
}

TEST(Plotter, PointsAreJoinedInOrderAndTheLastHasNoMarker) {
  Session s;
  // Four points; the fifth element lies beyond the count and must not be
  // drawn (it would land at x = 149, y = 154).
  const double x[] = {1, 2, 3, 4, 0.5};
  const double y[] = {1, 3, 2, 3, 0.5};
  s.type(MODE_2);
  s.type("s \"0\" Enter \"5\" Enter \"0\" Enter \"4\" Enter");
  s.check([&] {
    const PlotWindow& w = plot_window();
    Pixel p[4];
    for (int i = 0; i < 4; ++i) p[i] = map_point(w, x[i], y[i]);
    ASSERT_EQ(p[0].x, 202);
    ASSERT_EQ(p[3].y, 44);
    // Every segment runs to the right and has one pixel in each column.
    for (int i = 0; i < 3; ++i) {
      const int mid = (p[i].x + p[i + 1].x) / 2;
      EXPECT_TRUE(any_lit(s, mid, mid, 1, 176)) << "segment " << i;
      // The vertical arm of the plus sign, off the segments.
      EXPECT_NE(s.pixel(p[i].x, p[i].y - 2), 0) << "marker " << i;
    }
    EXPECT_EQ(s.pixel(p[3].x, p[3].y - 2), 0);
    EXPECT_EQ(s.pixel(p[3].x, p[3].y + 2), 0);
    EXPECT_FALSE(any_lit(s, 149, 149, 1, 174));
  });
  s.type("q");
  EXPECT_TRUE(s.run([&] { plot_arrays(x, y, 4, nullptr, nullptr, 0); }));
}

TEST(Plotter, LargeXStartsTheWindowAtTheSearchStartValue) {
  Session s;
  const double minimum_start = std::bit_cast<double>(uint64_t{0x40F869FFFFFFFFFE});
  const double x[] = {200000, 250000, 300000}, y[] = {2, 1, 3};
  s.type(MODE_2);
  s.type("Space");
  s.check([&] {
    const PlotWindow& w = plot_window();
    EXPECT_EQ(w.x_scale, 533 / (300000 - minimum_start));
    EXPECT_EQ(w.x_offset, minimum_start * w.x_scale);
    EXPECT_EQ(s.text_at(2, 0, 9), " 1.000E5 ");
    // The data fill the right part of the frame, from x = 362 on (the first
    // point's marker reaches two pixels to the left).
    EXPECT_EQ(map_point(w, 200000, 2).x, 362);
    EXPECT_NE(s.pixel(362, 88), 0);
    EXPECT_FALSE(any_lit(s, 99, 359, 3, 174));
  });
  s.type("q");
  EXPECT_TRUE(s.run([&] { plot_arrays(x, y, 3, nullptr, nullptr, 0); }));
}

struct FlatCase {
  std::vector<double> x, y;
  const char* labels[4];  // the values at rows 2, 5, 9 and 12
  bool vertical_line, horizontal_line;
};

TEST(Plotter, WindowWithoutExtentIsWidenedByOneEachSide) {
  const FlatCase cases[] = {
      {{2, 2}, {1, 5}, {" 1.000E0", " 3.000E0", " 1.000E0", " 5.000E0"}, true, false},
      {{1, 2}, {3, 3}, {" 1.000E0", " 2.000E0", " 2.000E0", " 4.000E0"}, false, true},
      {{2}, {3}, {" 1.000E0", " 3.000E0", " 2.000E0", " 4.000E0"}, false, false},
  };
  for (const FlatCase& c : cases) {
    SCOPED_TRACE(c.labels[0] + std::string(c.labels[2]));
    Session s;
    s.type(MODE_2);
    s.type("Space");
    s.check([&] {
      EXPECT_EQ(s.text_at(2, 0, 8), c.labels[0]);
      EXPECT_EQ(s.text_at(5, 0, 8), c.labels[1]);
      EXPECT_EQ(s.text_at(9, 0, 8), c.labels[2]);
      EXPECT_EQ(s.text_at(12, 0, 8), c.labels[3]);
      // The flat set stands in the middle of the frame.
      EXPECT_EQ(column_lit(s, 362, 1, 176), c.vertical_line);
      EXPECT_EQ(row_lit(s, 88, 97, 628), c.horizontal_line);
      // A single point draws nothing but keeps its legend.
      if (c.x.size() == 1) {
        EXPECT_FALSE(any_lit(s, 99, 626, 3, 174));
      }
      EXPECT_EQ(s.text_at(15, 1, 6), "# 1 = ");
    });
    s.type("q");
    EXPECT_TRUE(s.run(
        [&] { plot_arrays(c.x.data(), c.y.data(), int16_t(c.x.size()), nullptr, nullptr, 0); }));
  }
}

TEST(Plotter, PointsFarOutsideARescaledWindowAreHeldOnTheFrame) {
  Session s;
  const double x1[] = {5, 5}, y1[] = {5, 1e300};
  const double x2[] = {5, -1e300}, y2[] = {5, 5};
  s.type(MODE_2);
  s.type("s \"0\" Enter \"10\" Enter \"0\" Enter \"10\" Enter");
  s.check([&] {
    // (5, 5) is at (362, 88); the segments end on the top and the left edge.
    EXPECT_TRUE(column_lit(s, 362, 0, 86));
    EXPECT_FALSE(any_lit(s, 362, 362, 91, 174));
    EXPECT_TRUE(row_lit(s, 88, 96, 360));
    EXPECT_FALSE(any_lit(s, 365, 626, 88, 88));
  });
  s.type("q");
  EXPECT_TRUE(s.run([&] { plot_arrays(x1, y1, 2, x2, y2, 2); }));
}

TEST(Plotter, ModeOneAsksForColoursAndDrawsInThem) {
  Session s;
  const Points first = zigzag(10);
  const double x2[] = {0, 9}, y2[] = {0.5, 0.5};
  s.type("\"1\" Enter");
  s.check([&] { EXPECT_EQ(s.text_at(9, 16, 25), "Enter the backround color"); });
  s.type("\"0\" Enter");
  s.check([&] { EXPECT_EQ(s.text_at(11, 16, 25), "Enter the forground color"); });
  s.type("\"1\" Enter");
  s.check([&] { EXPECT_EQ(s.text_at(13, 16, 25), "Enter the plot color     "); });
  s.type("\"2\" Enter Space");
  s.check([&] {
    const VideoState& v = s.machine().video;
    EXPECT_EQ(v.mode, 4);
    ASSERT_FALSE(v.palette_calls.empty());
    EXPECT_EQ(v.palette_calls.back().id, 0);
    EXPECT_EQ(v.palette_calls.back().value, 1);
    const PlotWindow& w = plot_window();
    EXPECT_EQ(w.width, 223);
    EXPECT_EQ(w.height, 175);
    const Pixel a = map_point(w, first.x[1], first.y[1]);
    EXPECT_EQ(s.pixel(a.x, a.y), 2);  // the plot colour
    const Pixel b = map_point(w, 4.5, 0.5);
    EXPECT_EQ(s.pixel(b.x, b.y), 1);  // the second set, always 1
    EXPECT_TRUE(column_lit(s, 319, 0, 175));
    EXPECT_EQ(s.attr_at(1, 1), 9);
    EXPECT_EQ(s.text_at(24, 1, 36), "Redraw  -  Cursor  -  Quit  -  Grid ");
    EXPECT_EQ(s.attr_at(24, 1), 9);
  });
  s.type("q");
  EXPECT_TRUE(
      s.run([&] { plot_arrays(first.x.data(), first.y.data(), first.count(), x2, y2, 2); }));
  // Back by way of 40-column text to mode 2.
  const std::vector<std::string> tail(s.events().end() - 3, s.events().end());
  EXPECT_EQ(tail, (std::vector<std::string>{"mode 4", "mode 0", "mode 2"}));
}

TEST(Plotter, QuitLeavesEightyColumnTextCleared) {
  for (const char* mode_keys : {MODE_1, MODE_2}) {
    SCOPED_TRACE(mode_keys);
    Session s;
    const Points p = across_zero();
    s.type(mode_keys);
    s.type("Space q");
    EXPECT_TRUE(
        s.run([&] { plot_arrays(p.x.data(), p.y.data(), p.count(), nullptr, nullptr, 0); }));
    EXPECT_EQ(s.machine().video.mode, 2);
    EXPECT_EQ(screen_state().columns, 80);
    for (int row = 0; row < 25; ++row) EXPECT_EQ(s.row_text(row), std::string(80, ' ')) << row;
  }
}

TEST(Plotter, ModeAnswerZeroIsRefusedWithTheTone) {
  Session s;
  const Points p = across_zero();
  s.type("\"0\" Enter");
  s.check([&] {
    EXPECT_EQ(s.take_error_tones(), 1);
    EXPECT_EQ(s.text_at(7, 16, 36), "Enter the IBM graphics mode <1 or 2>");
    EXPECT_EQ(s.cursor_row(), 7);
  });
  s.type(MODE_2);
  s.type("Space q");
  EXPECT_TRUE(s.run([&] { plot_arrays(p.x.data(), p.y.data(), p.count(), nullptr, nullptr, 0); }));
  EXPECT_EQ(s.take_error_tones(), 0);
  EXPECT_EQ(std::count(s.events().begin(), s.events().end(), "mode 6"), 1);
}

}  // namespace
}  // namespace movilex
