#pragma once
// The colour graphics adapter and the video BIOS (interrupt 10h) as the
// program sees them.
//
// Display memory is one 16,384-byte array in the adapter's own layout:
//  - text modes (0 and 1: 40x25; 2, 3 and 7: 80x25) hold (character,
//    attribute) pairs, row by row, from offset 0 (page 0);
//  - graphics modes hold scan lines in two banks: even lines from offset
//    0000h, odd lines from 2000h, 80 bytes a line; mode 4 (320x200) has four
//    2-bit pixels a byte, mode 6 (640x200) eight 1-bit pixels, the leftmost in
//    the high bits.
// In the graphics modes the BIOS draws characters as 8x8 patterns into
// display memory; it also notes which character was drawn last in each cell
// and in which colour, so that dumps and symbol renderings can show the text
// as text.

#include <array>
#include <cstdint>
#include <vector>

namespace movilex {

class Machine;

constexpr int VIDEO_MEMORY_SIZE = 16384;
constexpr uint16_t VIDEO_SEGMENT = 0xB800;
constexpr int TEXT_ROWS = 25;
constexpr int MAX_COLUMNS = 80;

struct PaletteCall {
  uint8_t id = 0;
  uint8_t value = 0;
};

struct CellNote {
  uint8_t character = 0;  // 0: nothing drawn since the cell was last blanked
  uint8_t colour = 0;
};

struct VideoState {
  uint8_t mode = 3;
  uint8_t columns = 80;
  uint8_t page = 0;
  std::array<uint8_t, 8> cursor_row{};
  std::array<uint8_t, 8> cursor_col{};
  uint8_t cursor_start = 6;  // scan lines of the cursor shape; start 15 end 0
  uint8_t cursor_end = 7;    // (start above end, bit 5 set) hides it
  // The adapter's colour select register (port 3D9h): in mode 4 bits 0-3
  // the background, bit 4 the intensity of the palette colours, bit 5 the
  // palette; in mode 6 bits 0-3 the foreground colour.
  uint8_t colour_select = 0x30;
  std::vector<PaletteCall> palette_calls;  // those in force since the mode was set
  std::array<uint8_t, VIDEO_MEMORY_SIZE> memory{};
  std::array<CellNote, TEXT_ROWS * MAX_COLUMNS> notes{};  // graphics modes only
  uint64_t generation = 0;  // counts changes, so a front-end can tell when to redraw
};

// The graphics modes' two banks of scan lines: even lines from offset 0,
// odd lines from ODD_LINE_BANK, GRAPHICS_LINE_BYTES bytes a line.
constexpr int ODD_LINE_BANK = 0x2000;
constexpr int GRAPHICS_LINE_BYTES = 80;
constexpr int GRAPHICS_LINES = 200;
// The offset in display memory of the first byte of scan line y.
constexpr int scan_line_offset(int y) {
  return ((y & 1) ? ODD_LINE_BANK : 0) + GRAPHICS_LINE_BYTES * (y >> 1);
}
// The pixel value at (x, y): one bit in mode 6, two in mode 4 (and in any
// mode other than 6). The point must be on the screen.
int read_pixel(const VideoState& video, int x, int y);
// The pixels across a graphics mode's scan line, as read_pixel reads them:
// 640 in mode 6, 320 in any other.
constexpr int graphics_width(uint8_t mode) {
  return mode == 6 ? 640 : 320;
}

constexpr bool is_text_mode(uint8_t mode) {
  return mode < 4 || mode == 7;
}
constexpr bool is_graphics_mode(uint8_t mode) {
  return !is_text_mode(mode);
}
int columns_of_mode(uint8_t mode);
bool cursor_hidden(const VideoState& video);

// The attribute (text) or colour (graphics) of the character at a cell, and
// the character itself, whatever the mode: what a person reads there.
struct CellView {
  uint8_t character = 0;
  uint8_t attribute = 0;
};

// The offset in display memory of a text cell's character; its attribute
// follows it.
constexpr int text_offset(const VideoState& v, int row, int col) {
  return (row * v.columns + col) * 2;
}

// Inline: the dumps and the symbol renderings ask for every cell.
inline CellView cell_view(const VideoState& v, int row, int col) {
  if (row < 0 || row >= TEXT_ROWS || col < 0 || col >= v.columns) return {};
  if (is_graphics_mode(v.mode)) {
    const CellNote& n = v.notes[row * MAX_COLUMNS + col];
    return {n.character, n.colour};
  }
  const int o = text_offset(v, row, col);
  return {v.memory[o], v.memory[o + 1]};
}

// Video BIOS services. Positions are (row, column); the page is the active
// display page (only page 0 is shown).
void video_set_mode(Machine& m, uint8_t mode);                        // 00h; clears the screen
void video_set_cursor_shape(Machine& m, uint8_t start, uint8_t end);  // 01h
void video_set_cursor(Machine& m, uint8_t page, uint8_t row, uint8_t col);  // 02h
struct CursorPosition {
  uint8_t row = 0, col = 0;
};
CursorPosition video_get_cursor(const Machine& m, uint8_t page);  // 03h
// 06h: scroll the window up by `lines`, filling with `fill` (attribute in text
// modes, pixel value in graphics modes); 0 lines blanks the window.
void video_scroll_up(Machine& m, uint8_t lines, uint8_t fill, uint8_t top, uint8_t left,
                     uint8_t bottom, uint8_t right);
// 09h: write a character with an attribute `count` times from the cursor; the
// cursor does not move. In graphics modes the attribute is the colour (in
// mode 6 the pattern always shows in the foreground, as the BIOS has it), and
// bit 7 combines the pattern with the screen by exclusive or.
void video_write_char_attr(Machine& m, uint8_t page, uint8_t character, uint8_t attribute,
                           uint16_t count);
// 0Bh: id 0 sets the background (mode 4), the foreground (mode 6) or the
// border (text); id 1 selects the palette of mode 4. Other ids are ignored.
void video_set_palette(Machine& m, uint8_t id, uint8_t value);
// 0Eh: teletype output. Carriage return, line feed, backspace and bell act as
// controls; other characters are written at the cursor (in text modes over
// the cell's attribute, in graphics modes in `colour`) and the cursor moves
// on, wrapping at the right edge and scrolling at the bottom.
void video_teletype(Machine& m, uint8_t page, uint8_t character, uint8_t colour);
struct ModeInfo {
  uint8_t mode = 0, columns = 0, page = 0;
};
ModeInfo video_get_mode(const Machine& m);  // 0Fh

// One read and one write of a byte of memory at segment:offset, as the
// program's direct writes to display memory do: byte = (byte AND and_mask)
// XOR xor_value.
void memory_poke(Machine& m, uint16_t segment, uint16_t offset, uint8_t and_mask,
                 uint8_t xor_value);

}  // namespace movilex
