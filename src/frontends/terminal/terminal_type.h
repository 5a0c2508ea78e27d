#pragma once
// What the terminfo database says of a terminal type, asked before the
// terminal is taken over (nothing is written to it).

namespace movilex {

enum class TerminalType {
  UNKNOWN,    // not in the database
  NO_CURSOR,  // the cursor cannot be put anywhere (dumb, printing terminals)
  USABLE,
};

TerminalType terminal_type(const char* term);

}  // namespace movilex
