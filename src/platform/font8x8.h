#pragma once
// The character generator: an 8x8 pattern for each of the 256 characters of
// code page 437, drawn for this program. Row 0 is the top; bit 7 of a row is
// its leftmost pixel. The video services draw characters in the graphics
// modes from it, and the renderer draws the text modes from it.

#include <array>
#include <cstdint>

namespace movilex {

using Glyph = std::array<uint8_t, 8>;

const Glyph& glyph(uint8_t character);

}  // namespace movilex
