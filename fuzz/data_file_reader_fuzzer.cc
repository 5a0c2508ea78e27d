// The data file reader as the program calls it: the input is the file, the
// user types its name, and the reader takes it through the DOS file layer
// from a temporary folder. What it stores is checked against a model of the
// reading rules written apart from the reader, with the C library's own
// conversions for the numbers:
//   - the count line holds digits, optionally after a minus sign; a count
//     outside 0 to 512, or none, stores nothing and gives 0 (the user quits
//     at the complaint);
//   - pair i goes to place i, X then Y from one line; a number not found
//     leaves its place as it was; nothing beyond the count is touched;
//   - every stored value is exactly what its text says;
//   - the file is not changed.
// The columns are exactly 512 places on the heap, so that AddressSanitizer
// stops a store beyond place 511.

#include <sanitizer/asan_interface.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_file_reader.h"
#include "platform/machine.h"
#include "runtime/startup.h"
#include "shell/console.h"

namespace movilex {
namespace {

constexpr int PLACES = 512;
constexpr std::size_t LINE_LIMIT = 134;  // a longer line is taken as several
const char* const FILE_NAME = "FUZZ.DAT";

// Unwinds the reader when it asks for more keys than the user gives, or ends
// the program; either is a fault here.
struct Stopped {
  const char* why;
};

class TypingHost : public Host {
 public:
  std::deque<KeyStroke> keys;

  void wait_for_key(Machine& m) override {
    if (keys.empty()) throw Stopped{"the reader asked for a key beyond the user's"};
    keyboard_type(m, keys.front());
    keys.pop_front();
  }
  [[noreturn]] void terminate(Machine&, int) override { throw Stopped{"the program was ended"}; }
};

// The temporary folder that stands for the drives; it goes at the exit, and
// also when a check or AddressSanitizer stops the run, which skips the exit.
std::filesystem::path folder;

void remove_folder() {
  if (folder.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "data file reader: %s\n", what.c_str());
  remove_folder();
  std::abort();
}

// --- the model of the reading rules ---------------------------------------

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::vector<std::string> lines_of(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : bytes) {
    if (c == '\x1a') break;
    if (c == '\r') continue;
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
      continue;
    }
    line += c;
    if (line.size() == LINE_LIMIT) {
      lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

class Reading {
 public:
  explicit Reading(std::string_view bytes) : lines_(lines_of(bytes)) {}

  // Rule: a read that finds only blanks left on its line takes the next.
  bool reach_content() {
    for (;;) {
      skip_blanks();
      if (line_ < lines_.size() && at_ < lines_[line_].size()) return true;
      if (++line_ >= lines_.size()) return false;
      at_ = 0;
    }
  }

  std::optional<long long> count() {
    if (!reach_content()) return std::nullopt;
    const std::string& s = lines_[line_];
    std::size_t end = at_;
    if (s[end] == '-') ++end;
    const std::size_t digits = end;
    while (end < s.size() && is_digit(s[end])) ++end;
    if (end == digits) return std::nullopt;
    const std::string text = s.substr(at_, end - at_);
    at_ = end;
    return std::strtoll(text.c_str(), nullptr, 10);  // saturates: out of range either way
  }

  // One number on the current line: nothing when none stands there (the
  // place keeps its value), or when it is beyond a double.
  std::optional<double> number() {
    if (line_ >= lines_.size()) return std::nullopt;
    skip_blanks();
    const std::string& s = lines_[line_];
    std::size_t end = at_;
    if (end < s.size() && (s[end] == '+' || s[end] == '-')) ++end;
    bool digits = false;
    for (; end < s.size() && is_digit(s[end]); ++end) digits = true;
    if (end < s.size() && s[end] == '.') {
      for (++end; end < s.size() && is_digit(s[end]); ++end) digits = true;
    }
    if (!digits) return std::nullopt;
    if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
      std::size_t e = end + 1;
      if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
      if (e < s.size() && is_digit(s[e])) {
        while (e < s.size() && is_digit(s[e])) ++e;
        end = e;
      }
    }
    const std::string text = s.substr(at_, end - at_);
    at_ = end;
    const double value = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
  }

 private:
  void skip_blanks() {
    if (line_ >= lines_.size()) return;
    const std::string& s = lines_[line_];
    while (at_ < s.size() && is_blank(s[at_])) ++at_;
  }

  std::vector<std::string> lines_;
  std::size_t line_ = 0, at_ = 0;
};

struct Expected {
  int16_t count = 0;
  std::vector<double> x, y;
};

double old_x(int i) {
  return -1000.0 - i;
}
double old_y(int i) {
  return 2000.0 + i / 8.0;
}

Expected expected_from(std::string_view bytes) {
  Expected e;
  for (int i = 0; i < PLACES; ++i) {
    e.x.push_back(old_x(i));
    e.y.push_back(old_y(i));
  }
  Reading r(bytes);
  const std::optional<long long> count = r.count();
  if (!count || *count < 0 || *count > PLACES) return e;
  e.count = int16_t(*count);
  for (int i = 0; i < e.count; ++i) {
    if (!r.reach_content()) break;
    if (auto x = r.number()) e.x[i] = *x;
    if (auto y = r.number()) e.y[i] = *y;
  }
  return e;
}

// --- the run ----------------------------------------------------------------

bool same(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string shown(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string read_back(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace
}  // namespace movilex

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace movilex;
  std::string pattern = (std::filesystem::temp_directory_path() / "movilex-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) fail("cannot make a temporary folder");
  folder = pattern;
  std::atexit(remove_folder);
  __asan_set_error_report_callback([](const char*) { remove_folder(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace movilex;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path path = folder / FILE_NAME;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out.flush()) fail("cannot write the input file");
  }

  TypingHost host;
  Machine m(host, Clock::virtual_from(DateTime{}));
  m.files.current_folder = folder;
  for (char drive : {'A', 'B', 'C'}) m.files.drives[drive] = folder;
  MachineScope scope(m);
  if (!load_program()) fail("the program does not fit the DOS memory pool");
  get_video_mode();
  // The name, then Q at the complaint about a file that cannot be used.
  for (const char* c = FILE_NAME; *c; ++c) host.keys.push_back(key_for_character(uint8_t(*c)));
  host.keys.push_back(key_for_character('\r'));
  host.keys.push_back(key_for_character('q'));

  auto x = std::make_unique<double[]>(PLACES);
  auto y = std::make_unique<double[]>(PLACES);
  for (int i = 0; i < PLACES; ++i) {
    x[i] = old_x(i);
    y[i] = old_y(i);
  }
  int16_t count = -1;
  try {
    count = read_data_file(x.get(), y.get());
  } catch (const Stopped& s) {
    fail(s.why);
  }

  const Expected e = expected_from(bytes);
  if (count != e.count) {
    fail("gave the count " + std::to_string(count) + " where the file says " +
         std::to_string(e.count));
  }
  for (int i = 0; i < PLACES; ++i) {
    if (!same(x[i], e.x[i]) || !same(y[i], e.y[i])) {
      fail("place " + std::to_string(i) + " holds " + shown(x[i]) + " " + shown(y[i]) +
           " where the file says " + shown(e.x[i]) + " " + shown(e.y[i]));
    }
  }
  if (read_back(path) != bytes) fail("the file was changed");
  return 0;
}
