#include "frontends/terminal/sixel_encoder.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>

#include "frontends/terminal/pixel_image.h"

namespace movilex {

namespace {

int ceil_div(int a, int b) {
  return (a + b - 1) / b;
}

// width x height shrunk to fit box_width x box_height, its shape kept; the
// tighter side decides.
std::pair<int, int> fitted(int width, int height, int box_width, int box_height) {
  if (width <= box_width && height <= box_height) return {width, height};
  if (int64_t(box_width) * height <= int64_t(box_height) * width) {
    return {box_width, int(int64_t(height) * box_width / width)};
  }
  return {int(int64_t(width) * box_height / height), box_height};
}

}  // namespace

ImageLayout SixelEncoder::layout(const TerminalGraphics& t) {
  display_mode_ = t.sixel_display_mode;
  ImageLayout l;
  const bool known = t.cell_width > 0 && t.cell_height > 0;
  l.cell_width = known ? t.cell_width : NATURAL_CELL_WIDTH;
  l.cell_height = known ? t.cell_height : NATURAL_CELL_HEIGHT;
  const int grid_width = l.cell_width * MAX_COLUMNS, grid_height = l.cell_height * TEXT_ROWS;
  const int free_rows = std::max(t.lines - t.top - 1, 1);  // above the last line
  const bool limited = t.limit_width > 0 && t.limit_height > 0;
  std::tie(l.width, l.height) = limited
                                    ? fitted(grid_width, grid_height, t.limit_width, t.limit_height)
                                    : std::pair(grid_width, grid_height);
  if (l.width == grid_width && l.height == grid_height) {
    // The grid itself: its last row as text where the terminal ends there.
    l.text_row = std::min(TEXT_ROWS, free_rows);
    l.shown_height = l.text_row * l.cell_height;
  } else {
    if (ceil_div(l.height, l.cell_height) > free_rows) {
      std::tie(l.width, l.height) = fitted(
          grid_width, grid_height, std::min(grid_width, t.limit_width), free_rows * l.cell_height);
    }
    l.shown_height = l.height;
    l.col = (grid_width - l.width) / 2 / l.cell_width;
    l.row = (grid_height - l.height) / 2 / l.cell_height;
  }
  l.columns = ceil_div(l.width, l.cell_width);
  l.rows = ceil_div(l.height, l.cell_height);
  l.row = std::max(0, std::min(l.row, free_rows - ceil_div(l.shown_height, l.cell_height)));
  l.row += t.top;
  l.col += t.left;
  l.possible = l.width >= SMALLEST_WIDTH && l.height >= SMALLEST_HEIGHT;
  return l;
}

// With display mode set, the terminal would put every image at the top
// left: it is reset for each image.
std::string SixelEncoder::image_at(const IndexedPicture& picture, int row, int col) const {
  std::string out = cursor_to(row, col);
  if (display_mode_) out += "\x1b[?80l";
  out += sixel_image(picture);
  if (display_mode_) out += "\x1b[?80h";
  return out;
}

std::string SixelEncoder::whole(const IndexedPicture& picture, const ImageLayout& layout) {
  return image_at(picture, layout.row, layout.col);
}

std::string SixelEncoder::patch(const IndexedPicture& part, const CellRect& cells) {
  return image_at(part, cells.row0, cells.col0);
}

}  // namespace movilex
