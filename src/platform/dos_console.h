#pragma once
// The DOS console (interrupt 21h): keyboard input with and without echo,
// buffered line input with editing, console output, date and time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace movilex {

class Machine;

// Console state that DOS keeps between calls.
struct DosConsoleState {
  // A key without a character is handed over as two characters: 0, then its
  // scan code on the next call.
  bool scan_pending = false;
  uint8_t pending_scan = 0;
};

uint8_t dos_read_char_echo(Machine& m);     // 01h
uint8_t dos_read_char_no_echo(Machine& m);  // 07h: direct console input
// Forgets a scan code still waiting from a key without a character; keys
// typed ahead stay in the keyboard buffer.
void dos_drop_pending_scan(Machine& m);

// Buffered line input: up to `max_chars` characters, echoed as typed.
// Backspace takes back the last character, Esc the whole line; a character
// beyond the limit rings the bell and is dropped. Enter ends the line and is
// echoed as carriage return and line feed; it is not part of the result.
// A scan code left waiting by a single-character read comes first, as a
// character typed; keys without a character typed during the line are
// ignored.
std::string dos_read_line(Machine& m, std::size_t max_chars);

// The cells the echo of `line` takes from `column`: a tab runs to the next
// multiple of 8 columns, another control character shows as ^ and its
// letter, every other character takes one.
int dos_echo_width(std::string_view line, int column);

// Console output: a tab advances to the next multiple of 8 columns, a line
// feed becomes carriage return and line feed. In graphics modes characters
// are drawn in colour 7, as the DOS console driver draws them.
void dos_write_char(Machine& m, uint8_t c);
void dos_write_text(Machine& m, std::string_view text);

struct DosDate {
  int year = 0, month = 0, day = 0;
};
struct DosTime {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};
DosDate dos_get_date(const Machine& m);  // 2Ah
DosTime dos_get_time(const Machine& m);  // 2Ch

}  // namespace movilex
