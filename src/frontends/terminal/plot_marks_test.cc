#include "frontends/terminal/plot_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/plot_shapes.h"

namespace movilex {
namespace {

// A mode 6 picture by hand: 640x200 pixel values.
struct Canvas {
  IndexedPicture picture{640, 200, {0x000000, 0xFFFFFF}, std::vector<uint8_t>(640 * 200, 0)};
  uint8_t& at(int x, int y) { return picture.pixels[std::size_t(y) * 640 + std::size_t(x)]; }
  void line(int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        if (x >= 0 && y >= 0 && x < 640 && y < 200) at(x, y) = 1;
      }
    }
  }
  void strokes(int x, int y, const auto& shape, bool exclusive) {
    for (const ShapeStroke& s : shape) {
      for (int py = std::min(s.y0, s.y1); py <= std::max(s.y0, s.y1); ++py) {
        for (int px = std::min(s.x0, s.x1); px <= std::max(s.x0, s.x1); ++px) {
          if (exclusive) {
            at(x + px, y + py) ^= 1;
          } else {
            line(x + px, y + py, x + px, y + py);
          }
        }
      }
    }
  }
  // The cross-hair as the program draws it, by exclusive or.
  void cross(int x, int y) { strokes(x, y, CROSS_HAIR_ARMS, true); }
  // A line of the curve, one pixel a column.
  void slope(int x0, int y0, int x1, int y1) {
    if (x1 < x0) std::swap(x0, x1), std::swap(y0, y1);
    for (int x = x0; x <= x1; ++x) at(x, y0 + (y1 - y0) * (x - x0) / (x1 - x0)) = 1;
  }
  void plus(int x, int y) { strokes(x, y, PLUS_MARKER, false); }
  void square(int x, int y) {
    constexpr int r = SQUARE_MARKER_REACH;
    line(x - r, y - r, x + r, y - r);
    line(x - r, y + r, x + r, y + r);
    line(x - r, y - r, x - r, y + r);
    line(x + r, y - r, x + r, y + r);
  }
  // The plot's frame with ticks across its bottom and left edges.
  void frame() {
    line(100, 0, 630, 0);
    line(100, 177, 630, 177);
    line(100, 0, 100, 177);
    line(630, 0, 630, 177);
    for (int x = 148; x < 600; x += 48) line(x, 175, x, 179);
    for (int y = 17; y < 177; y += 17) line(98, y, 102, y);
  }
  void grid() {
    for (int x = 148; x < 600; x += 48) line(x, 0, x, 177);
    for (int y = 17; y < 177; y += 17) line(100, y, 630, y);
  }
};

std::vector<PlotMarker> markers_of(const Canvas& c) {
  return read_plot(c.picture, std::nullopt).markers;
}

TEST(PlotMarks, TheCrossHairIsFollowedFromPictureToPicture) {
  Canvas c;
  c.line(100, 60, 630, 60);  // a line for the cross to cross
  PlotReader reader;
  EXPECT_EQ(reader.read(c.picture).cross_hair, std::nullopt);  // nothing to compare yet

  c.cross(200, 40);
  EXPECT_EQ(reader.read(c.picture).cross_hair, (CrossHair{{200, 40}, 1}));
  EXPECT_EQ(reader.read(c.picture).cross_hair, (CrossHair{{200, 40}, 1}));  // it stays
  for (const PixelPoint to :
       {PixelPoint{201, 40}, PixelPoint{201, 43}, PixelPoint{230, 60}, PixelPoint{231, 60}}) {
    const PixelPoint from = reader.marks().cross_hair->centre;
    c.cross(from.x, from.y);  // erased, then drawn where it goes, as the program moves it
    c.cross(to.x, to.y);
    c.at(20, 190) ^= 1;  // and the read-out changes meanwhile
    EXPECT_EQ(reader.read(c.picture).cross_hair, (CrossHair{to, 1})) << to.x << "," << to.y;
  }
  c.cross(231, 60);  // put away
  EXPECT_EQ(reader.read(c.picture).cross_hair, std::nullopt);
}

