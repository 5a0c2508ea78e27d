/*
 * Shows graphics screens as character cells, which a SymbolScreen fills.
 */
#include "frontends/terminal/symbol_encoder.h"

namespace movilex {

ImageLayout SymbolEncoder::layout(const TerminalGraphics& t) {
  ascii_ = t.ascii;
  ImageLayout l;
  l.possible = true;
  l.row = t.top;
  l.col = t.left;
  l.text_row = 0;
  l.shown_height = 0;
  return l;
}

void SymbolEncoder::draw_cells(const VideoState& video, const ImageLayout&, CellGrid* grid) {
  // Call layout first: ascii_ is read only here, so later changes don't alter the symbol set.
  if (!screen_) {
    screen_ = std::make_unique<SymbolScreen>(ascii_ ? SymbolSet::ASCII : SymbolSet::BRAILLE);
  }
  screen_->render(video, grid);
}

}  // namespace movilex
