// The key-script parser: the input is the script. Beyond running without a
// fault, a parse must hold together:
//   - an error names a line of the script, and a sound script names none;
//   - a shot has a name, without a blank or a folder;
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

  for (const ScriptStep& step : parse.steps) {
    if (step.kind == ScriptStep::Kind::SHOT) {
      if (step.token.empty() || step.token.find_first_of("/ \t\r\n") != std::string::npos) {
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
