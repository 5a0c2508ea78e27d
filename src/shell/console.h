#pragma once
// The console layer: the only code that reaches the screen, the keyboard and
// the speaker through the BIOS. Everything above it writes text with a
// position and an attribute, reads keys as KeyCodes and signals with tone().

#include <cstdint>

namespace movilex {

// Low nibble foreground, high nibble background, bit 7 blink; in graphics
// modes the drawing colour (bit 7: exclusive or).
using Attribute = uint8_t;

// The character of an ordinary key, or for a key without a character its
// translation through the key table: Up 30, Down 31, Left 29, Right 28,
// Home 200 ... F1 to F10 = 210 to 219, every other such key 255.
using KeyCode = uint16_t;

constexpr KeyCode KEY_RIGHT = 28, KEY_LEFT = 29, KEY_UP = 30, KEY_DOWN = 31;
constexpr KeyCode KEY_HOME = 200, KEY_END = 201, KEY_PGUP = 202, KEY_PGDN = 203,
                  KEY_CTRL_HOME = 204, KEY_CTRL_END = 205, KEY_INS = 206, KEY_DEL = 207,
                  KEY_CTRL_RIGHT = 208, KEY_CTRL_LEFT = 209;
constexpr KeyCode KEY_F1 = 210, KEY_F2 = 211, KEY_F3 = 212, KEY_F4 = 213, KEY_F5 = 214,
                  KEY_F6 = 215, KEY_F7 = 216, KEY_F8 = 217, KEY_F9 = 218, KEY_F10 = 219;
constexpr KeyCode KEY_OTHER = 255;

// What the console layer knows of the screen, read from the BIOS by
// get_video_mode: the mode, its columns and page, the 25 rows, and the
// attribute that clearing fills with (07h in the text modes, pixel value 0
// in the graphics modes). The routines below work from this record rather
// than asking the BIOS each time.
struct ScreenState {
  int16_t columns = 80;
  int16_t rows = 25;
  uint8_t mode = 0;
  uint8_t page = 0;
  uint8_t blank_attribute = 7;
};

ScreenState& screen_state();

// Reads the mode from the BIOS into screen_state() and returns it.
uint8_t get_video_mode();
// Sets the mode (which clears the screen), then reads it back as above.
uint8_t set_video_mode(uint8_t mode);

// The cursor of the active page, in (row, column) from 0 at the top left.
int16_t get_cursor_row();
int16_t get_cursor_col();
void set_cursor(int16_t row, int16_t col);

// Blanks in the blanking attribute: the whole screen; from the cursor to the
// end of its row; from the cursor to the end of the screen. The cursor stays.
void clear_screen();
void clear_to_eol();
void clear_to_eos();

// One character by teletype output at the cursor, over the cell's own
// attribute (07h in the graphics modes); CR, LF, backspace and bell act.
void put_char(char c);
// A NUL-terminated text at the cursor in `attribute`, the cursor moving on.
// A line feed goes to column 0 of the next row; the text wraps at column 80
// whatever the mode's width, and past the last row the screen scrolls up.
void put_text(const char* text, Attribute attribute);
// Exactly `length` characters of `text` in `attribute`, each written as a
// blank in the attribute and then by teletype output, so the cursor moves on
// and CR, LF, backspace and bell act. The length is not taken from the text:
// one above its length writes the closing NUL too, which shows as a blank,
// and more than that reads beyond the text, so no caller may pass more.
// With `row` 255 the text starts at the cursor and `col` is ignored;
// otherwise it starts at (row, col).
void put_text_at(int16_t row, int16_t col, const char* text, int16_t length, Attribute attribute);

// The cursor hidden or shown in its usual shape (lines 6-7, 12-13 in mode
// 7). The graphics modes have no cursor: both do nothing there.
void cursor_off();
void cursor_on();
// Waits for a key: its character, or for a key without a character its
// KeyCode from the key table (KEY_OTHER when it is not listed).
KeyCode read_key();
// The BIOS palette call (id 0: background or foreground, id 1: palette).
void set_palette(int16_t id, int16_t value);
// One byte of memory at segment:offset becomes (byte AND and_mask) XOR
// xor_value: the program's direct writes to display memory.
void poke_byte(uint16_t segment, uint16_t offset, uint8_t and_mask, uint8_t xor_value);
// The speaker at `frequency` Hz (0: silence) for `ticks` clock ticks of
// 1/18.2 s, busy-waiting on the clock; then silent.
void tone(int16_t frequency, int16_t ticks);

// The program's one sound: 800 Hz for 5 ticks, about a quarter second.
constexpr int16_t ERROR_TONE_HZ = 800, ERROR_TONE_TICKS = 5;
void error_tone();

}  // namespace movilex
