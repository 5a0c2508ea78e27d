#pragma once
// DOS load and execute (interrupt 21h, function 4Bh, subfunction 00h): runs a
// child program and waits for it to end. The one program this machine has
// is the command interpreter on drive A:, which is built in.

#include <cstdint>
#include <string>

namespace movilex {

class Machine;

// `program` is the program file's name ("a:command.com", in any case), `tail`
// the command tail without its count byte and carriage return ("/cdir a:/w").
// Gives 0 once the child has run, or DOS error 2 when there is no such
// program; the child's own exit code is not passed back, as with 4Bh.
uint16_t dos_exec(Machine& m, const std::string& program, const std::string& tail);

}  // namespace movilex
