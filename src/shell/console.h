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

struct ScreenState {
  int16_t columns = 80;
  int16_t rows = 25;
  uint8_t mode = 0;
  uint8_t page = 0;
  uint8_t blank_attribute = 7;
};

ScreenState& screen_state();

uint8_t get_video_mode();
uint8_t set_video_mode(uint8_t mode);
int16_t get_cursor_row();
int16_t get_cursor_col();
void set_cursor(int16_t row, int16_t col);
void clear_screen();
void clear_to_eol();
void clear_to_eos();
void put_char(char c);
void put_text(const char* text, Attribute attribute);
void put_text_at(int16_t row, int16_t col, const char* text, int16_t length, Attribute attribute);
void cursor_off();
void cursor_on();
KeyCode read_key();
void set_palette(int16_t id, int16_t value);
void poke_byte(uint16_t offset, uint16_t segment, uint8_t and_mask, uint8_t xor_value);
void tone(int16_t frequency, int16_t ticks);

// The program's one sound: 800 Hz for 5 ticks, about a quarter second.
constexpr int16_t ERROR_TONE_HZ = 800, ERROR_TONE_TICKS = 5;
void error_tone();

}  // namespace movilex