TEST(PlotMarks, ACrossHairIsNotALineCrossingNorAMarker) {
  Canvas c;
  PlotReader reader;
  reader.read(c.picture);
  c.frame();
  c.grid();
  c.plus(300, 100);
  EXPECT_EQ(reader.read(c.picture).cross_hair, std::nullopt);
}

TEST(PlotMarks, MarkersWhereverThePointsAreAndNotTheTicksOrTheGrid) {
  struct Case {
    const char* where;
    bool grid;
    PixelPoint at;
    bool square;
  };
  const Case cases[] = {
      {"on its own", false, {400, 25}, false},
      {"on its own", false, {400, 25}, true},
      {"on the frame's bottom left corner", false, {100, 177}, false},
      {"on the frame's bottom left corner", false, {100, 177}, true},
      {"on the top right corner, reaching above the screen", false, {630, 0}, false},
      {"on the top right corner, reaching above the screen", false, {630, 0}, true},
      {"on the top edge", false, {350, 0}, false},
      {"on the bottom edge", false, {350, 177}, false},
      {"on the bottom edge, at a tick", false, {340, 177}, false},
      {"on the left edge", true, {100, 60}, false},
      {"on the left edge", true, {100, 60}, true},
      {"on a grid line", true, {148, 60}, false},
      {"on a grid line", true, {250, 68}, false},
      {"on a grid line", true, {250, 68}, true},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(std::string(t.where) + (t.square ? ", a square" : ", a plus sign"));
    Canvas c;
    c.frame();
    if (t.grid) c.grid();
    // The curve comes to the point from inside the frame.
    c.slope(t.at.x - 30 >= 100 ? t.at.x - 30 : t.at.x + 30,
            t.at.y + 20 <= 177 ? t.at.y + 20 : t.at.y - 20, t.at.x, t.at.y);
    if (t.square) {
      c.square(t.at.x, t.at.y);
    } else {
      c.plus(t.at.x, t.at.y);
    }
    const std::vector<PlotMarker> found = markers_of(c);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].centre, t.at);
    EXPECT_EQ(found[0].square, t.square);
  }
}

TEST(PlotMarks, NoMarkersInTheFrameTicksGridAndCrossingCurves) {
  Canvas c;
  c.frame();
  c.grid();
  c.line(350, 0, 350, 177);  // a zero line, four pixels from a grid line
  c.line(100, 72, 630, 72);
  c.slope(200, 30, 300, 130);  // curves across the lines
  c.slope(210, 130, 330, 30);
  c.line(400, 20, 400, 160);  // a steep curve of the data through the grid
  EXPECT_EQ(markers_of(c), std::vector<PlotMarker>{});
}

TEST(PlotMarks, AMarkerUnderTheCrossHairIsStillFound) {
  Canvas c;
  c.frame();
  c.slope(300, 80, 340, 60);
  c.plus(300, 80);
  c.square(320, 70);
  for (const PixelPoint at : {PixelPoint{300, 80}, PixelPoint{301, 79}, PixelPoint{320, 70}}) {
    Canvas crossed = c;
    crossed.cross(at.x, at.y);
    const PlotMarks marks = read_plot(crossed.picture, CrossHair{at, 1});
    EXPECT_EQ(marks.markers, markers_of(c)) << at.x << "," << at.y;
  }
  EXPECT_EQ(markers_of(c).size(), 2u);
}

