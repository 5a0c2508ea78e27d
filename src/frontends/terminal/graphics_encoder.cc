/*
 * Makes the encoder for a protocol and holds what encoders can share: the cells that go with a
 * picture, and the sequence that moves the cursor.
 */
#include "frontends/terminal/graphics_encoder.h"

#include "frontends/terminal/kitty_encoder.h"
#include "frontends/terminal/sixel_encoder.h"
#include "frontends/terminal/symbol_encoder.h"
#include "render/cga_palette.h"

namespace movilex {

std::unique_ptr<GraphicsEncoder> make_graphics_encoder(GraphicsProtocol protocol,
                                                       uint32_t image_id) {
  switch (protocol) {
    case GraphicsProtocol::SIXEL: return std::make_unique<SixelEncoder>();
    case GraphicsProtocol::KITTY: return std::make_unique<KittyEncoder>(image_id);
    case GraphicsProtocol::SYMBOLS: break;
  }
  return std::make_unique<SymbolEncoder>();
}

ImageLayout image_layout(const TerminalGraphics& terminal) {
  // This encoder lives only for the one call, so no picture is sent under the id 0, and whatever
  // it keeps about the terminal goes with it.
  return make_graphics_encoder(terminal.protocol, 0)->layout(terminal);
}

// Blank cells under the picture, never written again while it is shown;
// the rows that are text rather than pixels.
void GraphicsEncoder::draw_cells(const VideoState& v, const ImageLayout& layout, CellGrid* grid) {
  const PixelColours pixel = pixel_colours(v.mode, v.colour_select);
  *grid = CellGrid{};
  for (int row = layout.text_row; row < TEXT_ROWS; ++row) {
    for (int col = 0; col < MAX_COLUMNS; ++col) {
      grid->at(row, col) = {U' ', 7, pixel.count ? pixel.colour[0] : uint8_t(0), false};
    }
  }
  // Comes after the blanks, which would otherwise wipe out the text it lays over them.
  overlay_graphics_text(v, grid, layout.text_row);
}

std::string cursor_to(int row, int col) {
  // The terminal counts from 1: cell (0, 0) becomes ESC [ 1 ; 1 H.
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

}  // namespace movilex
