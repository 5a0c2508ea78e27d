// The key-script parser: the input is the script. Beyond running without a
// fault, a parse must hold together:
//   - an error names a line of the script, and a sound script names none;
//   - an error message is valid UTF-8 without control characters (C0, DEL,
//     C1), whatever the script holds, so that it cannot steer the terminal;
//   - a shot has a name, without a blank, a control character or a folder;
//   - a key's token is one line of a trace: not empty, no line break;
//   - the token, alone as a script, types the same key (but for the quote
//     and the comment sign, which a script can only type in quotes).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "frontends/play/key_script.h"

namespace {

[[noreturn]] void fail(std::string_view script, const std::string& what) {
  std::fprintf(stderr, "key script: %s, in a script of %zu bytes:\n%.*s\n", what.c_str(),
               script.size(), int(script.size()), script.data());
  std::abort();
}

// Valid UTF-8 holding no control character.
bool harmless(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = uint8_t(text[i]);
    if (c < 0x20 || c == 0x7F) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    const int more = c >= 0xF0 && c < 0xF5   ? 3
                     : c >= 0xE0 && c < 0xF0 ? 2
                     : c >= 0xC2 && c < 0xE0 ? 1
                                             : -1;
    if (more < 0 || i + std::size_t(more) >= text.size()) return false;
    char32_t cp = c & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
      const auto next = uint8_t(text[i + std::size_t(k)]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    constexpr char32_t LEAST[] = {0, 0x80, 0x800, 0x10000};
    if (cp < LEAST[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x80 && cp <= 0x9F) return false;  // the C1 controls
    i += std::size_t(more) + 1;
  }
  return true;
}

std::string shown(const movilex::ScriptStep& step) {
  return "'" + step.token + "' (" + std::to_string(step.key.character) + ", " +
         std::to_string(step.key.scan) + ")";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using movilex::ScriptStep;
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  const movilex::ScriptParse parse = movilex::parse_key_script(script);

  const int lines = 1 + int(std::count(script.begin(), script.end(), '\n'));
  if (parse.error.empty() != (parse.error_line == 0)) fail(script, "error and line disagree");
  if (parse.error_line < 0 || parse.error_line > lines) {
    fail(script,
         "error on line " + std::to_string(parse.error_line) + " of " + std::to_string(lines));
  }

  if (!harmless(parse.error)) fail(script, "an error message that is not plain text");

  for (const ScriptStep& step : parse.steps) {
    if (step.kind == ScriptStep::Kind::SHOT) {
      if (step.token.empty() || step.token.find_first_of("/ ") != std::string::npos ||
          std::any_of(step.token.begin(), step.token.end(),
                      [](char c) { return uint8_t(c) < 0x20 || c == 0x7F; })) {
        fail(script, "a shot named '" + step.token + "'");
      }
      continue;
    }
    if (step.token.empty() || step.token.find_first_of("\r\n") != std::string::npos) {
      fail(script, "a key with the token " + shown(step));
    }
    if (step.token == "\"" || step.token == "#") continue;
    const movilex::ScriptParse alone = movilex::parse_key_script(step.token);
    if (!alone.error.empty() || alone.steps.size() != 1 ||
        alone.steps[0].kind != ScriptStep::Kind::KEY || !(alone.steps[0].key == step.key)) {
      fail(script, "the token of " + shown(step) + " alone types something else" +
                       (alone.error.empty() ? "" : ": " + alone.error));
    }
  }
  return 0;
}
