#pragma once
// The graphics screen as terminal images (sixel or kitty), kept up to date
// by sending again only the cells that changed since the last picture sent.
// A cross-hair move changes a few cells of the plot and of its read-out;
// each group of changed cells goes out as a small image placed at its cell.
//
// Terminals differ in their cell sizes and image limits; the layout fits the
// picture to the 80x25 grid of cells in pixels, within the largest image the
// terminal takes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontends/terminal/graphics_probe.h"
#include "frontends/terminal/picture_scaler.h"
#include "platform/video.h"

namespace movilex {

struct TerminalGraphics {
  GraphicsProtocol protocol = GraphicsProtocol::SIXEL;
  int cell_width = 0;  // pixels of a character cell; 0 when not known
  int cell_height = 0;
  int limit_width = 0;  // the largest image the terminal shows; 0 for none
  int limit_height = 0;
  int lines = 25;  // of the terminal
  // Sixel display mode is set: images would go to the top left.
  bool sixel_display_mode = false;
  // Where the grid of 80x25 cells starts on the terminal: in its middle,
  // when it is larger.
  int top = 0, left = 0;
  bool grey = false;  // colours declined (NO_COLOR): the picture in shades of grey
};

struct ImageLayout {
  bool possible = false;      // false: the picture cannot be shown; use symbols
  int row = 0, col = 0;       // the terminal's cell at the picture's top left
  int width = 0, height = 0;  // the picture's pixels
  // Pixels of the picture for one terminal cell. For sixel the terminal's
  // own cells; kitty scales the picture to the cells it covers by itself.
  int cell_width = 8, cell_height = 16;
  int columns = 80, rows = 25;  // cells the picture covers
  // A sixel image on the terminal's last line scrolls the screen. Where the
  // grid reaches it, its rows from `text_row` on are shown as text (the
  // characters drawn there) rather than as pixels; the images show the
  // picture's first `shown_height` rows of pixels.
  int text_row = 25;
  int shown_height = 400;
  bool operator==(const ImageLayout&) const = default;
};

// The picture fills the grid's pixels exactly where the terminal takes an
// image that large; else it is shrunk to fit, its shape kept, and centred on
// the grid, above the terminal's last line. Smaller than 320x200 it would be
// illegible: not possible.
ImageLayout image_layout(const TerminalGraphics& terminal);

class ImageScreen {
 public:
  explicit ImageScreen(uint32_t kitty_image_id) : kitty_id_(kitty_image_id) {}

  // Starts afresh with this terminal: the next update sends everything.
  void set_terminal(const TerminalGraphics& terminal);
  const ImageLayout& layout() const { return layout_; }

  // Nothing of ours is known to be on the screen any more.
  void invalidate() { shown_valid_ = false; }

  // What brings the terminal's picture up to `video`, in a graphics mode:
  // nothing when it shows that already. The cursor is saved and restored
  // around it.
  std::string update(const VideoState& video);

  // What removes our images from the screen (kitty's stay until deleted;
  // sixel's go with the text drawn over them), after which nothing is shown.
  std::string remove();

  // Kitty images placed over the whole picture before it is sent again.
  static constexpr int MOST_KITTY_PATCHES = 64;

 private:
  struct CellRect {
    int row0, col0, row1, col1;  // terminal cells, [row0, row1) x [col0, col1)
  };
  std::vector<CellRect> changed_cells(const VideoState& video);
  const PictureScaler& scaler_for(int native_width);
  std::string sixel_at(const IndexedPicture& picture, int row, int col) const;
  std::string full_picture(const IndexedPicture& native);
  std::string patch(const IndexedPicture& native, const CellRect& cells);

  uint32_t kitty_id_;
  TerminalGraphics terminal_;
  ImageLayout layout_;
  std::optional<PictureScaler> scaler_;
  bool shown_valid_ = false;
  bool kitty_shown_ = false;
  int kitty_patches_ = 0;
  uint8_t shown_mode_ = 0;
  uint8_t shown_colour_select_ = 0;
  std::array<uint8_t, VIDEO_MEMORY_SIZE> shown_memory_{};
};

}  // namespace movilex
