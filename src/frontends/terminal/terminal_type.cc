#include "frontends/terminal/terminal_type.h"

#include <unistd.h>

// term.h defines its capabilities as macros over short names (lines,
// columns, bell...), so it stays in this file.
#include <term.h>

#include "frontends/terminal/curses_api.h"

namespace movilex {

TerminalType terminal_type(const char* term) {
  int found = 0;
  TERMINAL* const previous = cur_term;
  if (setupterm(term, STDOUT_FILENO, &found) != OK) {
    set_curterm(previous);
    return TerminalType::UNKNOWN;
  }
  const char* cup = tigetstr("cup");
  const bool addressable = cup != nullptr && cup != reinterpret_cast<char*>(-1) && *cup != '\0';
  del_curterm(cur_term);
  set_curterm(previous);
  return addressable ? TerminalType::USABLE : TerminalType::NO_CURSOR;
}

}  // namespace movilex
