#include "frontends/terminal/plot_marks.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace movilex {
namespace {

// A mode 6 picture by hand: 640x200 pixel values.
struct Canvas {
  IndexedPicture picture{640, 200, {0x000000, 0xFFFFFF}, std::vector<uint8_t>(640 * 200, 0)};
  uint8_t& at(int x, int y) { return picture.pixels[std::size_t(y) * 640 + std::size_t(x)]; }
  void line(int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) at(x, y) = 1;
    }
  }
  // The cross-hair as the program draws it: four arms of three, by
  // exclusive or, the centre left alone.
  void cross(int x, int y) {
    for (int k = 1; k <= 3; ++k) {
      at(x, y - k) ^= 1, at(x, y + k) ^= 1, at(x - k, y) ^= 1, at(x + k, y) ^= 1;
    }
  }
  // A line of the curve, one pixel a column.
  void slope(int x0, int y0, int x1, int y1) {
    for (int x = x0; x <= x1; ++x) at(x, y0 + (y1 - y0) * (x - x0) / (x1 - x0)) = 1;
  }
  void plus(int x, int y) {
    line(x - 2, y, x + 2, y);
    line(x, y - 2, x, y + 2);
  }
  void square(int x, int y) {
    line(x - 2, y - 2, x + 2, y - 2);
    line(x - 2, y + 2, x + 2, y + 2);
    line(x - 2, y - 2, x - 2, y + 2);
    line(x + 2, y - 2, x + 2, y + 2);
  }
  // The plot's frame with ticks across its bottom edge, and a grid.
  void frame_with_grid() {
    line(100, 0, 630, 0);
    line(100, 177, 630, 177);
    line(100, 0, 100, 177);
    line(630, 0, 630, 177);
    for (int x = 148; x < 630; x += 48) line(x, 175, x, 179);
    for (int x = 148; x < 630; x += 48) line(x, 0, x, 177);
    for (int y = 17; y < 177; y += 17) line(100, y, 630, y);
  }
};

TEST(PlotMarks, TheCrossHairIsFollowedFromPictureToPicture) {
  Canvas c;
  c.line(100, 60, 630, 60);  // a line for the cross to cross
  CrossHairFinder finder;
  EXPECT_EQ(finder.update(c.picture), std::nullopt);  // the first picture: nothing to compare

  c.cross(200, 40);
  EXPECT_EQ(finder.update(c.picture), (PixelPoint{200, 40}));
  EXPECT_EQ(finder.update(c.picture), (PixelPoint{200, 40}));  // it stays
  for (const PixelPoint to :
       {PixelPoint{201, 40}, PixelPoint{201, 43}, PixelPoint{230, 60}, PixelPoint{231, 60}}) {
    const PixelPoint from = *finder.update(c.picture);
    c.cross(from.x, from.y);  // erased, then drawn where it goes, as the program moves it
    c.cross(to.x, to.y);
    c.at(20, 190) ^= 1;  // and the read-out changes meanwhile
    EXPECT_EQ(finder.update(c.picture), to) << to.x << "," << to.y;
  }
  c.cross(231, 60);  // put away
  EXPECT_EQ(finder.update(c.picture), std::nullopt);
}

TEST(PlotMarks, ACrossHairIsNotALineCrossingNorAMarker) {
  Canvas c;
  CrossHairFinder finder;
  finder.update(c.picture);
  c.frame_with_grid();
  c.plus(300, 100);
  EXPECT_EQ(finder.update(c.picture), std::nullopt);
}

TEST(PlotMarks, MarkersOfTheTwoSetsAndNotTheTicksOrTheGrid) {
  Canvas c;
  c.frame_with_grid();
  c.slope(200, 50, 260, 80);  // a curve through the points
  c.plus(200, 50);
  c.square(260, 80);
  c.plus(400, 25);    // on its own
  c.square(64, 140);  // the legend's, outside the frame
  const StraightLines lines = find_straight_lines(c.picture);
  std::vector<PlotMarker> found = find_markers(c.picture, lines.all);
  std::sort(found.begin(), found.end(),
            [](const PlotMarker& a, const PlotMarker& b) { return a.centre.x < b.centre.x; });
  EXPECT_EQ(found, (std::vector<PlotMarker>{{{64, 140}, true, 1},
                                            {{200, 50}, false, 1},
                                            {{260, 80}, true, 1},
                                            {{400, 25}, false, 1}}));
}

TEST(PlotMarks, TheGridIsTheStraightLinesInsideTheFrame) {
  Canvas c;
  c.frame_with_grid();
  for (int x = 360; x < 376; x += 2) c.at(x, 177) = 0;  // a label drawn over the frame
  c.line(200, 100, 210, 100);                           // a short stroke of the curve
  const StraightLines lines = find_straight_lines(c.picture);
  auto grid = [&](int x, int y) { return bool(lines.grid[std::size_t(y) * 640 + std::size_t(x)]); };
  auto any = [&](int x, int y) { return bool(lines.all[std::size_t(y) * 640 + std::size_t(x)]); };
  EXPECT_TRUE(grid(148, 90));   // a vertical grid line
  EXPECT_TRUE(grid(300, 34));   // a horizontal one
  EXPECT_FALSE(grid(100, 90));  // the frame's edges
  EXPECT_FALSE(grid(630, 90));
  EXPECT_FALSE(grid(300, 0));
  EXPECT_FALSE(grid(300, 177));  // cut by the label, still the frame
  EXPECT_TRUE(any(300, 177));
  EXPECT_FALSE(any(205, 100));
}

TEST(PlotMarks, CellsShowTheMarks) {
  Canvas c;
  c.frame_with_grid();
  c.plus(203, 50);
  c.square(261, 82);
  PlotMarks marks;
  marks.cross_hair = PixelPoint{405, 123};
  marks.markers = find_markers(c.picture, find_straight_lines(c.picture).all);
  marks.grid = find_straight_lines(c.picture).grid;
  CellGrid cells;
  for (ShownCell& cell : cells.cells) cell = {U'\u28FF', 15, 0, false};
  const uint8_t colours[4] = {0, 15, 0, 0};
  mark_cells(marks, c.picture, colours, false, &cells);
  EXPECT_EQ(cells.at(50 / 8, 203 / 8).character, U'+');
  EXPECT_EQ(cells.at(82 / 8, 261 / 8).character, U'\u25A1');
  EXPECT_TRUE(cells.at(123 / 8, 405 / 8).reverse);
  EXPECT_EQ(std::count_if(cells.cells.begin(), cells.cells.end(),
                          [](const ShownCell& cell) { return cell.reverse; }),
            1);
  // A cell of nothing but a grid line: the lighter colour, half its dots.
  const ShownCell& grid = cells.at(12, 148 / 8);
  EXPECT_EQ(grid.foreground, 7);
  EXPECT_EQ(grid.character, U'\u2895');
  // The frame and an empty cell keep theirs.
  EXPECT_EQ(cells.at(12, 100 / 8).foreground, 15);
  EXPECT_EQ(cells.at(24, 30).character, U'\u28FF');

  mark_cells(marks, c.picture, colours, true, &cells);
  EXPECT_EQ(cells.at(82 / 8, 261 / 8).character, U'o');
}

TEST(PlotMarks, GridColoursAreTheDimmerOnes) {
  EXPECT_EQ(lighter_colour(15), 7);
  EXPECT_EQ(lighter_colour(14), 6);
  EXPECT_EQ(lighter_colour(9), 1);
  EXPECT_EQ(lighter_colour(7), 8);
  EXPECT_EQ(lighter_colour(3), 3);
}

}  // namespace
}  // namespace movilex
