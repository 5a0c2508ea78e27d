#pragma once
// The terminal front-end as a module of its own, loaded when a person starts
// the program at a terminal: ncursesw, libsixel and libchafa (with glib and
// pcre2 behind it) come into the process with it, and a scripted run, which
// never shows anything, starts without loading any of them.

#include <string>

#include "frontends/terminal/terminal_host.h"
#include "platform/host.h"

namespace movilex {

// The module's one entry point, looked up by this name: takes over the
// terminal as TerminalHost::open does and hands over the host (the caller
// deletes it), or gives null with the reason in *error. The options' calls
// reach back into the program (a recording of the session).
using OpenTerminal = Host* (*)(const TerminalOptions& options, std::string* error);
inline constexpr char OPEN_TERMINAL_SYMBOL[] = "movilex_open_terminal";

}  // namespace movilex

extern "C" movilex::Host* movilex_open_terminal(const movilex::TerminalOptions& options,
                                                std::string* error);
