#include "frontends/play/escaped_text.h"

#include <gtest/gtest.h>

namespace movilex {
namespace {

TEST(EscapedText, ControlCharactersAndBrokenUtf8AreWrittenInHex) {
  const std::pair<std::string, std::string> cases[] = {
      {"F10", "F10"},
      {"\x1b[2J", "\\x1b[2J"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},
      {"\x7f", "\\x7f"},
      {"caf\xc3\xa9 \xe2\x95\x90", "caf\xc3\xa9 \xe2\x95\x90"},  // é and a box line stay
      {"\xc2\x9b"
       "31m",
       "\\xc2\\x9b31m"},                    // C1 CSI as UTF-8
      {"\x9b", "\\x9b"},                    // and as one byte
      {"\xc3", "\\xc3"},                    // cut short
      {"\xc0\xaf", "\\xc0\\xaf"},           // overlong
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(escaped_text(text), shown);
}

TEST(EscapedText, ALongTextIsCut) {
  EXPECT_EQ(escaped_text(std::string(100, 'k'), 10), std::string(10, 'k') + "...");
  EXPECT_EQ(escaped_text(std::string(100, '\0'), 8), "\\x00\\x00...");
  EXPECT_EQ(escaped_text("short", 10), "short");
}

}  // namespace
}  // namespace movilex
