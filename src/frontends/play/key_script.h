#pragma once
// Key scripts: tokens separated by blanks or line breaks, '#' to the end of
// the line a comment. "text" types its characters (\" and \\ escape); a
// token of one character types it; key names in any case (Enter, F1,
// Ctrl+Home, Alt+X, Ctrl+C, ...); `shot NAME` asks for a screen dump once the
// keys before it have been taken.

#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace movilex {

struct ScriptStep {
  enum class Kind { KEY, SHOT };
  Kind kind = Kind::KEY;
  KeyStroke key;
  std::string token;  // as written: the key's token, or the shot's name
};

struct ScriptParse {
  std::vector<ScriptStep> steps;
  std::string error;  // empty when the script is sound
  int error_line = 0;
};

ScriptParse parse_key_script(std::string_view script);

// The largest script a play run takes: far beyond any session typed by
// hand, and small enough that no stream (/dev/zero) can exhaust memory.
constexpr std::size_t KEY_SCRIPT_LIMIT = std::size_t(1) << 20;

// Reads a script file, a pipe or a terminal up to its end; false with a
// message for a folder, a file that cannot be read, or one beyond the limit.
bool read_key_script_file(const std::string& path, std::string* text, std::string* error);

}  // namespace movilex
