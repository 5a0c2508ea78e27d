#include "frontends/terminal/image_screen.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <tuple>
#include <utility>

#include "frontends/terminal/pixel_image.h"
#include "frontends/terminal/terminal_colours.h"
#include "render/picture.h"

namespace movilex {

namespace {

constexpr int GRID_COLUMNS = 80;
constexpr int GRID_ROWS = 25;
constexpr int NATURAL_CELL_WIDTH = 8;
constexpr int NATURAL_CELL_HEIGHT = 16;
constexpr int SMALLEST_WIDTH = 320;
constexpr int SMALLEST_HEIGHT = 200;
constexpr int LINES_PER_ROW = 8;
// Changed cells further apart than this go out as separate images.
constexpr int GAP_COLUMNS = 2;
// DECSC and DECRC (ESC 7, ESC 8) around the images, so that ncurses' idea
// of the cursor and the attributes holds afterwards.
constexpr std::string_view SAVE_CURSOR = "\0337";
constexpr std::string_view RESTORE_CURSOR = "\0338";

int ceil_div(int a, int b) {
  return (a + b - 1) / b;
}

std::string cursor_to(int row, int col) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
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

ImageLayout image_layout(const TerminalGraphics& t) {
  ImageLayout l;
  if (t.protocol == GraphicsProtocol::KITTY) {
    // Kitty scales the picture to the cells by itself; at the cells' own
    // pixels there is nothing left for it to smooth.
    int per_column = t.cell_width > 0 ? t.cell_width : NATURAL_CELL_WIDTH;
    int per_row = t.cell_height > 0 ? t.cell_height : NATURAL_CELL_HEIGHT;
    if (t.limit_width > 0) per_column = std::min(per_column, t.limit_width / GRID_COLUMNS);
    if (t.limit_height > 0) per_row = std::min(per_row, t.limit_height / GRID_ROWS);
    l.cell_width = per_column;
    l.cell_height = per_row;
    l.width = per_column * GRID_COLUMNS;
    l.height = l.shown_height = per_row * GRID_ROWS;
    l.possible = l.width >= SMALLEST_WIDTH && l.height >= SMALLEST_HEIGHT;
    l.row = t.top;
    l.col = t.left;
    return l;
  }
  const bool known = t.cell_width > 0 && t.cell_height > 0;
  l.cell_width = known ? t.cell_width : NATURAL_CELL_WIDTH;
  l.cell_height = known ? t.cell_height : NATURAL_CELL_HEIGHT;
  const int grid_width = l.cell_width * GRID_COLUMNS, grid_height = l.cell_height * GRID_ROWS;
  const int free_rows = std::max(t.lines - t.top - 1, 1);  // above the last line
  const bool limited = t.limit_width > 0 && t.limit_height > 0;
  std::tie(l.width, l.height) = limited
                                    ? fitted(grid_width, grid_height, t.limit_width, t.limit_height)
                                    : std::pair(grid_width, grid_height);
  if (l.width == grid_width && l.height == grid_height) {
    // The grid itself: its last row as text where the terminal ends there.
    l.text_row = std::min(GRID_ROWS, free_rows);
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

void ImageScreen::set_terminal(const TerminalGraphics& terminal) {
  terminal_ = terminal;
  layout_ = image_layout(terminal);
  shown_valid_ = false;
}

std::vector<ImageScreen::CellRect> ImageScreen::changed_cells(const VideoState& video) {
  // A byte of display memory is one cell of the 80-column grid in both
  // graphics modes: eight pixels of mode 6, four of mode 4.
  std::array<int, GRID_ROWS> first{}, last{};
  first.fill(GRID_COLUMNS);
  last.fill(-1);
  for (int y = 0; y < GRAPHICS_LINES; ++y) {
    const int offset = scan_line_offset(y);
    const uint8_t* now = &video.memory[std::size_t(offset)];
    const uint8_t* before = &shown_memory_[std::size_t(offset)];
    if (std::memcmp(now, before, GRAPHICS_LINE_BYTES) == 0) continue;
    const int row = y / LINES_PER_ROW;
    if (row >= layout_.text_row) break;  // shown as text
    for (int i = 0; i < GRAPHICS_LINE_BYTES; ++i) {
      if (now[i] == before[i]) continue;
      first[row] = std::min(first[row], i);
      last[row] = std::max(last[row], i);
    }
  }

  // Rows of changes that touch or nearly touch go together.
  std::vector<CellRect> source;
  for (int row = 0; row < GRID_ROWS; ++row) {
    if (last[row] < 0) continue;
    if (!source.empty()) {
      CellRect& r = source.back();
      if (r.row1 == row && first[row] <= r.col1 + GAP_COLUMNS &&
          last[row] + 1 + GAP_COLUMNS >= r.col0) {
        r.row1 = row + 1;
        r.col0 = std::min(r.col0, first[row]);
        r.col1 = std::max(r.col1, last[row] + 1);
        continue;
      }
    }
    source.push_back({row, first[row], row + 1, last[row] + 1});
  }

  // Onto the terminal's cells: the picture's pixels that show them, and the
  // cells those pixels lie in.
  const int native_width = graphics_width(video.mode);
  const int per_column = native_width / GRID_COLUMNS;
  const PictureScaler& scaler = scaler_for(native_width);
  std::vector<CellRect> cells;
  for (const CellRect& s : source) {
    const PixelRect shown =
        scaler.shown_area({s.col0 * per_column, s.row0 * LINES_PER_ROW,
                           (s.col1 - s.col0) * per_column, (s.row1 - s.row0) * LINES_PER_ROW});
    if (shown.empty()) continue;
    CellRect c{layout_.row + shown.y / layout_.cell_height,
               layout_.col + shown.x / layout_.cell_width,
               layout_.row + ceil_div(shown.y + shown.height, layout_.cell_height),
               layout_.col + ceil_div(shown.x + shown.width, layout_.cell_width)};
    // Where pictures are shrunk to fit, neighbours may now share cells.
    for (bool merged = true; merged;) {
      merged = false;
      for (std::size_t k = 0; k < cells.size(); ++k) {
        const CellRect& o = cells[k];
        if (o.row0 < c.row1 && c.row0 < o.row1 && o.col0 < c.col1 && c.col0 < o.col1) {
          c = {std::min(c.row0, o.row0), std::min(c.col0, o.col0), std::max(c.row1, o.row1),
               std::max(c.col1, o.col1)};
          cells.erase(cells.begin() + std::ptrdiff_t(k));
          merged = true;
          break;
        }
      }
    }
    cells.push_back(c);
  }
  return cells;
}

const PictureScaler& ImageScreen::scaler_for(int native_width) {
  if (!scaler_ || scaler_->width() != layout_.width || scaler_->height() != layout_.height ||
      scaler_->source_width() != native_width) {
    scaler_.emplace(native_width, GRAPHICS_LINES, layout_.width, layout_.height);
  }
  return *scaler_;
}

// With display mode set, the terminal would put every image at the top
// left: it is reset for each image.
std::string ImageScreen::sixel_at(const IndexedPicture& picture, int row, int col) const {
  std::string out = cursor_to(row, col);
  if (terminal_.sixel_display_mode) out += "\x1b[?80l";
  out += sixel_image(picture);
  if (terminal_.sixel_display_mode) out += "\x1b[?80h";
  return out;
}

std::string ImageScreen::full_picture(const IndexedPicture& native) {
  const IndexedPicture picture =
      scaler_for(native.width).scale(native, {0, 0, layout_.width, layout_.shown_height});
  if (terminal_.protocol == GraphicsProtocol::SIXEL) {
    return sixel_at(picture, layout_.row, layout_.col);
  }
  std::string out;
  for (int k = 1; k <= kitty_patches_; ++k) out += kitty_delete(kitty_id_ + uint32_t(k));
  kitty_patches_ = 0;
  out += cursor_to(layout_.row, layout_.col);
  out += kitty_image(picture, kitty_id_, {layout_.columns, layout_.rows, 0});
  kitty_shown_ = true;
  return out;
}

std::string ImageScreen::patch(const IndexedPicture& native, const CellRect& cells) {
  const PictureScaler& scaler = scaler_for(native.width);
  const int x = (cells.col0 - layout_.col) * layout_.cell_width;
  const int y = (cells.row0 - layout_.row) * layout_.cell_height;
  const int right = std::min(layout_.width, (cells.col1 - layout_.col) * layout_.cell_width);
  const int bottom =
      std::min(layout_.shown_height, (cells.row1 - layout_.row) * layout_.cell_height);
  const IndexedPicture part = scaler.scale(native, {x, y, right - x, bottom - y});
  if (terminal_.protocol == GraphicsProtocol::SIXEL) return sixel_at(part, cells.row0, cells.col0);
  // Each patch is an image of its own over the picture, the newest on top.
  ++kitty_patches_;
  return cursor_to(cells.row0, cells.col0) +
         kitty_image(part, kitty_id_ + uint32_t(kitty_patches_),
                     {cells.col1 - cells.col0, cells.row1 - cells.row0, kitty_patches_});
}

std::string ImageScreen::update(const VideoState& video) {
  if (!is_graphics_mode(video.mode) || !layout_.possible) return {};
  bool full =
      !shown_valid_ || video.mode != shown_mode_ || video.colour_select != shown_colour_select_;
  std::vector<CellRect> cells;
  if (!full) {
    cells = changed_cells(video);
    if (cells.empty()) return {};
    int area = 0;
    for (const CellRect& c : cells) area += (c.row1 - c.row0) * (c.col1 - c.col0);
    if (2 * area > layout_.columns * layout_.rows) full = true;
    if (terminal_.protocol == GraphicsProtocol::KITTY &&
        kitty_patches_ + int(cells.size()) > MOST_KITTY_PATCHES) {
      full = true;
    }
  }

  IndexedPicture native = render_indexed(video, 1, 1);
  if (terminal_.grey) {
    for (uint32_t& colour : native.palette) colour = grey_of(colour);
  }
  std::string out(SAVE_CURSOR);
  if (full) {
    out += full_picture(native);
  } else {
    for (const CellRect& c : cells) out += patch(native, c);
  }
  out += RESTORE_CURSOR;
  shown_valid_ = true;
  shown_mode_ = video.mode;
  shown_colour_select_ = video.colour_select;
  shown_memory_ = video.memory;
  return out;
}

std::string ImageScreen::remove() {
  std::string out;
  if (kitty_shown_) {
    out += kitty_delete(kitty_id_);
    for (int k = 1; k <= kitty_patches_; ++k) out += kitty_delete(kitty_id_ + uint32_t(k));
  }
  kitty_shown_ = false;
  kitty_patches_ = 0;
  shown_valid_ = false;
  return out;
}

}  // namespace movilex
