#pragma once
// DOS load and execute (interrupt 21h, function 4Bh, subfunction 00h): runs a
// child program and waits for it to end. The one program this machine has
// is the command interpreter on drive A:, which is built in.

#include <cstdint>
#include <string>

namespace movilex {

class Machine;

// `program` is the program file's name ("a:command.com", in any case),
// `command_tail` the child's command line in DOS's form: a count byte, the
// text and a carriage return ("\x0A/cdir a:/w\r"). Gives 0 once the child
// has run, DOS error 2 when there is no such program and 1 for a tail that is
// not in that form; the child's own exit code is not passed back, as with
// 4Bh.
uint16_t dos_exec(Machine& m, const std::string& program, const std::string& command_tail);

// A command tail in DOS's form for a text of at most 126 characters.
std::string dos_command_tail(const std::string& text);

}  // namespace movilex
