/*
 * Pins narrow_glyph in two ways. A table gives chosen characters with the exact letter and
 * line-drawing flag expected, including NUL, braille and a character the PC lacks. A sweep then
 * takes the 256 bytes of code page 437 through cp437_to_unicode and asks for no exact result, just
 * printable ASCII.
 */
#include "frontends/terminal/narrow_glyphs.h"

#include <gtest/gtest.h>

#include "platform/codepage437.h"

namespace movilex {
namespace {

TEST(NarrowGlyphs, BoxesGoThroughTheLineDrawingSetAndTheRestToAscii) {
  const std::pair<char32_t, NarrowGlyph> cases[] = {
      {U'A', {'A', false}},      {U' ', {' ', false}},      {U'═', {'q', true}},
      {U'║', {'x', true}},       {U'╔', {'l', true}},       {U'╗', {'k', true}},
      {U'╚', {'m', true}},       {U'╝', {'j', true}},       {U'╟', {'t', true}},
      {U'╢', {'u', true}},       {U'┬', {'w', true}},       {U'┴', {'v', true}},
      {U'╬', {'n', true}},       {U'▒', {'a', true}},       {U'█', {'0', true}},
      {U'é', {'e', false}},      {U'Ç', {'C', false}},      {U'±', {'+', false}},
      {U'π', {'p', false}},      {U'½', {'%', false}},      {U'°', {'o', false}},
      {U'→', {'>', false}},      {U'⌂', {'^', false}},      {U'\0', {' ', false}},
      {U'\u2800', {' ', false}}, {U'\u2801', {'.', false}}, {U'\u28FF', {'#', false}},
      {U'\u20AC', {'?', false}},  // the euro is not on the PC
  };
  for (const auto& [c, expected] : cases) EXPECT_EQ(narrow_glyph(c), expected) << uint32_t(c);
}

TEST(NarrowGlyphs, EveryCharacterOfThePcIsPrintableAscii) {
  for (int b = 0; b < 256; ++b) {
    // A character with no mapping of its own comes back as '?', so refusing '?' below for all but
    // two bytes also finds gaps in the mapping.
    const NarrowGlyph g = narrow_glyph(cp437_to_unicode(uint8_t(b)));
    EXPECT_GE(g.character, 0x20) << b;
    EXPECT_LT(g.character, 0x7F) << b;
    if (b != '?' && b != 0xA8) {  // ? and its inverse
      EXPECT_NE(g.character, '?') << b;
    }
  }
}

}  // namespace
}  // namespace movilex
