#pragma once
// Code page 437, the PC's character set, and its Unicode equivalents.

#include <cstdint>
#include <optional>
#include <string>

namespace movilex {

// The Unicode code point that shows character `c` of code page 437. The
// control range 1 to 31 and 127 map to the PC's graphic symbols (smileys,
// arrows, the house), as the adapter draws them; 0 maps to a blank.
char32_t cp437_to_unicode(uint8_t c);

// UTF-8 for a code point.
std::string utf8(char32_t code_point);

// The code page 437 character for a Unicode code point, where there is one.
// Plain ASCII maps to itself, so control characters stay controls.
std::optional<uint8_t> unicode_to_cp437(char32_t code_point);

}  // namespace movilex
