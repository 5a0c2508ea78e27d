#pragma once
// The graphics screen in character cells (see symbol_screen.h), the text
// kept as text: for terminals that show no images, inside a multiplexer,
// and wherever the terminal's largest image would be illegible. Nothing but
// cells goes out, so there is nothing to remove.

#include <memory>

#include "frontends/terminal/graphics_encoder.h"
#include "frontends/terminal/symbol_screen.h"

namespace movilex {

class SymbolEncoder : public GraphicsEncoder {
 public:
  // The whole grid of cells, always possible.
  ImageLayout layout(const TerminalGraphics& terminal) override;
  bool shows_pixels() const override { return false; }
  void draw_cells(const VideoState& video, const ImageLayout& layout, CellGrid* grid) override;
  std::string whole(const IndexedPicture&, const ImageLayout&) override { return {}; }
  std::string patch(const IndexedPicture&, const CellRect&) override { return {}; }

 private:
  bool ascii_ = false;
  std::unique_ptr<SymbolScreen> screen_;  // made when first shown
};

}  // namespace movilex
