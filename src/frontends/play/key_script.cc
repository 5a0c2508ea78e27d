#include "frontends/play/key_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "frontends/play/escaped_text.h"
#include "platform/ascii_case.h"
#include "platform/codepage437.h"

namespace movilex {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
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

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  ScriptParse parse() {
    ScriptParse out;
    while (skip_blanks_and_comments(), pos_ < s_.size()) {
      const int line = line_;
      if (s_[pos_] == '"') {
        if (!quoted(out)) {
          out.error = "unterminated quoted text";
          out.error_line = line;
        }
        if (!out.error.empty()) return out;
        continue;
      }
      std::string token = word();
      if (equal_ignoring_ascii_case(token, "shot")) {
        skip_blanks_and_comments();
        std::string name = pos_ < s_.size() ? word() : std::string();
        if (name.empty()) {
          out.error = "shot needs a name";
          out.error_line = line;
          return out;
        }
        // The name becomes five file names in the shots' folder.
        if (std::any_of(name.begin(), name.end(),
                        [](char c) { return uint8_t(c) < 32 || c == 127 || c == '/'; })) {
          out.error =
              "the shot name '" + escaped_text(name) + "' holds a control character or a '/'";
          out.error_line = line;
          return out;
        }
        out.steps.push_back({ScriptStep::Kind::SHOT, {}, name});
        continue;
      }
      const std::optional<uint8_t> character = token.size() == 1
                                                   ? std::optional<uint8_t>(uint8_t(token[0]))
                                                   : single_pc_character(token);
      if (character) {
        if (!typeable(*character)) {
          out.error = CANNOT_TYPE;
          out.error_line = line;
          return out;
        }
        out.steps.push_back({ScriptStep::Kind::KEY, key_for_character(*character), token});
        continue;
      }
      if (auto key = key_for_name(token)) {
        out.steps.push_back({ScriptStep::Kind::KEY, *key, token});
        continue;
      }
      out.error = "unknown key name '" + escaped_text(token) + "'";
      out.error_line = line;
      return out;
    }
    return out;
  }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
  int line_ = 1;

  void skip_blanks_and_comments() {
    while (pos_ < s_.size()) {
      if (s_[pos_] == '\n') ++line_;
      if (is_blank(s_[pos_])) {
        ++pos_;
      } else if (s_[pos_] == '#') {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  std::string word() {
    std::size_t start = pos_;
    while (pos_ < s_.size() && !is_blank(s_[pos_])) ++pos_;
    return std::string(s_.substr(start, pos_ - start));
  }

  bool quoted(ScriptParse& out) {
    ++pos_;  // the opening quote
    while (pos_ < s_.size()) {
      const std::size_t start = pos_;
      char c = s_[pos_++];
      if (c == '"') return true;
      if (c == '\\' && pos_ < s_.size() && (s_[pos_] == '"' || s_[pos_] == '\\')) c = s_[pos_++];
      if (c == '\n') ++line_;
      uint8_t character = uint8_t(c);
      if (character >= 0x80) {
        // Text beyond ASCII is typed as the PC's character for it, where
        // code page 437 has one.
        char32_t code_point = decode_utf8_rest(character, s_, pos_);
        auto pc = unicode_to_cp437(code_point);
        character = pc.value_or(0);  // none: no key types it
      }
      if (!typeable(character)) {
        out.error = CANNOT_TYPE;
        out.error_line = line_;
        return true;
      }
      // The token names the character typed: an escape by the character it
      // stands for, text beyond ASCII as written, a blank or a control
      // character by its key's name, so that a trace keeps one event a line.
      std::string token = character != uint8_t(c) ? std::string(s_.substr(start, pos_ - start))
                          : is_blank(c) || uint8_t(c) < 32 ? name_of_control(uint8_t(c))
                                                           : std::string(1, c);
      out.steps.push_back({ScriptStep::Kind::KEY, key_for_character(character), token});
    }
    return false;
  }
};

}  // namespace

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