TEST(PlotMarks, GridCellsHoldNothingButGridLines) {
  Canvas c;
  c.frame();
  c.grid();
  for (int x = 360; x < 376; x += 2) c.at(x, 177) = 0;  // a label drawn over the frame
  c.line(200, 100, 210, 100);                           // a short stroke of the curve
  const PlotMarks marks = read_plot(c.picture, std::nullopt);
  auto grid = [&](int x, int y) { return bool(marks.grid_cells[std::size_t(y / 8 * 80 + x / 8)]); };
  EXPECT_TRUE(grid(148, 90));   // a vertical grid line
  EXPECT_TRUE(grid(300, 34));   // a horizontal one
  EXPECT_FALSE(grid(100, 90));  // the frame's edges
  EXPECT_FALSE(grid(630, 90));
  EXPECT_FALSE(grid(300, 0));
  EXPECT_FALSE(grid(300, 177));  // cut by the label, still the frame
  EXPECT_FALSE(grid(205, 100));  // the curve
  EXPECT_FALSE(grid(500, 90));   // nothing
}

TEST(PlotMarks, CellsShowTheMarks) {
  PlotMarks marks;
  marks.cell_width = marks.cell_height = 8;
  marks.grid_cells.assign(80 * 25, false);
  marks.grid_cells[12 * 80 + 18] = true;
  marks.cross_hair = CrossHair{{405, 123}, 1};
  marks.markers = {
      {{203, 50}, false, 1},  // cell (6, 25)
      {{261, 82}, true, 1},   // (10, 32)
      {{322, 90}, false, 1},  // (11, 40), and a square there too: one sign for both
      {{325, 92}, true, 1},   //
      {{402, 98}, false, 1},  // (12, 50): the second + goes to the cell beside it
      {{406, 99}, false, 1},  // on its right
      {{10, 10}, false, 1},   // under the program's text
  };
  std::vector<bool> text(80 * 25, false);
  text[1 * 80 + 1] = true;
  CellGrid cells;
  for (ShownCell& cell : cells.cells) cell = {U'\u28FF', 15, 0, false};
  const uint8_t colours[4] = {0, 15, 0, 0};
  mark_cells(marks, colours, false, text, &cells);
  auto signs = [&] {
    std::string found;
    for (int row = 0; row < 25; ++row) {
      for (int col = 0; col < 80; ++col) {
        const char32_t c = cells.at(row, col).character;
        if (c == U'\u28FF' || c == U'\u2895') continue;
        found += std::to_string(row) + "," + std::to_string(col) + ":" +
                 (c == U'+'        ? "+"
                  : c == U'\u25A1' ? "square"
                  : c == U'\u229E' ? "both"
                  : c == U'o'      ? "o"
                  : c == U'@'      ? "@"
                                   : "?") +
                 " ";
      }
    }
    return found;
  };
  EXPECT_EQ(signs(), "6,25:+ 10,32:square 11,40:both 12,50:+ 12,51:+ ");
  EXPECT_TRUE(cells.at(123 / 8, 405 / 8).reverse);
  EXPECT_EQ(std::count_if(cells.cells.begin(), cells.cells.end(),
                          [](const ShownCell& cell) { return cell.reverse; }),
            1);
  // A cell of nothing but a grid line: the lighter colour, half its dots.
  EXPECT_EQ(cells.at(12, 18).foreground, 7);
  EXPECT_EQ(cells.at(12, 18).character, U'\u2895');
  EXPECT_EQ(cells.at(12, 17).foreground, 15);

  mark_cells(marks, colours, true, text, &cells);
  EXPECT_EQ(signs(), "6,25:+ 10,32:o 11,40:@ 12,50:+ 12,51:+ ");
}

TEST(PlotMarks, GridColoursAreDimmerThanTheData) {
  struct Case {
    uint8_t colour, background, grid;
  };
  for (const Case t : {Case{15, 0, 7}, Case{14, 0, 6}, Case{9, 0, 1}, Case{7, 0, 8}, Case{3, 0, 8},
                       Case{2, 1, 8}, Case{3, 8, 3}, Case{9, 1, 9}}) {
    EXPECT_EQ(lighter_colour(t.colour, t.background), t.grid)
        << int(t.colour) << " on " << int(t.background);
  }
}

}  // namespace
}  // namespace movilex
