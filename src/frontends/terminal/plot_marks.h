#pragma once
// What a plot drawn in symbols would lose, found again in its pixels: the
// cross-hair, the markers of the two data sets, and the grid. A cell of
// symbols stands for 8x8 pixels (4x8 in mode 4): the whole cross-hair fits
// in one, the plus signs and squares that mark the points blur into the
// curve, and grid lines look as heavy as the data. These are read from the
// picture alone, never from the program, and change nothing in display
// memory; the symbol screen then shows them in ways a cell can.

#include <cstdint>
#include <optional>
#include <vector>

#include "frontends/terminal/screen_grid.h"
#include "render/picture.h"

namespace movilex {

struct PixelPoint {
  int x = 0;
  int y = 0;
  bool operator==(const PixelPoint&) const = default;
};

// The cross-hair is drawn by exclusive or: four arms of three pixels around
// a centre that is left alone. It is found where two pictures in a row
// differ by such a shape, and followed from picture to picture.
class CrossHairFinder {
 public:
  // The picture as it is now (one byte a pixel, the pixel values); the
  // cross-hair's centre, or nothing when there is none.
  std::optional<PixelPoint> update(const IndexedPicture& picture);

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> previous_;
  std::optional<PixelPoint> centre_;
  uint8_t value_ = 0;  // what the arms were exclusive-ored with
};

// The straight lines across most of the picture, horizontal or vertical:
// the frame, the grid and the zero lines. `grid` leaves out the outermost
// ones, the frame's edges. One flag a pixel each.
struct StraightLines {
  std::vector<bool> all;
  std::vector<bool> grid;
};
StraightLines find_straight_lines(const IndexedPicture& picture);

// A marker of a point: a plus sign of 5x5 pixels (the first data set) or
// a square of 5x5 (the second), by its centre, with its pixel value. The
// tick marks across the frame's edges look like plus signs but stand on a
// straight line, which a marker's centre does not.
struct PlotMarker {
  PixelPoint centre;
  bool square = false;
  uint8_t value = 0;
  bool operator==(const PlotMarker&) const = default;
};
std::vector<PlotMarker> find_markers(const IndexedPicture& picture,
                                     const std::vector<bool>& straight_lines);

// The marks in the cells of a symbol picture (80x25 cells over the
// picture): a marker's cell shows its sign, a cell of nothing but grid
// lighter (dimmer, and with every other braille dot), the cross-hair's
// centre in reverse video. `colour_of_value` gives the CGA colour of a
// pixel value; `ascii` says the cells hold ASCII rather than braille.
struct PlotMarks {
  std::optional<PixelPoint> cross_hair;
  std::vector<PlotMarker> markers;
  std::vector<bool> grid;
};
PlotMarks read_plot(const IndexedPicture& picture, CrossHairFinder& cross_hair);
void mark_cells(const PlotMarks& marks, const IndexedPicture& picture,
                const uint8_t (&colour_of_value)[4], bool ascii, CellGrid* cells);

// The colour a grid line is shown in, for the colour of the data.
uint8_t lighter_colour(uint8_t colour);

}  // namespace movilex
