#pragma once
// One way of showing the graphics screen on a terminal, for each protocol a
// file of its own behind this interface: sixel and kitty send the picture's
// pixels as images, symbols draw it in character cells. The terminal's
// protocol is chosen once, when the terminal is taken over; adding one
// touches its own file and make_graphics_encoder().

#include <cstdint>
#include <memory>
#include <string>

#include "frontends/terminal/graphics_probe.h"
#include "frontends/terminal/screen_grid.h"
#include "platform/video.h"
#include "render/picture.h"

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
  // The greys' ends: the terminal's own background and foreground, where
  // it told them.
  uint32_t darkest_grey = 0x000000, brightest_grey = 0xFFFFFF;
  bool ascii = false;  // the locale is not UTF-8: symbols in ASCII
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

// The layout of the terminal's protocol (see each encoder's).
ImageLayout image_layout(const TerminalGraphics& terminal);

// The picture at its natural size: 8x16 pixels a cell, 640x400. Smaller
// than 320x200 it would be illegible.
inline constexpr int NATURAL_CELL_WIDTH = 8;
inline constexpr int NATURAL_CELL_HEIGHT = 16;
inline constexpr int SMALLEST_WIDTH = 320;
inline constexpr int SMALLEST_HEIGHT = 200;

// Terminal cells, [row0, row1) x [col0, col1).
struct CellRect {
  int row0, col0, row1, col1;
};

class GraphicsEncoder {
 public:
  virtual ~GraphicsEncoder() = default;

  // The layout rule: where the picture stands on this terminal and how
  // large; not possible where it would be illegible. The encoder keeps
  // what else it needs to know of the terminal.
  virtual ImageLayout layout(const TerminalGraphics& terminal) = 0;
  // Whether the picture goes out as pixels, through whole() and patch(),
  // rather than in the cells alone.
  virtual bool shows_pixels() const { return true; }
  // The character cells of the graphics screen laid out so: the rows shown
  // as text, the cells under the picture blank.
  virtual void draw_cells(const VideoState& video, const ImageLayout& layout, CellGrid* grid);

  // The whole picture at the layout's place, over what was there.
  virtual std::string whole(const IndexedPicture& picture, const ImageLayout& layout) = 0;
  // A part of the picture over the cells it shows.
  virtual std::string patch(const IndexedPicture& part, const CellRect& cells) = 0;
  // Whether `count` more patches may go over the picture, or it is better
  // sent whole again.
  virtual bool takes_patches(int /*count*/) const { return true; }
  // What takes our images off the screen; nothing of ours is shown after.
  virtual std::string remove() { return {}; }
  // What takes every image of ours off the screen, sent as it is by the
  // signal handlers when the program crashes.
  virtual std::string emergency() const { return {}; }
};

// The encoder of `protocol`; `image_id` is kitty's for its pictures (any
// number would do, ours alone on the screen).
std::unique_ptr<GraphicsEncoder> make_graphics_encoder(GraphicsProtocol protocol,
                                                       uint32_t image_id);

// The cursor to a cell (0-based).
std::string cursor_to(int row, int col);

}  // namespace movilex
