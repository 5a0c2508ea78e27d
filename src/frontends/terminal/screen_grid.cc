/*
 * Fills the cell grid from a text screen, or lays a graphics mode's noted characters over a grid
 * already drawn, and works out which cells differ from those last reported. The overlay and the
 * flags for its cells share one walk, so from row 0 they agree on which cells text covers.
 */
#include "frontends/terminal/screen_grid.h"

#include <algorithm>

#include "frontends/terminal/terminal_colours.h"
#include "platform/codepage437.h"
#include "render/cga_palette.h"

namespace movilex {

void text_grid(const VideoState& video, CellGrid* grid) {
  grid->columns = video.columns == 40 ? 40 : MAX_COLUMNS;
  for (int row = 0; row < TEXT_ROWS; ++row) {
    for (int col = 0; col < grid->columns; ++col) {
      const CellView c = cell_view(video, row, col);
      const TextColours colours = colours_of_attribute(c.attribute);
      grid->at(row, col) = {cp437_to_unicode(c.character), colours.foreground, colours.background,
                            colours.blink};
    }
  }
}

namespace {

// Each cell that the program's text covers in a graphics mode, with the
// note of the character there and which of its cells it is (0 or, in the
// 40-column grid, 1).
template <typename Fn>
void for_each_text_cell(const VideoState& video, int first_row, Fn fn) {
  const int text_columns = columns_of_mode(video.mode);
  // 80 / 40 = 2 in a 40-column mode: character 5 covers cells 10 and 11.
  const int cells_per_character = MAX_COLUMNS / text_columns;
  for (int row = std::max(first_row, 0); row < TEXT_ROWS; ++row) {
    for (int c = 0; c < text_columns; ++c) {
      // Notes lie 80 apart even with 40 columns: row 24, character 1 is note 1921.
      const CellNote& note = video.notes[std::size_t(row * MAX_COLUMNS + c)];
      if (note.character == 0 || note.character == ' ') continue;
      for (int k = 0; k < cells_per_character; ++k) fn(row, c * cells_per_character + k, k, note);
    }
  }
}

}  // namespace

void overlay_graphics_text(const VideoState& video, CellGrid* grid, int first_row) {
  const PixelColours pixel = pixel_colours(video.mode, video.colour_select);
  const uint8_t background = pixel.count ? pixel.colour[0] : 0;
  grid->columns = MAX_COLUMNS;
  for_each_text_cell(video, first_row, [&](int row, int col, int k, const CellNote& note) {
    // Set field by field, so that a reverse mark already on the cell survives the text.
    ShownCell& cell = grid->at(row, col);
    cell.character = k == 0 ? cp437_to_unicode(note.character) : U' ';
    // The mask keeps the index below count, a power of two: with 2 colours, value 3 becomes 1.
    cell.foreground = pixel.count ? pixel.colour[note.colour & (pixel.count - 1)] : 7;
    cell.background = background;
    cell.blink = false;
  });
}

std::vector<bool> graphics_text_cells(const VideoState& video) {
  std::vector<bool> cells(std::size_t(TEXT_ROWS * MAX_COLUMNS), false);
  for_each_text_cell(video, 0, [&](int row, int col, int, const CellNote&) {
    cells[std::size_t(row * MAX_COLUMNS + col)] = true;
  });
  return cells;
}

void ShownScreen::take_changes(const CellGrid& wanted, std::vector<uint16_t>* changed) {
  changed->clear();
  const bool all = !valid_ || wanted.columns != shown_.columns;
  for (int row = 0; row < TEXT_ROWS; ++row) {
    for (int col = 0; col < wanted.columns; ++col) {
      const int i = row * MAX_COLUMNS + col;
      if (all || wanted.cells[i] != shown_.cells[i]) {
        changed->push_back(uint16_t(i));
        shown_.cells[i] = wanted.cells[i];
      }
    }
  }
  // After a change from 80 to 40 columns, columns 40 to 79 of shown_ are stale; the width test
  // reports every cell on the way back.
  shown_.columns = wanted.columns;
  valid_ = true;
}

}  // namespace movilex
