#pragma once
// Text from a script or a command line, made safe to quote in a message on
// the user's terminal: a control character (C0, DEL, C1) or a byte that is
// no part of valid UTF-8 is written as \x and two hex digits, so that a
// script cannot send escape sequences to the terminal; a long text is cut,
// with "..." after what is kept.

#include <cstddef>
#include <string>
#include <string_view>

namespace movilex {

std::string escaped_text(std::string_view text, std::size_t limit = 80);

}  // namespace movilex
