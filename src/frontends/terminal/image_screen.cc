/*
 * Turns a changed graphics screen into the bytes that bring a terminal's image up to date.
 * update() compares video memory with the copy kept from the last picture sent, and either scales
 * and encodes the whole picture or sends a patch for each group of changed cells. set_terminal()
 * has to come first, since it makes the encoder and the layout on which the rest depends. The kept
 * mode, colour select and memory count only while shown_valid_ is set.
 */
#include "frontends/terminal/image_screen.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "frontends/terminal/terminal_colours.h"
#include "render/picture.h"

namespace movilex {

namespace {

constexpr int GRID_COLUMNS = 80;
constexpr int GRID_ROWS = 25;
constexpr int LINES_PER_ROW = 8;
// Changed cells further apart than this go out as separate images.
constexpr int GAP_COLUMNS = 2;
// DECSC and DECRC (ESC 7, ESC 8) around the images, so that ncurses' idea
// of the cursor and the attributes holds afterwards.
constexpr std::string_view SAVE_CURSOR = "\0337";
constexpr std::string_view RESTORE_CURSOR = "\0338";

// Rounds up, for a of 0 or more and b above 0: 17 pixels in cells of 8 take (17 + 7) / 8 = 3
// cells.
int ceil_div(int a, int b) {
  return (a + b - 1) / b;
}

}  // namespace

void ImageScreen::set_terminal(const TerminalGraphics& terminal) {
  if (!encoder_ || terminal.protocol != terminal_.protocol) {
    encoder_ = make_graphics_encoder(terminal.protocol, kitty_id_);
  }
  terminal_ = terminal;
  layout_ = encoder_->layout(terminal);
  shown_valid_ = false;
}

std::vector<CellRect> ImageScreen::changed_cells(const VideoState& video) {
  // A byte of display memory is one cell of the 80-column grid in both
  // graphics modes: eight pixels of mode 6, four of mode 4.
  std::array<int, GRID_ROWS> first{}, last{};
  // Start values that any changed byte replaces; a row whose last stays -1 has no change.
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
      // The end column is not included, so a rectangle over columns 10 to 13 has col1 14; it takes
      // in a change at 16 on the next row, but not one that starts at 17.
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
    // Start edges round down and end edges up, so that each cell the pixels touch is covered: with
    // cells 17 wide, pixels 20 to 39 give columns 1 up to, not including, 3.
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
          // The union is taken before the erase, after which o no longer refers to this cell; the
          // search then starts again, as the larger c may overlap cells already passed.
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
  // Rebuilt only when the source width or the target size differs, so a new mode or layout needs
  // no reset elsewhere.
  if (!scaler_ || scaler_->width() != layout_.width || scaler_->height() != layout_.height ||
      scaler_->source_width() != native_width) {
    scaler_.emplace(native_width, GRAPHICS_LINES, layout_.width, layout_.height);
  }
  return *scaler_;
}

std::string ImageScreen::full_picture(const IndexedPicture& native) {
  const IndexedPicture picture =
      scaler_for(native.width).scale(native, {0, 0, layout_.width, layout_.shown_height});
  return encoder_->whole(picture, layout_);
}

std::string ImageScreen::patch(const IndexedPicture& native, const CellRect& cells) {
  const PictureScaler& scaler = scaler_for(native.width);
  const int x = (cells.col0 - layout_.col) * layout_.cell_width;
  const int y = (cells.row0 - layout_.row) * layout_.cell_height;
  // The last cell may be covered only in part: 59 columns of 17 are 1003 pixels, but a picture
  // 1000 wide ends at 1000.
  const int right = std::min(layout_.width, (cells.col1 - layout_.col) * layout_.cell_width);
  const int bottom =
      std::min(layout_.shown_height, (cells.row1 - layout_.row) * layout_.cell_height);
  const IndexedPicture part = scaler.scale(native, {x, y, right - x, bottom - y});
  return encoder_->patch(part, cells);
}

std::string ImageScreen::update(const VideoState& video) {
  if (!encoder_ || !encoder_->shows_pixels() || !is_graphics_mode(video.mode) ||
      !layout_.possible) {
    return {};
  }
  // A new mode or colour select changes the look of bytes that stay the same, which comparing
  // memory would miss.
  bool full =
      !shown_valid_ || video.mode != shown_mode_ || video.colour_select != shown_colour_select_;
  std::vector<CellRect> cells;
  if (!full) {
    cells = changed_cells(video);
    if (cells.empty()) return {};
    int area = 0;
    for (const CellRect& c : cells) area += (c.row1 - c.row0) * (c.col1 - c.col0);
    // Patches covering more than half the grid give way to one whole picture: of 80x25 cells, 1000
    // can still go as patches and 1001 cannot.
    if (2 * area > layout_.columns * layout_.rows) full = true;
    if (!encoder_->takes_patches(int(cells.size()))) full = true;
  }

  IndexedPicture native = render_indexed(video, 1, 1);
  if (terminal_.grey) {
    native.palette = greys_apart(native.palette, terminal_.darkest_grey, terminal_.brightest_grey);
  }
  std::string out(SAVE_CURSOR);
  if (full) {
    out += full_picture(native);
  } else {
    for (const CellRect& c : cells) out += patch(native, c);
  }
  out += RESTORE_CURSOR;
  // What is returned counts as shown from here on, so a caller that does not send it has to call
  // invalidate().
  shown_valid_ = true;
  shown_mode_ = video.mode;
  shown_colour_select_ = video.colour_select;
  shown_memory_ = video.memory;
  return out;
}

std::string ImageScreen::remove() {
  shown_valid_ = false;
  return encoder_ ? encoder_->remove() : std::string();
}

}  // namespace movilex
