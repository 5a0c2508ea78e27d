#pragma once
// The graphics screen as sixel images. The picture fills the grid's pixels
// exactly where the terminal takes an image that large; else it is shrunk
// to fit, its shape kept, and centred on the grid, above the terminal's last
// line, where an image would scroll the screen. A sixel image goes with the
// text drawn over it, so there is nothing to remove.

#include "frontends/terminal/graphics_encoder.h"

namespace movilex {

class SixelEncoder : public GraphicsEncoder {
 public:
  ImageLayout layout(const TerminalGraphics& terminal) override;
  std::string whole(const IndexedPicture& picture, const ImageLayout& layout) override;
  std::string patch(const IndexedPicture& part, const CellRect& cells) override;

 private:
  std::string image_at(const IndexedPicture& picture, int row, int col) const;

  bool display_mode_ = false;  // set on the terminal: images would go to the top left
};

}  // namespace movilex
