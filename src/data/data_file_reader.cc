#include "data/data_file_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "data/input_fields.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "runtime/format.h"
#include "runtime/text_to_number.h"
#include "shell/console.h"
#include "shell/screens.h"
#include "shell/workspace.h"

namespace movilex {

namespace {

// The line buffer: a longer line is taken as several.
constexpr std::size_t LINE_LIMIT = 134;

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The file as a text-mode stream reads it: lines ending at a line feed,
// carriage returns dropped, Ctrl-Z or the physical end the end of the file.
// Each read goes on where the last one stopped on the current line.
class DataFileScanner {
 public:
  DataFileScanner(Machine& m, uint16_t handle) : m_(m), handle_(handle) {}

  bool read_fault() const { return fault_; }

  // The count: digits, optionally after a minus sign.
  bool read_count(long long& count) {
    if (!reach_content()) return false;
    skip_blanks();
    std::size_t end = at_;
    if (end < line_.size() && line_[end] == '-') ++end;
    const std::size_t digits = end;
    while (end < line_.size() && is_digit(line_[end])) ++end;
    if (end == digits) return false;
    count = text_to_integer(std::string_view(line_).substr(at_, end - at_));
    at_ = end;
    return true;
  }

  // X and Y from one line. A number that is not there leaves its place as it
  // was; a word stays where it is, so every later read fails on it too.
  void read_pair(double& x, double& y) {
    if (!reach_content()) return;
    read_number(x);
    read_number(y);
  }

 private:
  // The next line, when the rest of the current one is only blanks.
  bool reach_content() {
    for (;;) {
      while (at_ < line_.size() && is_blank(line_[at_])) ++at_;
      if (at_ < line_.size()) return true;
      if (!next_line()) return false;
    }
  }

  void skip_blanks() {
    while (at_ < line_.size() && is_blank(line_[at_])) ++at_;
  }

  // Sign, digits with an optional point, an optional exponent with digits.
  void read_number(double& place) {
    skip_blanks();
    std::size_t end = at_;
    if (end < line_.size() && (line_[end] == '+' || line_[end] == '-')) ++end;
    std::size_t mantissa_digits = 0;
    while (end < line_.size() && is_digit(line_[end])) ++end, ++mantissa_digits;
    if (end < line_.size() && line_[end] == '.') {
      ++end;
      while (end < line_.size() && is_digit(line_[end])) ++end, ++mantissa_digits;
    }
    if (mantissa_digits == 0) return;
    if (end < line_.size() && (line_[end] == 'E' || line_[end] == 'e')) {
      std::size_t e = end + 1;
      if (e < line_.size() && (line_[e] == '+' || line_[e] == '-')) ++e;
      if (e < line_.size() && is_digit(line_[e])) {
        while (e < line_.size() && is_digit(line_[e])) ++e;
        end = e;
      }
    }
    const double value = text_to_double(std::string_view(line_).substr(at_, end - at_));
    at_ = end;
    // Too large for a double: read past, but not stored.
    if (std::isfinite(value)) place = value;
  }

  bool next_line() {
    line_.clear();
    at_ = 0;
    if (ended_) return false;
    for (;;) {
      int c = next_byte();
      if (c < 0 || c == 0x1A) {
        ended_ = true;
        return !line_.empty();
      }
      if (c == '\n') return true;
      if (c == '\r') continue;
      line_ += char(c);
      if (line_.size() == LINE_LIMIT) return true;
    }
  }

  int next_byte() {
    if (pos_ == length_) {
      DosTransfer t = dos_read(m_, handle_, buffer_.data(), uint16_t(buffer_.size()));
      if (t.error != 0) fault_ = true;
      if (t.error != 0 || t.count == 0) return -1;
      pos_ = 0;
      length_ = t.count;
    }
    return buffer_[pos_++];
  }

  Machine& m_;
  uint16_t handle_;
  std::array<uint8_t, 4096> buffer_{};
  std::size_t pos_ = 0, length_ = 0;
  bool ended_ = false;
  bool fault_ = false;
  std::string line_;
  std::size_t at_ = 0;
};

// After a complaint: Q gives up, any other key tries again.
bool user_quits() {
  put_text_at(16, 16, "Press Q to Quit or any key to retry ", 36, 0x0C);
  // A key without a character retries, and its scan code starts the name.
  const uint8_t key = read_single_key(KeyEcho::OFF);
  return key == 'Q' || key == 'q';
}

// A file that opened but cannot be used: one line on row 14 in place of
// "Reading file", then the tone.
void complain_about_contents(const char* words, int16_t length, const std::string& name) {
  set_cursor(14, 16);
  clear_to_eol();
  put_text_at(14, 16, words, length, 0x0C);
  print_text(name);
  error_tone();
}

}  // namespace

int16_t read_data_file(double* x, double* y) {
  Machine& m = machine();
  for (;;) {
    show_screen_header("Read file Routine");
    put_text_at(9, 16, "Enter the file name to retrieve..:", 34, 0x0B);
    const std::string name = input_file_name();
    const auto length = int16_t(name.size());

    const DosHandleResult file = dos_open(m, name, DosAccess::READ);
    if (file.error != 0) {
      put_text_at(12, 16, "You've made a mistake ....", 26, 0x0C);
      put_text_at(14, 16, "I Cant open ", 13, 0x0C);
      print_text(name);
      error_tone();
      if (user_quits()) return 0;
      continue;
    }

    put_text_at(14, 16, "Reading file ", 13, 0x0C);
    put_text_at(14, 29, name.c_str(), length, 0x0E);
    put_text_at(14, int16_t(29 + length), " from disk", 10, 0x0C);

    DataFileScanner scanner(m, file.handle);
    long long count = -1;
    const bool counted = scanner.read_count(count);
    if (scanner.read_fault()) {
      dos_close(m, file.handle);
      complain_about_contents("I Cant read ", 13, name);
      if (user_quits()) return 0;
      continue;
    }
    // Nothing is stored unless the pairs fit the columns.
    if (!counted || count < 0 || count > ARRAY_CAPACITY) {
      dos_close(m, file.handle);
      complain_about_contents("No count of 0 to 512 pairs in ", 30, name);
      if (user_quits()) return 0;
      continue;
    }

    // The pairs go to the columns only once the whole block has been read.
    std::array<double, ARRAY_CAPACITY> new_x, new_y;
    for (size_t i = 0; i < size_t(count); ++i) {
      new_x[i] = x[i];
      new_y[i] = y[i];
      scanner.read_pair(new_x[i], new_y[i]);
    }
    dos_close(m, file.handle);
    if (scanner.read_fault()) {
      complain_about_contents("I Cant read ", 13, name);
      if (user_quits()) return 0;
      continue;
    }
    std::copy(new_x.begin(), new_x.begin() + count, x);
    std::copy(new_y.begin(), new_y.begin() + count, y);
    // The tone tells that the reading is done.
    error_tone();
    return int16_t(count);
  }
}

}  // namespace movilex
