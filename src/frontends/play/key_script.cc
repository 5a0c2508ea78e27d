#include "frontends/play/key_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

#include "frontends/play/escaped_text.h"
#include "platform/ascii_case.h"
#include "platform/codepage437.h"

namespace movilex {

namespace {

// Blanks by a table: a long script asks of every byte.
constexpr std::array<bool, 256> BLANK = [] {
  std::array<bool, 256> t{};
  for (const char c : {' ', '\t', '\n', '\r'}) t[uint8_t(c)] = true;
  return t;
}();

bool is_blank(char c) {
  return BLANK[uint8_t(c)];
}

// FNV-1a, a byte at a time, so that a token's hash is made as it is read.
constexpr uint32_t HASH_START = 2166136261u;
constexpr uint32_t hash_step(uint32_t hash, char c) {
  return (hash ^ uint8_t(c)) * 16777619u;
}

// The code point of a UTF-8 sequence whose first byte has been read; `pos`
// is moved past the bytes that follow it. A byte that starts no sequence, a
// sequence cut short, a longer form than its code point needs and a
// surrogate all give U+FFFD, which no key types: otherwise a stray byte
// could stand for a control character.
char32_t decode_utf8_rest(uint8_t first, std::string_view s, std::size_t& pos) {
  const int length = first >= 0xF8   ? 0
                     : first >= 0xF0 ? 3
                     : first >= 0xE0 ? 2
                     : first >= 0xC0 ? 1
                                     : 0;
  if (length == 0) return 0xFFFD;
  constexpr char32_t LEAST[] = {0, 0x80, 0x800, 0x10000};
  char32_t cp = first & (0x3F >> length);
  int more = length;
  for (; more > 0 && pos < s.size() && (uint8_t(s[pos]) & 0xC0) == 0x80; --more) {
    cp = (cp << 6) | (uint8_t(s[pos++]) & 0x3F);
  }
  if (more != 0 || cp < LEAST[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0xFFFD;
  }
  return cp;
}

// The PC's character for a token that is one character beyond ASCII, such
// as a lone é.
std::optional<uint8_t> single_pc_character(std::string_view token) {
  if (token.size() < 2 || uint8_t(token[0]) < 0xC0) return std::nullopt;
  std::size_t pos = 1;
  const char32_t code_point = decode_utf8_rest(uint8_t(token[0]), token, pos);
  if (pos != token.size()) return std::nullopt;
  return unicode_to_cp437(code_point);
}

constexpr const char* CANNOT_TYPE = "a character that the PC keyboard cannot type";

// Character 0 comes from no key of its own: the keyboard gives it only with
// the scan code of a key without a character, which a script names.
bool typeable(uint8_t character) {
  return character != 0;
}

std::string name_of_control(uint8_t c) {
  switch (c) {
    case ' ': return "Space";
    case 9: return "Tab";
    case 13: return "Enter";
    case 27: return "Esc";
    case 8: return "Backspace";
    default: return "Ctrl+" + std::string(1, char('A' + c - 1));
  }
}

constexpr uint32_t NOT_YET = std::numeric_limits<uint32_t>::max();

// The steps so far by the token that gave them, in a table of their numbers
// with open addressing. A long script is the same few tokens a million
// times; a general map's hashing would cost more than the rest of the parse.
class StepsByToken {
 public:
  explicit StepsByToken(const ScriptSteps& steps) : steps_(steps), slots_(64, NOT_YET) {}

  // The number of the step that `token` (of that hash) gave before, or
  // NOT_YET.
  uint32_t find(std::string_view token, uint32_t hash) const {
    for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
      const uint32_t number = slots_[i];
      if (number == NOT_YET || same_text(steps_.distinct(number).token, token)) return number;
    }
  }

  void insert(uint32_t number) {
    if (2 * (used_ + 1) > slots_.size()) {
      // Half full at most, so that a search ends soon.
      std::vector<uint32_t> old(slots_.size() * 2, NOT_YET);
      old.swap(slots_);
      for (const uint32_t n : old) {
        if (n != NOT_YET) place(n);
      }
    }
    place(number);
    ++used_;
  }

  static uint32_t hash(std::string_view token) {
    uint32_t h = HASH_START;
    for (const char c : token) h = hash_step(h, c);
    return h;
  }

 private:
  // Byte by byte: tokens are short, and a call to compare them would cost
  // more than the comparison.
  static bool same_text(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  std::size_t mask() const { return slots_.size() - 1; }
  void place(uint32_t number) {
    std::size_t i = hash(steps_.distinct(number).token) & mask();
    while (slots_[i] != NOT_YET) i = (i + 1) & mask();
    slots_[i] = number;
  }

  const ScriptSteps& steps_;
  std::vector<uint32_t> slots_;  // a power of two of them
  std::size_t used_ = 0;
};

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {
    quoted_ascii_.fill(NOT_YET);
    // Grown as it goes, the order of a long script's steps would be copied
    // and its memory touched twice.
    out_.steps.reserve(s.size());
  }

  ScriptParse parse() {
    while (skip_blanks_and_comments(), pos_ < s_.size()) {
      const int line = line_;
      if (s_[pos_] == '"') {
        if (!quoted()) fail("unterminated quoted text", line);
        if (!out_.error.empty()) break;
        continue;
      }
      if (!token(line)) break;
    }
    return std::move(out_);
  }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
  int line_ = 1;
  ScriptParse out_;  // given away by parse()
  // The steps so far by their token: keys outside quotes, and characters
  // beyond ASCII within them; within quotes an ASCII character alone tells
  // its step.
  StepsByToken keys_{out_.steps}, quoted_{out_.steps};
  std::array<uint32_t, 128> quoted_ascii_;

  void fail(std::string error, int line) {
    out_.error = std::move(error);
    out_.error_line = line;
  }

  // The position in a local while it moves: as a member, it would be
  // stored at every byte.
  void skip_blanks_and_comments() {
    std::size_t at = pos_;
    while (at < s_.size()) {
      if (s_[at] == '\n') ++line_;
      if (is_blank(s_[at])) {
        ++at;
      } else if (s_[at] == '#') {
        while (at < s_.size() && s_[at] != '\n') ++at;
      } else {
        break;
      }
    }
    pos_ = at;
  }

  std::string_view word() {
    uint32_t ignored;
    return word(&ignored);
  }
  // The word and its hash, in one pass.
  std::string_view word(uint32_t* hash) {
    const std::size_t start = pos_;
    std::size_t end = start;
    uint32_t h = HASH_START;
    for (; end < s_.size() && !is_blank(s_[end]); ++end) h = hash_step(h, s_[end]);
    *hash = h;
    pos_ = end;
    return {s_.data() + start, end - start};
  }

  // A token outside quotes: a key, or a shot with its name. False when it
  // is faulty.
  bool token(int line) {
    uint32_t hash;
    const std::string_view token = word(&hash);
    if (token.size() == 4 && equal_ignoring_ascii_case(token, "shot")) return shot(line);
    // A token met before is the same key again.
    if (const uint32_t known = keys_.find(token, hash); known != NOT_YET) {
      out_.steps.repeat(known);
      return true;
    }
    const std::optional<uint8_t> character =
        token.size() == 1 ? std::optional<uint8_t>(uint8_t(token[0])) : single_pc_character(token);
    if (character && !typeable(*character)) {
      fail(CANNOT_TYPE, line);
      return false;
    }
    const std::optional<KeyStroke> key =
        character ? std::optional<KeyStroke>(key_for_character(*character)) : key_for_name(token);
    if (!key) {
      fail("unknown key name '" + escaped_text(token) + "'", line);
      return false;
    }
    keys_.insert(out_.steps.add({ScriptStep::Kind::KEY, *key, std::string(token)}));
    return true;
  }

  bool shot(int line) {
    skip_blanks_and_comments();
    const std::string_view name = pos_ < s_.size() ? word() : std::string_view();
    if (name.empty()) {
      fail("shot needs a name", line);
      return false;
    }
    // The name becomes five file names in the shots' folder.
    if (std::any_of(name.begin(), name.end(),
                    [](char c) { return uint8_t(c) < 32 || c == 127 || c == '/'; })) {
      fail("the shot name '" + escaped_text(name) + "' holds a control character or a '/'", line);
      return false;
    }
    out_.steps.add({ScriptStep::Kind::SHOT, {}, std::string(name)});
    return true;
  }

  // Quoted text from its opening quote. False when it is not closed; a
  // character that no key types is an error of its own.
  bool quoted() {
    ++pos_;  // the opening quote
    while (pos_ < s_.size()) {
      const std::size_t start = pos_;
      char c = s_[pos_++];
      if (c == '"') return true;
      if (c == '\\' && pos_ < s_.size() && (s_[pos_] == '"' || s_[pos_] == '\\')) c = s_[pos_++];
      if (c == '\n') ++line_;
      if (uint8_t(c) < 0x80) {
        uint32_t& known = quoted_ascii_[uint8_t(c)];
        if (known == NOT_YET) {
          if (!typeable(uint8_t(c))) {
            fail(CANNOT_TYPE, line_);
            return true;
          }
          // The token names the character typed: a blank or a control
          // character by its key's name, so that a trace keeps one event a
          // line.
          std::string token =
              is_blank(c) || uint8_t(c) < 32 ? name_of_control(uint8_t(c)) : std::string(1, c);
          known = out_.steps.add(
              {ScriptStep::Kind::KEY, key_for_character(uint8_t(c)), std::move(token)});
        } else {
          out_.steps.repeat(known);
        }
        continue;
      }
      // Text beyond ASCII is typed as the PC's character for it, where code
      // page 437 has one; its token is the text as written.
      const char32_t code_point = decode_utf8_rest(uint8_t(c), s_, pos_);
      const std::string_view written = s_.substr(start, pos_ - start);
      if (const uint32_t known = quoted_.find(written, StepsByToken::hash(written));
          known != NOT_YET) {
        out_.steps.repeat(known);
        continue;
      }
      const uint8_t character = unicode_to_cp437(code_point).value_or(0);  // 0: no key types it
      if (!typeable(character)) {
        fail(CANNOT_TYPE, line_);
        return true;
      }
      quoted_.insert(out_.steps.add(
          {ScriptStep::Kind::KEY, key_for_character(character), std::string(written)}));
    }
    return false;
  }
};

}  // namespace

uint32_t ScriptSteps::add(ScriptStep step) {
  const auto number = uint32_t(distinct_.size());
  if (width_ < 4 && number >> (8 * width_) != 0) {
    // More different steps than the width can number: every number so far
    // in twice the bytes.
    const std::size_t steps = size();
    std::vector<uint8_t> narrow;
    narrow.swap(order_);
    const std::size_t old_width = width_;
    width_ *= 2;
    order_.reserve(std::max(reserved_, steps + 1) * width_);
    for (std::size_t i = 0; i < steps; ++i) {
      uint32_t n = 0;
      if (old_width == 1) {
        n = narrow[i];
      } else {
        uint16_t n16;
        std::memcpy(&n16, &narrow[2 * i], 2);
        n = n16;
      }
      append(n);
    }
  }
  distinct_.push_back(std::move(step));
  repeat(number);
  return number;
}

void ScriptSteps::append(uint32_t number) {
  uint8_t bytes[4];
  if (width_ == 2) {
    const auto n = uint16_t(number);
    std::memcpy(bytes, &n, 2);
  } else {
    std::memcpy(bytes, &number, 4);
  }
  order_.insert(order_.end(), bytes, bytes + width_);
}

void ScriptSteps::reserve(std::size_t steps) {
  reserved_ = steps;
  order_.reserve(steps * width_);
}

ScriptParse parse_key_script(std::string_view script) {
  return Parser(script).parse();
}

bool read_key_script_file(const std::string& path, std::string* text, std::string* error) {
  const std::string shown = escaped_text(path, 4096);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    *error = "cannot read the script " + shown + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    *error = "cannot read the script " + shown + ": it is a folder";
    return false;
  }
  text->clear();
  // A file's text in one piece from the start: grown as it comes, a long
  // script would be held twice while it moves.
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    text->reserve(std::min(std::size_t(st.st_size), KEY_SCRIPT_LIMIT) + 1);
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = "cannot read the script " + shown + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text->append(buffer, std::size_t(n));
    if (text->size() > KEY_SCRIPT_LIMIT) {
      ::close(fd);
      *error = "the script " + shown + " is longer than " + std::to_string(KEY_SCRIPT_LIMIT >> 20) +
               " MiB, the most a play run takes";
      text->clear();
      return false;
    }
  }
  ::close(fd);
  return true;
}

}  // namespace movilex
