#pragma once
// The terminal's character cells as we want them and as they were last
// drawn. A keystroke usually changes a few cells; only those are written,
// so the comparison with what is on the terminal is ours to make.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/video.h"

namespace movilex {

struct ShownCell {
  char32_t character = U' ';
  uint8_t foreground = 7;  // CGA colours
  uint8_t background = 0;
  bool blink = false;
  bool reverse = false;  // reverse video: a mark of the front-end's own, over the picture
  bool operator==(const ShownCell&) const = default;
};

struct CellGrid {
  int columns = MAX_COLUMNS;                               // 40 or 80; always 25 rows
  std::array<ShownCell, TEXT_ROWS * MAX_COLUMNS> cells{};  // row by row, 80 apart

  ShownCell& at(int row, int col) { return cells[row * MAX_COLUMNS + col]; }
  const ShownCell& at(int row, int col) const { return cells[row * MAX_COLUMNS + col]; }
};

// A text mode's screen: code page 437 as Unicode, the attribute's colours.
void text_grid(const VideoState& video, CellGrid* grid);

// The characters the program last drew into a graphics mode's cells, from
// grid row `first_row` down, written over `grid` (80 columns) in their
// colours on the mode's background; in the 40-column grid of mode 4 a
// character takes two cells, the second one blank. Blanks and cells where
// nothing was drawn leave `grid` as it is: a blank drawn over lines does
// not hide them.
void overlay_graphics_text(const VideoState& video, CellGrid* grid, int first_row = 0);
// The cells that overlay_graphics_text writes, one flag a cell, row by row.
std::vector<bool> graphics_text_cells(const VideoState& video);

// What the terminal shows, cell by cell.
class ShownScreen {
 public:
  // Nothing is known to be on the terminal: the next comparison reports
  // every cell (after a clear, a resize, a return from an image).
  void invalidate() { valid_ = false; }

  // The cells of `wanted` (as row * 80 + column) that differ from what was
  // drawn, after which `wanted` counts as drawn.
  void take_changes(const CellGrid& wanted, std::vector<uint16_t>* changed);

 private:
  bool valid_ = false;
  CellGrid shown_;
};

}  // namespace movilex
