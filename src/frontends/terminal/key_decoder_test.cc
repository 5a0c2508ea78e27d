#include "frontends/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/terminal/curses_api.h"

namespace movilex {
namespace {

std::vector<TerminalInput> chars(std::u32string_view s) {
  std::vector<TerminalInput> out;
  for (char32_t c : s) out.push_back({false, uint32_t(c)});
  return out;
}

TerminalInput code(int c) {
  return {true, uint32_t(c)};
}

TEST(KeyDecoder, KeyCodesGiveThePcScanCodes) {
  struct Case {
    int code;
    KeyStroke key;
  };
  const Case cases[] = {
      {KEY_F(1), {0, scan::F1}},
      {KEY_F(10), {0, scan::F10}},
      {KEY_UP, {0, scan::UP}},
      {KEY_DOWN, {0, scan::DOWN}},
      {KEY_LEFT, {0, scan::LEFT}},
      {KEY_RIGHT, {0, scan::RIGHT}},
      {KEY_HOME, {0, scan::HOME}},
      {KEY_END, {0, scan::END}},
      {KEY_PPAGE, {0, scan::PGUP}},
      {KEY_NPAGE, {0, scan::PGDN}},
      {KEY_IC, {0, scan::INS}},
      {KEY_DC, {0, scan::DEL}},
      {KEY_BACKSPACE, {8, scan::BACKSPACE}},
      {KEY_ENTER, {13, scan::ENTER}},
      {KEY_A1, {0, scan::HOME}},
      {KEY_C3, {0, scan::PGDN}},
  };
  KeyDecoder d;
  for (const Case& c : cases) {
    const TerminalInput in[] = {code(c.code)};
    const auto keys = d.decode(in);
    ASSERT_EQ(keys.size(), 1u) << c.code;
    EXPECT_EQ(keys[0], c.key) << keyname(c.code);
  }
}

TEST(KeyDecoder, UnknownKeyCodesAreDropped) {
  KeyDecoder d;
  const TerminalInput in[] = {code(KEY_F(12)), code(0x3456)};
  EXPECT_TRUE(d.decode(in).empty());
}

TEST(KeyDecoder, CodesFoundAtStartUpKeepAnEarlierMapping) {
  KeyDecoder d;
  d.add_key_code(0x3001, {0, scan::CTRL_LEFT});
  d.add_key_code(0x3001, {0, scan::CTRL_RIGHT});
  d.add_key_code(KEY_HOME, {0, scan::CTRL_HOME});
  const TerminalInput in[] = {code(0x3001), code(KEY_HOME)};
  EXPECT_EQ(d.decode(in), (std::vector<KeyStroke>{{0, scan::CTRL_LEFT}, {0, scan::HOME}}));
}

TEST(KeyDecoder, TypedCharacters) {
  struct Case {
    std::u32string_view typed;
    std::vector<KeyStroke> keys;
  };
  const Case cases[] = {
      {U"a", {{'a', 0x1E}}},
      {U"Z", {{'Z', 0x2C}}},
      {U"\r", {{13, scan::ENTER}}},
      {U"\t", {{9, scan::TAB}}},
      {U"\x08", {{8, scan::BACKSPACE}}},  // ^H
      {U"\x7f", {{8, scan::BACKSPACE}}},  // ^?
      {U"\x03", {{3, 0x2E}}},             // Ctrl+C, which ends the program
      {U"\x1b", {{27, scan::ESC}}},
      {U"\u00e9", {{130, 0}}},  // é is code page 437's 130
      {U"\u00bd", {{171, 0}}},  // ½
      {U"\u2591", {{176, 0}}},  // ░
      {U"\u20ac", {}},          // the euro sign is not in code page 437
      {U"\u0085", {}},          // a C1 control
      {U"12", {{'1', 0x02}, {'2', 0x03}}},
  };
  KeyDecoder d;
  for (const Case& c : cases) {
    EXPECT_EQ(d.decode(chars(c.typed)), c.keys) << uint32_t(c.typed[0]);
  }
}

TEST(KeyDecoder, EscapeBeforeALetterIsAlt) {
  struct Case {
    std::u32string_view typed;
    std::vector<KeyStroke> keys;
  };
  const Case cases[] = {
      {U"\x1bx", {{0, 0x2D}}},                            // Alt+X
      {U"\x1bX", {{0, 0x2D}}},                            // Alt+Shift+X
      {U"\x1b\x1b", {{27, scan::ESC}, {27, scan::ESC}}},  // two Esc presses
      {U"\x1b"
       U"1",
       {{27, scan::ESC}, {'1', 0x02}}},  // Alt+digit is not Alt+letter
      {U"\x1bO", {{0, 0x18}}},           // a lone ESC O is Alt+O
      {U"a\x1b", {{'a', 0x1E}, {27, scan::ESC}}},
  };
  KeyDecoder d;
  for (const Case& c : cases) EXPECT_EQ(d.decode(chars(c.typed)), c.keys);
}

TEST(KeyDecoder, UnknownEscapeSequencesAreDroppedWhole) {
  KeyDecoder d;
  // Shift+F5 in xterm, an SS3 key, and a cut-off sequence: none of them may
  // arrive as Esc, '[' and digits.
  EXPECT_EQ(d.decode(chars(U"\x1b[15;2~a")), (std::vector<KeyStroke>{{'a', 0x1E}}));
  EXPECT_EQ(d.decode(chars(U"\x1bOxb")), (std::vector<KeyStroke>{{'b', 0x30}}));
  EXPECT_TRUE(d.decode(chars(U"\x1b[1;")).empty());
}

TEST(KeyDecoder, StartUpTablesSpellTheXtermSequences) {
  const auto modified = modified_keys();
  ASSERT_EQ(modified.size(), 4u);
  EXPECT_STREQ(modified[0].capability, "kLFT5");
  EXPECT_STREQ(modified[0].sequence, "\x1b[1;5D");
  EXPECT_EQ(modified[0].key, (KeyStroke{0, scan::CTRL_LEFT}));
  EXPECT_STREQ(modified[3].capability, "kEND5");
  EXPECT_EQ(modified[3].key, (KeyStroke{0, scan::CTRL_END}));
  // Each common sequence gives a key without a character, and none is
  // listed twice with different keys.
  const auto common = common_key_sequences();
  for (std::size_t i = 0; i < common.size(); ++i) {
    EXPECT_EQ(common[i].sequence[0], '\x1b');
    EXPECT_EQ(common[i].key.character, 0) << common[i].sequence + 1;
    for (std::size_t j = i + 1; j < common.size(); ++j) {
      EXPECT_NE(std::string(common[i].sequence), common[j].sequence);
    }
  }
}

}  // namespace
}  // namespace movilex
