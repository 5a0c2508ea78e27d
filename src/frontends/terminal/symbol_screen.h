#pragma once
// The graphics screen in character symbols, for terminals that cannot show
// pixels: libchafa picks a symbol and two colours for each cell, and the
// text the program drew (the character last drawn in each cell) is written
// over it as text, so that labels, values and command bars stay legible.

#include <cstdint>
#include <vector>

#include "frontends/terminal/screen_grid.h"
#include "platform/video.h"

struct ChafaCanvas;
struct ChafaCanvasConfig;

namespace movilex {

class SymbolScreen {
 public:
  SymbolScreen();
  ~SymbolScreen();
  SymbolScreen(const SymbolScreen&) = delete;
  SymbolScreen& operator=(const SymbolScreen&) = delete;

  // The 640x200 (or 320x200) screen as 80x25 cells; in the 40-column grid of
  // mode 4 a character takes two cells, the second one blank.
  void render(const VideoState& video, CellGrid* grid);

 private:
  ChafaCanvasConfig* config_ = nullptr;
  ChafaCanvas* canvas_ = nullptr;
  std::vector<uint8_t> rgba_;
};

// Shrinks a picture of pixel values by taking, for each block of
// block_width x block_height, the value that is not 0 (the background)
// found most often in it, or 0 when there is none: one-pixel lines of the
// plot survive the shrinking, as they would not if blocks were averaged.
std::vector<uint8_t> pool_pixels(const std::vector<uint8_t>& pixels, int width, int height,
                                 int block_width, int block_height);

}  // namespace movilex
