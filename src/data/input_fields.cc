#include "data/input_fields.h"

#include <cmath>
#include <string>

#include "platform/ascii_case.h"
#include "platform/dos_console.h"
#include "platform/machine.h"
#include "runtime/text_to_number.h"
#include "shell/console.h"

namespace movilex {

namespace {

// The entry buffer holds 80 characters with the terminating zero; the line
// input refuses, with a beep, what would not fit.
constexpr std::size_t ENTRY_LIMIT = 79;

constexpr Attribute PROMPT_ATTRIBUTE = 0x07;
constexpr Attribute COMPLAINT_ATTRIBUTE = 0x0C;

constexpr const char* EMPTY_LINE_MESSAGE = "                You entered no value , try again \n";
constexpr const char* BAD_VALUE_MESSAGE = "                Bad Value please try again .....\n";
constexpr const char* OUT_OF_RANGE_MESSAGE = "                Value out of range, try again...\n";
constexpr const char* YES_NO_MESSAGE =
    "              Respond with a Y or N please , try again...\n";

struct Position {
  int16_t row, col;
};

Position cursor() {
  return {get_cursor_row(), get_cursor_col()};
}

// Digits, one point, one exponent letter, and a sign only at the start or
// right after the exponent letter. Parts may be missing or out of order: the
// conversion makes what it can of them.
bool passes_character_check(const std::string& text) {
  bool point = false, exponent = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') continue;
    if (c == '.' && !point) {
      point = true;
    } else if ((c == '+' || c == '-') && (i == 0 || text[i - 1] == 'E' || text[i - 1] == 'e')) {
      continue;
    } else if ((c == 'E' || c == 'e') && !exponent) {
      exponent = true;
    } else {
      return false;
    }
  }
  return true;
}

// Draws the prompt from the anchor, on every attempt; the cursor then stands
// where the answer is typed.
Position draw_prompt(Position anchor, const char* prompt) {
  set_cursor(anchor.row, anchor.col);
  put_text(prompt, PROMPT_ATTRIBUTE);
  return cursor();
}

// The complaint on the row below the anchor, and the answer blanked: as
// many cells as its echo took, which for tabs and control characters is
// more than its length.
void complain(Position anchor, Position entry, const char* message, int16_t echo_cells) {
  set_cursor(int16_t(anchor.row + 1), 0);
  put_text(message, COMPLAINT_ATTRIBUTE);
  clear_field(entry.row, entry.col, echo_cells);
}

// Draws the prompt at the anchor, reads lines until one is accepted by
// `convert`, which gives false for a value out of range.
template <class Value, class Convert>
Value numeric_field(const char* prompt, Convert convert) {
  Machine& m = machine();
  const Position anchor = cursor();
  for (;;) {
    const Position entry = draw_prompt(anchor, prompt);
    std::string line = dos_read_line(m, ENTRY_LIMIT);
    const auto echo_cells = int16_t(dos_echo_width(line, entry.col));

    const char* complaint = nullptr;
    Value value{};
    if (line.empty()) {
      complaint = EMPTY_LINE_MESSAGE;
    } else {
      // Only blanks at the start are forgiven.
      const std::size_t first = line.find_first_not_of(' ');
      line.erase(0, first == std::string::npos ? line.size() : first);
      if (!passes_character_check(line)) {
        complaint = BAD_VALUE_MESSAGE;
      } else if (!convert(line, value)) {
        complaint = OUT_OF_RANGE_MESSAGE;
      }
    }
    if (!complaint) return value;

    complain(anchor, entry, complaint, echo_cells);
    error_tone();
  }
}

}  // namespace

int16_t input_integer(const char* prompt, int16_t no_low_limit, int16_t low, int16_t high) {
  return numeric_field<int16_t>(prompt, [&](const std::string& line, int16_t& value) {
    // The full value is tested, however many digits it has.
    const long long full = text_to_integer(line);
    if ((no_low_limit == 0 && full < low) || full > high) return false;
    value = int16_t(full);
    return true;
  });
}

double input_real(const char* prompt, int16_t no_low_limit, double low, double high) {
  return numeric_field<double>(prompt, [&](const std::string& line, double& value) {
    const double full = text_to_double(line);
    // A number beyond a double's range is out of every range.
    if (!std::isfinite(full)) return false;
    if ((no_low_limit == 0 && full < low) || full > high) return false;
    value = full;
    return true;
  });
}

int16_t ask_yes_no(const char* prompt) {
  const Position anchor = cursor();
  for (;;) {
    const Position entry = draw_prompt(anchor, prompt);
    for (;;) {
      // A key without a character is judged as two keys: its 0, always
      // wrong, and then its scan code.
      const uint8_t key = ascii_lower(read_single_key(KeyEcho::OFF));
      if (key == ' ' || key == '\t' || key == '\n' || key == '\r') continue;
      if (key == 'y') return 1;
      if (key == 'n') return 0;
      break;
    }
    complain(anchor, entry, YES_NO_MESSAGE, 1);
  }
}

void clear_field(int16_t row, int16_t col, int16_t width) {
  set_cursor(row, col);
  for (int16_t i = 0; i <= width; ++i) put_char(' ');
  set_cursor(row, col);
}

std::string input_file_name() {
  return dos_read_line(machine(), FILE_NAME_LIMIT);
}

uint8_t read_single_key(KeyEcho echo) {
  Machine& m = machine();
  return echo == KeyEcho::ON ? dos_read_char_echo(m) : dos_read_char_no_echo(m);
}

uint8_t read_whole_key() {
  Machine& m = machine();
  dos_drop_pending_scan(m);
  const uint8_t key = dos_read_char_no_echo(m);
  if (key == 0) dos_read_char_no_echo(m);
  return key;
}

}  // namespace movilex
