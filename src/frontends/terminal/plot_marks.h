#pragma once
// What a plot drawn in symbols would lose, found again in its pixels: the
// cross-hair, the markers of the two data sets, and the grid. A cell of
// symbols stands for 8x8 pixels (4x8 in mode 4): the whole cross-hair fits
// in one, the plus signs and squares that mark the points blur into the
// curve, and grid lines look as heavy as the data. These are read from the
// picture alone, never from the program, and change nothing in display
// memory; the symbol screen then shows them in ways a cell can. The shapes
// looked for are the plotter's own (platform/plot_shapes.h).

#include <cstdint>
#include <memory>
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

// The cross-hair is drawn by exclusive or around a centre that is left
// alone; `value` is what its arms were exclusive-ored with.
struct CrossHair {
  PixelPoint centre;
  uint8_t value = 0;
  bool operator==(const CrossHair&) const = default;
};

// A marker of a point: a plus sign (the first data set) or a square (the
// second), by its centre, with its pixel value.
struct PlotMarker {
  PixelPoint centre;
  bool square = false;
  uint8_t value = 0;
  bool operator==(const PlotMarker&) const = default;
};

// What was found: the cross-hair, the markers row by row, and which of the
// 80x25 cells hold nothing but lines of the grid (or zero lines), not of
// the frame; the cells' size in pixels.
struct PlotMarks {
  std::optional<CrossHair> cross_hair;
  std::vector<PlotMarker> markers;
  std::vector<bool> grid_cells;
  int cell_width = 0, cell_height = 0;
  bool operator==(const PlotMarks&) const = default;
};

// The marks of a picture read as a whole, with the cross-hair (when there
// is one) where the pictures before it showed it: the cross-hair is taken
// out of the picture first, so that what lies under it is read as well.
PlotMarks read_plot(const IndexedPicture& picture, std::optional<CrossHair> cross_hair);

// Reads the plot in picture after picture. The cross-hair is found where
// two pictures in a row differ by its shape, and followed; everything else
// is read again only around the pixels that changed, so that a step of the
// cross-hair, which changes a few dozen pixels, costs next to nothing. The
// marks are always those that read_plot gives for the same picture.
class PlotReader {
 public:
  PlotReader();
  ~PlotReader();
  PlotReader(const PlotReader&) = delete;
  PlotReader& operator=(const PlotReader&) = delete;

  // The picture as it is now (one byte a pixel, the pixel values).
  const PlotMarks& read(const IndexedPicture& picture);
  // What the last picture showed.
  const PlotMarks& marks() const;

 private:
  struct Analysis;
  friend PlotMarks read_plot(const IndexedPicture&, std::optional<CrossHair>);
  std::unique_ptr<Analysis> analysis_;
};

// The marks in the cells of a symbol picture: a marker's cell shows its
// sign (two markers of one set in a cell: the second in a free cell beside
// it; one of each: a combined sign), a cell of nothing but grid lighter
// (dimmer, and with every other braille dot), the cross-hair's centre in
// reverse video. `colour_of_value` gives the CGA colour of a pixel value;
// `ascii` says the cells hold ASCII rather than braille; `text_cells`
// (empty, or one flag a cell) marks the cells that the program's text
// covers, where no sign would be seen.
void mark_cells(const PlotMarks& marks, const uint8_t (&colour_of_value)[4], bool ascii,
                const std::vector<bool>& text_cells, CellGrid* cells);

// The colour a grid line is shown in, for the colour of the data, on the
// picture's background.
uint8_t lighter_colour(uint8_t colour, uint8_t background = 0);

}  // namespace movilex
