/*
 * Checks the form of the command tail, then the program name, and only then reports the run to the
 * host and starts the interpreter with the bare text.
 */
#include "platform/dos_exec.h"

#include "platform/ascii_case.h"
#include "platform/command_interpreter.h"
#include "platform/dos_files.h"
#include "platform/machine.h"

namespace movilex {

namespace {

bool is_command_interpreter(const std::string& program) {
  const std::string folded = ascii_lower(program);
  return folded == "a:command.com" || folded == "a:\\command.com" || folded == "a:/command.com";
}

}  // namespace

std::string dos_command_tail(const std::string& text) {
  const std::string kept = text.substr(0, 126);
  return char(kept.size()) + kept + '\r';
}

uint16_t dos_exec(Machine& m, const std::string& program, const std::string& command_tail) {
  const std::size_t count = command_tail.empty() ? 0 : uint8_t(command_tail[0]);
  // Count byte and carriage return make the two extra characters. An empty tail has size 0, not 2,
  // so it is refused before back() is reached.
  if (command_tail.size() != count + 2 || command_tail.back() != '\r') {
    return DOS_ERROR_INVALID_FUNCTION;
  }
  if (!is_command_interpreter(program)) return DOS_ERROR_FILE_NOT_FOUND;
  const std::string tail = command_tail.substr(1, count);
  m.host.program_run(m, program, tail);
  command_interpreter_run(m, tail);
  return 0;
}

}  // namespace movilex
