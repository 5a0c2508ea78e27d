#pragma once
// Loads the terminal front-end's module (see frontends/terminal/
// terminal_module.h): first beside the program, as in the build folder, then
// where it is installed relative to the program.

#include <memory>
#include <string>

#include "frontends/terminal/terminal_host.h"
#include "platform/host.h"

namespace movilex {

// The terminal taken over, or null with the reason in *error: the module
// cannot be found or loaded, or the terminal cannot be driven.
std::unique_ptr<Host> open_terminal_front_end(const TerminalOptions& options, std::string* error);

}  // namespace movilex
