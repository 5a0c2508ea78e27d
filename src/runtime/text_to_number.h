#pragma once
// Text to number as the C library's conversions do it, independent of any
// locale: leading blanks and tabs skipped, then the longest prefix that fits
// the pattern; a missing part counts as zero.

#include <cstddef>
#include <string_view>

namespace movilex {

// Optional sign, digits with at most one point, optional E or e with an
// optional sign and digits. "2E" gives 2, "E5" gives 0. Correctly rounded; a
// magnitude beyond a double gives an infinity of that sign.
double text_to_double(std::string_view text);

// Optional sign and the decimal digits at the start. "2.9" gives 2, "1E3"
// gives 1, "" and ".5" give 0. A value beyond 64 bits saturates.
long long text_to_integer(std::string_view text);

// The same conversions telling, as strtod's and strtol's end pointer does,
// how many characters of `text` the number took (the blanks before it
// included); 0 when no number stands at the start, and the result is then 0.
double text_to_double(std::string_view text, std::size_t& used);
long long text_to_integer(std::string_view text, std::size_t& used);

}  // namespace movilex
