#pragma once
// The screen's characters for a terminal whose character set is not UTF-8:
// nothing but ASCII reaches it. Box drawing goes through the terminal's
// line-drawing set (the VT100's special graphics, as ncurses' alternate
// character set gives it, with ASCII stand-ins where the terminal has none);
// double lines become single ones, there being no others in that set. Every
// other character of code page 437 becomes its nearest ASCII: é as e, π as
// p, ± as +.

namespace movilex {

struct NarrowGlyph {
  char character = ' ';
  // `character` is the letter that selects a line-drawing character ('q'
  // the horizontal line, 'l' the upper left corner...), to be written with
  // A_ALTCHARSET.
  bool line_drawing = false;
  bool operator==(const NarrowGlyph&) const = default;
};

// For any character the screen may hold: code page 437 in its Unicode form,
// and the braille symbols of a plot (as dots of ASCII). Anything else is '?'.
NarrowGlyph narrow_glyph(char32_t c);

}  // namespace movilex
