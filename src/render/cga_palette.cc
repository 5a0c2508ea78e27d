#include "render/cga_palette.h"

namespace movilex {

PixelColours pixel_colours(uint8_t mode, uint8_t colour_select) {
  PixelColours p;
  if (mode == 4 || mode == 5) {
    // Mode 5 is mode 4 without the colour burst; on the RGB monitor that
    // gives a third palette instead of grey.
    static constexpr uint8_t SETS[3][3] = {{2, 4, 6}, {3, 5, 7}, {3, 4, 7}};
    const uint8_t* set = SETS[mode == 5 ? 2 : (colour_select & 0x20) ? 1 : 0];
    const uint8_t intense = (colour_select & 0x10) ? 8 : 0;
    p.count = 4;
    p.colour = {uint8_t(colour_select & 0x0F), uint8_t(set[0] | intense), uint8_t(set[1] | intense),
                uint8_t(set[2] | intense)};
  } else if (mode == 6) {
    p.count = 2;
    p.colour = {0, uint8_t(colour_select & 0x0F), 0, 0};
  }
  return p;
}

}  // namespace movilex
