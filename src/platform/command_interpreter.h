#pragma once
// The machine's built-in command interpreter, the COMMAND.COM of drive A:.
// Run as a child program with "/c COMMAND" it carries out that one command
// and ends. It knows the directory command:
//
//   dir [d:] [/w]   the folder of drive d: (A: when none is given), one
//                   entry a line with size, date and time, or with /w names
//                   only, five to a row
//
// Every other command gets "Bad command or file name". Output goes to the
// console at the cursor; the folder is read directly, no shell is involved.

#include <cstdint>
#include <string>

namespace movilex {

class Machine;

// `tail` is the command tail as DOS passes it, without the count byte and the
// carriage return. Gives the exit code: 0, or 1 when the command failed.
uint8_t command_interpreter_run(Machine& m, const std::string& tail);

}  // namespace movilex
