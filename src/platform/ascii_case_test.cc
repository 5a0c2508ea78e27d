#include "platform/ascii_case.h"

#include <gtest/gtest.h>

namespace movilex {
namespace {

TEST(AsciiCase, OnlyTheAsciiLettersChange) {
  // The neighbours of the letters, and code page 437's accented letters
  // (0x80 C-cedilla, 0x81 u-umlaut, 0x9A U-umlaut), stay as they are.
  EXPECT_EQ(ascii_upper("@az[`{\x80\x81\x9A"), "@AZ[`{\x80\x81\x9A");
  EXPECT_EQ(ascii_lower("@AZ[`{\x80\x81\x9A"), "@az[`{\x80\x81\x9A");
  EXPECT_EQ(ascii_lower(uint8_t('Q')), uint8_t('q'));
  EXPECT_EQ(ascii_lower(uint8_t(0xC4)), uint8_t(0xC4));
  EXPECT_TRUE(equal_ignoring_ascii_case("Data.Dat", "DATA.dat"));
  EXPECT_FALSE(equal_ignoring_ascii_case("DATA", "DAT"));
  EXPECT_FALSE(equal_ignoring_ascii_case("\x81", "\x9A"));
}

}  // namespace
}  // namespace movilex
