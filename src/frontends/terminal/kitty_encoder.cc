/*
 * Builds the escape strings that show, patch and remove a picture, and returns them for the caller
 * to send. Patches take the image numbers following the picture's, so their count alone tells
 * which to delete. Sending the whole picture or removing it resets that count.
 */
#include "frontends/terminal/kitty_encoder.h"

#include <algorithm>

#include "frontends/terminal/pixel_image.h"

namespace movilex {

ImageLayout KittyEncoder::layout(const TerminalGraphics& t) {
  ImageLayout l;
  int per_column = t.cell_width > 0 ? t.cell_width : NATURAL_CELL_WIDTH;
  int per_row = t.cell_height > 0 ? t.cell_height : NATURAL_CELL_HEIGHT;
  // Rounding down keeps all the columns together within the limit.
  if (t.limit_width > 0) per_column = std::min(per_column, t.limit_width / MAX_COLUMNS);
  if (t.limit_height > 0) per_row = std::min(per_row, t.limit_height / TEXT_ROWS);
  l.cell_width = per_column;
  l.cell_height = per_row;
  l.width = per_column * MAX_COLUMNS;
  l.height = l.shown_height = per_row * TEXT_ROWS;
  l.possible = l.width >= SMALLEST_WIDTH && l.height >= SMALLEST_HEIGHT;
  l.row = t.top;
  l.col = t.left;
  return l;
}

std::string KittyEncoder::whole(const IndexedPicture& picture, const ImageLayout& layout) {
  std::string out;
  // After 3 patches this deletes id_ + 1 to id_ + 3, which would otherwise still cover the new
  // picture.
  for (int k = 1; k <= patches_; ++k) out += kitty_delete(id_ + uint32_t(k));
  patches_ = 0;
  out += cursor_to(layout.row, layout.col);
  out += kitty_image(picture, id_, {layout.columns, layout.rows, 0});
  shown_ = true;
  return out;
}

std::string KittyEncoder::patch(const IndexedPicture& part, const CellRect& cells) {
  // Counting first makes the first patch id_ + 1, leaving the picture's own number alone.
  ++patches_;
  return cursor_to(cells.row0, cells.col0) +
         kitty_image(part, id_ + uint32_t(patches_),
                     {cells.col1 - cells.col0, cells.row1 - cells.row0, patches_});
}

std::string KittyEncoder::remove() {
  std::string out;
  if (shown_) {
    out += kitty_delete(id_);
    for (int k = 1; k <= patches_; ++k) out += kitty_delete(id_ + uint32_t(k));
  }
  shown_ = false;
  patches_ = 0;
  return out;
}

// Every image on our screen (the alternate one) is ours.
std::string KittyEncoder::emergency() const {
  // q=2 stops the terminal from replying.
  return "\x1b_Ga=d,d=A,q=2\x1b\\";
}

}  // namespace movilex
