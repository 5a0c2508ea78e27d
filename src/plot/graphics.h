#pragma once
// Drawing on the colour graphics adapter: switching between text and the two
// graphics modes, and pixels, lines and boxes written straight into display
// memory (the BIOS pixel service is far too slow for a plot).
//
// Graphics mode 1 is BIOS mode 4 (320x200, four colours), graphics mode 2 is
// BIOS mode 6 (640x200, black and one foreground colour). A colour's low bits
// are the pixel value (bit 0 in mode 6, bits 1 and 0 in mode 4); with
// XOR_BIT set the value is combined with the screen by exclusive or, so that
// drawing the same thing twice restores the picture.

#include <cstdint>

namespace movilex {

constexpr int16_t XOR_BIT = 0x80;

// The plot's answers to "the IBM graphics mode <1 or 2>", each beside the
// BIOS mode it stands for, and the choice that goes back to text.
constexpr int16_t MEDIUM_RESOLUTION = 1;
constexpr uint8_t BIOS_MEDIUM_RESOLUTION = 4;  // 320x200, four colours, 40 columns
constexpr int16_t HIGH_RESOLUTION = 2;
constexpr uint8_t BIOS_HIGH_RESOLUTION = 6;  // 640x200, two colours, 80 columns
constexpr int16_t BACK_TO_TEXT = 0;

// MEDIUM_RESOLUTION or HIGH_RESOLUTION: that graphics mode; BACK_TO_TEXT:
// mode 0 when the screen had 40 columns, else mode 2. Other choices do
// nothing. Setting a mode clears the screen.
void set_screen_mode(int16_t choice);

// In a text mode below 4 only: switches to 40 or 80 columns when the count
// differs from the current one. Anything else is ignored.
void set_text_columns(int16_t columns);

// One pixel by a read-modify-write of its byte. A pixel outside the mode's
// 320 or 640 by 200 is dropped, so nothing is ever written past display
// memory.
void plot_pixel(int16_t x, int16_t y, int16_t colour);

// Both ends included. The pixels are the same whichever end comes first, so a
// line drawn twice with XOR_BIT erases itself.
void draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);

// The outline of the rectangle with corners (x1, y1) and (x2, y2). The
// corners are drawn twice, so an XOR box loses them.
void draw_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);

}  // namespace movilex
