#pragma once
// Bytes straight to the terminal, beside what ncurses sends, and the
// terminfo strings they are made of.

#include <string_view>

namespace movilex {

// Writes all of `bytes` to standard output, waiting where it is full. False
// when the terminal has gone.
bool write_all(std::string_view bytes);

// A terminfo string capability of the terminal ncurses drives, or empty.
std::string_view capability(const char* name);

}  // namespace movilex
