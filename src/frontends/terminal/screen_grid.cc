#include "frontends/terminal/screen_grid.h"

#include "frontends/terminal/terminal_colours.h"
#include "platform/codepage437.h"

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
  shown_.columns = wanted.columns;
  valid_ = true;
}

}  // namespace movilex
