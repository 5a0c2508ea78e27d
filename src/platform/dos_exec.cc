#include "platform/dos_exec.h"

#include "platform/command_interpreter.h"
#include "platform/dos_files.h"
#include "platform/machine.h"

namespace movilex {

namespace {

bool is_command_interpreter(const std::string& program) {
  std::string folded;
  for (char c : program) folded += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  return folded == "a:command.com" || folded == "a:\\command.com" || folded == "a:/command.com";
}

}  // namespace

uint16_t dos_exec(Machine& m, const std::string& program, const std::string& tail) {
  if (!is_command_interpreter(program)) return DOS_ERROR_FILE_NOT_FOUND;
  m.host.program_run(m, program, tail);
  command_interpreter_run(m, tail);
  return 0;
}

}  // namespace movilex
