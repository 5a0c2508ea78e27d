#pragma once
// The colours of the colour graphics adapter as its RGB monitor shows them.

#include <array>
#include <cstdint>

namespace movilex {

// The 16 colours by colour number, as 0xRRGGBB: 0 to 7 the normal ones, 8 to
// 15 their intense forms. Colour 6 is brown rather than dark yellow, because
// the monitor halves its green.
constexpr std::array<uint32_t, 16> CGA_PALETTE = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The colour numbers that the pixel values of a graphics mode show, as the
// colour select register sets them: `colour[v]` for pixel value v.
struct PixelColours {
  int count = 0;  // 4 in modes 4 and 5, 2 in mode 6, 0 in the text modes
  std::array<uint8_t, 4> colour{};
};

// Mode 4: value 0 is the background (bits 0-3), values 1 to 3 the palette
// chosen by bit 5 (green, red, brown or cyan, magenta, light grey), intense
// when bit 4 is set. Mode 5 shows cyan, red and light grey whatever bit 5
// says. Mode 6: value 0 is black, value 1 the colour in bits 0-3.
PixelColours pixel_colours(uint8_t mode, uint8_t colour_select);

}  // namespace movilex
