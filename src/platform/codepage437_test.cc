/*
 * Checks the conversions between code page 437 and Unicode in both directions, and the UTF-8
 * encoder. A table of sample pairs pins the forward direction, and a sweep over codes 1 to 255
 * then ties the reverse to it. The reverse accepts more code points than the forward direction
 * produces, so ASCII controls and look-alikes have their own cases.
 */
#include "platform/codepage437.h"

#include <gtest/gtest.h>

#include <set>

namespace movilex {
namespace {

struct Mapping {
  uint8_t code;
  char32_t unicode;
};

// Forward direction only: 0x00 and 0x20 both give U+0020, so the table cannot simply be read
// backwards.
constexpr Mapping MAPPINGS[] = {
    {0x00, 0x0020}, {0x01, 0x263A}, {0x02, 0x263B}, {0x03, 0x2665}, {0x07, 0x2022}, {0x0A, 0x25D9},
    {0x0D, 0x266A}, {0x10, 0x25BA}, {0x14, 0x00B6}, {0x15, 0x00A7}, {0x18, 0x2191}, {0x19, 0x2193},
    {0x1A, 0x2192}, {0x1B, 0x2190}, {0x1F, 0x25BC}, {0x20, 0x0020}, {0x41, 0x0041}, {0x7E, 0x007E},
    {0x7F, 0x2302}, {0x80, 0x00C7}, {0x8F, 0x00C5}, {0x9B, 0x00A2}, {0x9E, 0x20A7}, {0x9F, 0x0192},
    {0xA9, 0x2310}, {0xAF, 0x00BB}, {0xB0, 0x2591}, {0xB3, 0x2502}, {0xBA, 0x2551}, {0xBB, 0x2557},
    {0xBC, 0x255D}, {0xC4, 0x2500}, {0xC8, 0x255A}, {0xC9, 0x2554}, {0xCD, 0x2550}, {0xCE, 0x256C},
    {0xDA, 0x250C}, {0xDB, 0x2588}, {0xDF, 0x2580}, {0xE0, 0x03B1}, {0xE1, 0x00DF}, {0xE6, 0x00B5},
    {0xEA, 0x03A9}, {0xF9, 0x2219}, {0xFA, 0x00B7}, {0xFB, 0x221A}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
};

TEST(CodePage437Test, CharactersShowAsTheirUnicodeEquivalents) {
  for (const Mapping& m : MAPPINGS) {
    EXPECT_EQ(cp437_to_unicode(m.code), m.unicode) << "code " << int(m.code);
  }
}

TEST(CodePage437Test, EveryCodeButNulComesBackFromItsCodePoint) {
  std::set<char32_t> seen;
  // Starts at 1 because code 0 shares the blank with 0x20. The counter is an int, as a uint8_t
  // would wrap before reaching 256.
  for (int c = 1; c < 256; ++c) {
    const char32_t u = cp437_to_unicode(uint8_t(c));
    EXPECT_TRUE(seen.insert(u).second) << "code " << c << " shares U+" << std::hex << uint32_t(u);
    EXPECT_EQ(unicode_to_cp437(u), std::optional<uint8_t>(uint8_t(c))) << "code " << c;
  }
}

TEST(CodePage437Test, AsciiMapsToItselfControlsIncluded) {
  // Both U+0007 and U+2022 therefore come back as 0x07.
  for (char32_t u : {0x00, 0x07, 0x09, 0x0A, 0x0D, 0x1B, 0x20, 0x41, 0x7A, 0x7F}) {
    EXPECT_EQ(unicode_to_cp437(u), std::optional<uint8_t>(uint8_t(u))) << uint32_t(u);
  }
}

TEST(CodePage437Test, LookAlikesAndUnknownCodePoints) {
  // Code 0xE1 itself shows as U+00DF, so beta does not survive a round trip.
  EXPECT_EQ(unicode_to_cp437(0x03B2), std::optional<uint8_t>(0xE1));  // beta
  EXPECT_EQ(unicode_to_cp437(0x03BC), std::optional<uint8_t>(0xE6));  // mu
  EXPECT_EQ(unicode_to_cp437(0x2126), std::optional<uint8_t>(0xEA));  // ohm
  // U+0080 has no equivalent although code 0x80 exists: that code stands for U+00C7.
  for (char32_t u : {0x0080, 0x00C0, 0x4E00, 0xFFFD, 0x1F600, 0x110000}) {
    EXPECT_EQ(unicode_to_cp437(u), std::nullopt) << std::hex << uint32_t(u);
  }
}

TEST(CodePage437Test, Utf8) {
  // Includes both sides of the length changes: U+07FF takes two bytes, U+0800 three, U+10000 four.
  const std::pair<char32_t, std::string> CASES[] = {
      {0x0000, std::string(1, '\0')},
      {0x0041, "A"},
      {0x00E9, "\xC3\xA9"},
      {0x07FF, "\xDF\xBF"},
      {0x0800, "\xE0\xA0\x80"},
      {0x2554, "\xE2\x95\x94"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      // Not characters: the replacement character instead.
      {0xD800, "\xEF\xBF\xBD"},
      {0xDFFF, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const auto& [u, bytes] : CASES) EXPECT_EQ(utf8(u), bytes) << std::hex << uint32_t(u);
}

}  // namespace
}  // namespace movilex
