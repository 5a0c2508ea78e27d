#pragma once
// The graphics screen in character symbols, for terminals that cannot show
// pixels: each cell becomes a braille symbol of its 2x4 dots, chosen by
// libchafa, in the colour most drawn there. The text the program drew (the
// character last drawn in each cell) is written over it as text, so that
// labels, values and command bars stay legible; a cell whose last character
// was a blank shows the picture under it, as a blank drawn over lines would
// not hide them on the PC's screen either. What a cell would blur is marked
// on the symbols (see plot_marks.h): the cross-hair's centre in reverse
// video, the two sets' markers as + and a square, the grid lighter than the
// data.

#include <array>
#include <cstdint>
#include <vector>

#include "frontends/terminal/plot_marks.h"
#include "frontends/terminal/screen_grid.h"
#include "platform/video.h"
#include "render/picture.h"

namespace movilex {

// The symbols a cell's dots become: braille, or for a terminal that takes
// nothing but ASCII, the ASCII strokes whose shapes come nearest.
enum class SymbolSet { BRAILLE, ASCII };

class SymbolScreen {
 public:
  // Asks libchafa for its symbol for each pattern of dots, once.
  explicit SymbolScreen(SymbolSet symbols = SymbolSet::BRAILLE);

  // The 640x200 (or 320x200) screen as 80x25 cells; in the 40-column grid of
  // mode 4 a character takes two cells, the second one blank. Only the cells
  // whose pixels changed since the last call are worked out again.
  void render(const VideoState& video, CellGrid* grid);

  // The symbol for dots, bit dy * 2 + dx set for the dot dx (0 left, 1
  // right) and dy (0 to 3 from the top) of a cell; a blank for none.
  char32_t symbol(uint8_t dots) const { return symbols_[dots]; }

 private:
  void draw_cell(const IndexedPicture& native, const VideoState& video, int row, int col);

  std::array<char32_t, 256> symbols_{};
  bool valid_ = false;
  uint8_t mode_ = 0;
  uint8_t colour_select_ = 0;
  std::array<uint8_t, VIDEO_MEMORY_SIZE> memory_{};
  CellGrid picture_;  // the cells without the text over them
  SymbolSet symbol_set_;
  PlotReader plot_;
};

// Shrinks a picture of pixel values by taking, for each block of
// block_width x block_height, the value that is not 0 (the background)
// found most often in it, or 0 when there is none: one-pixel lines of the
// plot survive the shrinking, as they would not if blocks were averaged.
std::vector<uint8_t> pool_pixels(const std::vector<uint8_t>& pixels, int width, int height,
                                 int block_width, int block_height);

}  // namespace movilex
