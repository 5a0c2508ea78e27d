/*
 * Gives the program its screen, keyboard and speaker by calls on the one machine(), keeping mode,
 * columns, page and blank attribute in a shared ScreenState. get_video_mode() refreshes those
 * fields, so it has to run after a mode change and before the clearing and cursor shape routines
 * rely on them. The cursor position is not cached there: the text routines ask the video layer for
 * it.
 */
#include "shell/console.h"

#include "platform/machine.h"

namespace movilex {

namespace {

// The key table: (scan code, KeyCode) pairs searched from the start; the end
// pair (0, KEY_OTHER) answers every key that is not listed.
struct KeyTranslation {
  uint8_t scan;
  KeyCode code;
};
constexpr KeyTranslation KEY_TABLE[] = {
    {scan::UP, KEY_UP},
    {scan::DOWN, KEY_DOWN},
    {scan::LEFT, KEY_LEFT},
    {scan::RIGHT, KEY_RIGHT},
    {scan::HOME, KEY_HOME},
    {scan::END, KEY_END},
    {scan::PGUP, KEY_PGUP},
    {scan::PGDN, KEY_PGDN},
    {scan::CTRL_HOME, KEY_CTRL_HOME},
    {scan::CTRL_END, KEY_CTRL_END},
    {scan::INS, KEY_INS},
    {scan::DEL, KEY_DEL},
    {scan::CTRL_LEFT, KEY_CTRL_LEFT},
    {scan::CTRL_RIGHT, KEY_CTRL_RIGHT},
    {scan::F1, KEY_F1},
    {scan::F2, KEY_F2},
    {scan::F3, KEY_F3},
    {scan::F4, KEY_F4},
    {scan::F5, KEY_F5},
    {scan::F6, KEY_F6},
    {scan::F7, KEY_F7},
    {scan::F8, KEY_F8},
    {scan::F9, KEY_F9},
    {scan::F10, KEY_F10},
    {0x00, KEY_OTHER},
};

// The PC's timer control port, the port for the timer's channel 2 count, and the port whose two
// low bits let that channel drive the speaker.
constexpr uint16_t TIMER_CONTROL = 0x43, TIMER_CHANNEL2 = 0x42, SPEAKER_GATE = 0x61;

// The BIOS calls of this layer all go to the active page.
uint8_t page() {
  return screen_state().page;
}

// Leaves the cursor where it is; callers that go on writing must move it themselves.
void write_attr_char(uint8_t c, Attribute attribute) {
  video_write_char_attr(machine(), page(), c, attribute, 1);
}

// Moves the cursor on and handles carriage return, line feed and scrolling. In text modes it keeps
// the attribute already in the cell.
void teletype(uint8_t c, Attribute colour) {
  video_teletype(machine(), page(), c, colour);
}

// Clears just the two speaker bits; the other six bits of the port belong to other hardware and
// are written back as read.
void speaker_off() {
  Machine& m = machine();
  port_out(m, SPEAKER_GATE, uint8_t(port_in(m, SPEAKER_GATE) & ~3));
}

}  // namespace

ScreenState& screen_state() {
  return machine().program_data<ScreenState>();
}

uint8_t get_video_mode() {
  ModeInfo info = video_get_mode(machine());
  ScreenState& s = screen_state();
  s.mode = info.mode;
  s.columns = info.columns;
  s.page = info.page;
  s.blank_attribute = is_text_mode(s.mode) ? 7 : 0;
  return s.mode;
}

// Reads the mode back instead of storing the request, so the shared state holds what the machine
// reports.
uint8_t set_video_mode(uint8_t mode) {
  video_set_mode(machine(), mode);
  return get_video_mode();
}

int16_t get_cursor_row() {
  return video_get_cursor(machine(), page()).row;
}
int16_t get_cursor_col() {
  return video_get_cursor(machine(), page()).col;
}

void set_cursor(int16_t row, int16_t col) {
  video_set_cursor(machine(), page(), uint8_t(row), uint8_t(col));
}

// A scroll by 0 lines blanks the whole window.
void clear_screen() {
  const ScreenState& s = screen_state();
  video_scroll_up(machine(), 0, s.blank_attribute, 0, 0, uint8_t(s.rows - 1),
                  uint8_t(s.columns - 1));
}

// Cells from the cursor to the line's end, the cursor's own included: at column 10 of 80 that is
// 70. The cursor stays put.
void clear_to_eol() {
  const ScreenState& s = screen_state();
  video_write_char_attr(machine(), page(), ' ', s.blank_attribute,
                        uint16_t(s.columns - get_cursor_col()));
}

void clear_to_eos() {
  clear_to_eol();
  const ScreenState& s = screen_state();
  const int16_t row = get_cursor_row();
  // On the last row nothing lies below, and a window starting at row + 1 would begin past its
  // bottom row.
  if (row != s.rows - 1) {
    video_scroll_up(machine(), 0, s.blank_attribute, uint8_t(row + 1), 0, uint8_t(s.rows - 1),
                    uint8_t(s.columns - 1));
  }
}

void put_char(char c) {
  teletype(uint8_t(c), 7);
}

// Keeps its own row and column, since writing a cell does not move the cursor, and reads them
// again after each line end because the teletype call may have scrolled.
void put_text(const char* text, Attribute attribute) {
  int16_t row = get_cursor_row();
  int16_t col = get_cursor_col();
  for (; *text != '\0'; ++text) {
    const uint8_t c = uint8_t(*text);
    if (c == '\n') {
      teletype(13, attribute);
      teletype(10, attribute);
      row = get_cursor_row();
      col = get_cursor_col();
      continue;
    }
    write_attr_char(c, attribute);
    // The width is fixed at 80 whatever the mode.
    if (++col == 80) {
      col = 0;
      ++row;
    }
    // The last cell of the screen was just filled and the cursor still stands on the bottom row,
    // so the line feed scrolls and the text goes on at column 0.
    if (row == screen_state().rows) {
      teletype(13, attribute);
      teletype(10, attribute);
      row = get_cursor_row();
      col = get_cursor_col();
    } else {
      set_cursor(row, col);
    }
  }
}

void put_text_at(int16_t row, int16_t col, const char* text, int16_t length, Attribute attribute) {
  // Row 255 means continue at the current cursor; col is then ignored.
  if (row != 255) set_cursor(row, col);
  for (int16_t i = 0; i < length; ++i) {
    // The blank puts the attribute into the cell; the teletype call then writes the character over
    // it and advances.
    write_attr_char(' ', attribute);
    teletype(uint8_t(text[i]), attribute);
  }
}

void cursor_off() {
  if (!is_text_mode(screen_state().mode)) return;
  // A start line below the end line hides the cursor.
  video_set_cursor_shape(machine(), 15, 0);
}

void cursor_on() {
  const uint8_t mode = screen_state().mode;
  // Mode 7, monochrome text, has taller character cells, so its underline cursor sits on lower
  // scan lines.
  if (mode == 7) {
    video_set_cursor_shape(machine(), 12, 13);
  } else if (is_text_mode(mode)) {
    video_set_cursor_shape(machine(), 6, 7);
  }
}

KeyCode read_key() {
  KeyStroke key = keyboard_wait_key(machine());
  // Keys with a character return it unchanged; the others are told apart by scan code.
  if (key.character != 0) return key.character;
  for (const KeyTranslation& t : KEY_TABLE) {
    if (t.scan == 0 || t.scan == key.scan) return t.code;
  }
  return KEY_OTHER;
}

void set_palette(int16_t id, int16_t value) {
  video_set_palette(machine(), uint8_t(id), uint8_t(value));
}

void poke_byte(uint16_t segment, uint16_t offset, uint8_t and_mask, uint8_t xor_value) {
  memory_poke(machine(), segment, offset, and_mask, xor_value);
}

// Frequency 0 makes a silent pause of the given ticks. The call returns only when the time is
// over, with the speaker off.
void tone(int16_t frequency, int16_t ticks) {
  Machine& m = machine();
  if (frequency != 0) {
    const uint16_t divisor = uint16_t(TIMER_INPUT_HZ / uint16_t(frequency));
    speaker_off();
    port_out(m, TIMER_CONTROL, 0xB6);
    // The divisor goes through an 8-bit port, low byte first, after the control byte has set up
    // the channel.
    port_out(m, TIMER_CHANNEL2, uint8_t(divisor & 0xFF));
    port_out(m, TIMER_CHANNEL2, uint8_t(divisor >> 8));
    port_out(m, SPEAKER_GATE, uint8_t(port_in(m, SPEAKER_GATE) | 3));
  }
  if (ticks != 0) {
    uint16_t reference = uint16_t(clock_ticks(m));
    for (int16_t i = 0; i < ticks; ++i) {
      while (uint16_t(clock_ticks(m)) == reference) clock_wait_step(m);
      // Stepping by one instead of reading the clock again keeps a late poll from lengthening the
      // wait: from 100 with 2 ticks, a clock already at 102 ends it at once. Both sides wrap at 16
      // bits.
      ++reference;
    }
  }
  speaker_off();
  port_out(m, TIMER_CONTROL, 0xB6);
}

void error_tone() {
  tone(ERROR_TONE_HZ, ERROR_TONE_TICKS);
}

}  // namespace movilex
