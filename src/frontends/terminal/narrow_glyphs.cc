#include "frontends/terminal/narrow_glyphs.h"

#include <bit>
#include <cstdint>
#include <string_view>

#include "platform/codepage437.h"

namespace movilex {

namespace {

// The nearest ASCII for code page 437's pictures below the blank (NUL a
// blank), its house at 7Fh, and its upper half; box drawing and the blocks
// are in BOXES instead and hold a blank here.
constexpr std::string_view NEAREST_LOW = " oo*****#o#oodd*><|!PS-|^v><L-^v";
constexpr char NEAREST_HOUSE = '^';
constexpr std::string_view NEAREST_HIGH =
    "CueaaaaceeeiiiAA"   // 80h
    "EaAooouuyOUcLYPf"   // 90h
    "aiounNao?--%%!<>"   // A0h
    "                "   // B0h: shades and boxes
    "                "   // C0h
    "                "   // D0h: boxes and blocks
    "aBGpSsutFOOd8fen"   // E0h
    "=+><||/~o..vn2# ";  // F0h

// Which arms a box-drawing character has; double lines count as single.
constexpr uint8_t UP = 1, DOWN = 2, LEFT = 4, RIGHT = 8;

struct Box {
  char32_t code_point;
  uint8_t arms;  // 0: a block or a shade, in `letter`
  char letter;   // for a block or a shade
};

constexpr Box BOXES[] = {
    {U'─', LEFT | RIGHT, 0},
    {U'│', UP | DOWN, 0},
    {U'┌', DOWN | RIGHT, 0},
    {U'┐', DOWN | LEFT, 0},
    {U'└', UP | RIGHT, 0},
    {U'┘', UP | LEFT, 0},
    {U'├', UP | DOWN | RIGHT, 0},
    {U'┤', UP | DOWN | LEFT, 0},
    {U'┬', LEFT | RIGHT | DOWN, 0},
    {U'┴', LEFT | RIGHT | UP, 0},
    {U'┼', 15, 0},
    {U'═', LEFT | RIGHT, 0},
    {U'║', UP | DOWN, 0},
    {U'╒', DOWN | RIGHT, 0},
    {U'╓', DOWN | RIGHT, 0},
    {U'╔', DOWN | RIGHT, 0},
    {U'╕', DOWN | LEFT, 0},
    {U'╖', DOWN | LEFT, 0},
    {U'╗', DOWN | LEFT, 0},
    {U'╘', UP | RIGHT, 0},
    {U'╙', UP | RIGHT, 0},
    {U'╚', UP | RIGHT, 0},
    {U'╛', UP | LEFT, 0},
    {U'╜', UP | LEFT, 0},
    {U'╝', UP | LEFT, 0},
    {U'╞', UP | DOWN | RIGHT, 0},
    {U'╟', UP | DOWN | RIGHT, 0},
    {U'╠', UP | DOWN | RIGHT, 0},
    {U'╡', UP | DOWN | LEFT, 0},
    {U'╢', UP | DOWN | LEFT, 0},
    {U'╣', UP | DOWN | LEFT, 0},
    {U'╤', LEFT | RIGHT | DOWN, 0},
    {U'╥', LEFT | RIGHT | DOWN, 0},
    {U'╦', LEFT | RIGHT | DOWN, 0},
    {U'╧', LEFT | RIGHT | UP, 0},
    {U'╨', LEFT | RIGHT | UP, 0},
    {U'╩', LEFT | RIGHT | UP, 0},
    {U'╪', 15, 0},
    {U'╫', 15, 0},
    {U'╬', 15, 0},
    {U'░', 0, 'a'},
    {U'▒', 0, 'a'},
    {U'▓', 0, 'a'},
    {U'█', 0, '0'},
    {U'▄', 0, '0'},
    {U'▌', 0, '0'},
    {U'▐', 0, '0'},
    {U'▀', 0, '0'},
};

// The VT100 letter of the line or corner with these arms.
char line_letter(uint8_t arms) {
  switch (arms) {
    case LEFT | RIGHT: return 'q';
    case UP | DOWN: return 'x';
    case DOWN | RIGHT: return 'l';
    case DOWN | LEFT: return 'k';
    case UP | RIGHT: return 'm';
    case UP | LEFT: return 'j';
    case UP | DOWN | RIGHT: return 't';
    case UP | DOWN | LEFT: return 'u';
    case LEFT | RIGHT | DOWN: return 'w';
    case LEFT | RIGHT | UP: return 'v';
    default: return 'n';
  }
}

constexpr char32_t BRAILLE_FIRST = 0x2800, BRAILLE_LAST = 0x28FF;

}  // namespace

NarrowGlyph narrow_glyph(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return {char(c), false};
  for (const Box& b : BOXES) {
    if (b.code_point == c) return {b.arms ? line_letter(b.arms) : b.letter, true};
  }
  if (c >= BRAILLE_FIRST && c <= BRAILLE_LAST) {
    const int dots = std::popcount(unsigned(c - BRAILLE_FIRST));
    return {dots == 0 ? ' ' : dots <= 2 ? '.' : dots <= 4 ? ':' : '#', false};
  }
  const std::optional<uint8_t> pc = c == 0 ? std::optional<uint8_t>(0) : unicode_to_cp437(c);
  if (!pc) return {'?', false};
  if (*pc < 0x20) return {NEAREST_LOW[*pc], false};
  if (*pc == 0x7F) return {NEAREST_HOUSE, false};
  if (*pc >= 0x80) return {NEAREST_HIGH[*pc - 0x80], false};
  return {char(*pc), false};
}

}  // namespace movilex
