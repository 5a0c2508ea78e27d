#include "frontends/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace movilex {
namespace {

std::string shown(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) {
    if (c == 27) {
      out += "ESC ";
    } else if (c < 32 || c > 126) {
      out += "U+" + std::to_string(uint32_t(c)) + " ";
    } else {
      out += char(c);
    }
  }
  return out;
}

struct Case {
  std::u32string_view input;
  std::vector<KeyStroke> keys;
};

void expect_decoded(const KeyDecoder& d, const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(d.decode(c.input), c.keys) << shown(c.input);
}

TEST(KeyDecoder, SequencesGiveThePcsKeystrokes) {
  const std::vector<Case> cases = {
      // Typed characters, in code page 437.
      {U"a", {{'a', 0x1E}}},
      {U"Z", {{'Z', 0x2C}}},
      {U"12", {{'1', 0x02}, {'2', 0x03}}},
      {U"\r", {{13, 0x1C}}},
      {U"\t", {{9, 0x0F}}},
      {U"\x08", {{8, 0x0E}}},  // ^H
      {U"\x7f", {{8, 0x0E}}},  // ^?
      {U"\x03", {{3, 0x2E}}},  // Ctrl+C, which ends the program
      {U"\x1b", {{27, 0x01}}},
      {U"\u00e9", {{130, 0}}},  // é is code page 437's 130
      {U"\u2591", {{176, 0}}},  // ░
      {U"\u20ac", {}},          // the euro sign is not in code page 437
      {U"\u0085", {}},          // a C1 control
      // Cursor and editing keys in both cursor modes, and VT220's.
      {U"\x1b[A", {{0, 0x48}}},
      {U"\x1bOB", {{0, 0x50}}},
      {U"\x1b[C", {{0, 0x4D}}},
      {U"\x1bOD", {{0, 0x4B}}},
      {U"\x1b[H", {{0, 0x47}}},
      {U"\x1bOF", {{0, 0x4F}}},
      {U"\x1b[1~", {{0, 0x47}}},
      {U"\x1b[4~", {{0, 0x4F}}},
      {U"\x1b[2~", {{0, 0x52}}},
      {U"\x1b[3~", {{0, 0x53}}},
      {U"\x1b[5~", {{0, 0x49}}},
      {U"\x1b[6~", {{0, 0x51}}},
      {U"\x1b[E", {{0, 0x4C}}},  // the keypad's 5
      {U"\x1b[Z", {{0, 0x0F}}},  // Shift+Tab
      // Function keys: VT100, VT220 and the Linux console.
      {U"\x1bOP", {{0, 0x3B}}},
      {U"\x1bOS", {{0, 0x3E}}},
      {U"\x1b[11~", {{0, 0x3B}}},
      {U"\x1b[15~", {{0, 0x3F}}},
      {U"\x1b[17~", {{0, 0x40}}},
      {U"\x1b[21~", {{0, 0x44}}},
      {U"\x1b[[A", {{0, 0x3B}}},
      {U"\x1b[[E", {{0, 0x3F}}},
      // xterm's modifiers: 2 Shift, 3 Alt, 5 Ctrl, 9 Meta (Alt here).
      {U"\x1b[5;5~", {{0, 0x84}}},   // Ctrl+PgUp
      {U"\x1b[6;5~", {{0, 0x76}}},   // Ctrl+PgDn
      {U"\x1b[1;2P", {{0, 0x54}}},   // Shift+F1
      {U"\x1b[1;5P", {{0, 0x5E}}},   // Ctrl+F1
      {U"\x1b[1;3P", {{0, 0x68}}},   // Alt+F1
      {U"\x1b[1;9P", {{0, 0x68}}},   // Meta+F1
      {U"\x1bO2P", {{0, 0x54}}},     // Shift+F1, the older form
      {U"\x1b[15;5~", {{0, 0x62}}},  // Ctrl+F5
      {U"\x1b[21;2~", {{0, 0x5D}}},  // Shift+F10
      {U"\x1b[21;3~", {{0, 0x71}}},  // Alt+F10
      {U"\x1b[15;6~", {{0, 0x62}}},  // Ctrl+Shift+F5: Ctrl outranks Shift
      {U"\x1b[1;5D", {{0, 0x73}}},   // Ctrl+Left
      {U"\x1b[1;5C", {{0, 0x74}}},
      {U"\x1b[1;5H", {{0, 0x77}}},  // Ctrl+Home
      {U"\x1b[1;5F", {{0, 0x75}}},
      {U"\x1b[1;2A", {{0, 0x48}}},  // Shift+Up: the grey keys ignore Shift
      {U"\x1b[1;5A", {}},           // Ctrl+Up gives nothing on the PC
      {U"\x1b[3;3~", {}},           // nor does Alt+Del
      // rxvt's forms.
      {U"\x1b[5^", {{0, 0x84}}},
      {U"\x1b[11^", {{0, 0x5E}}},
      {U"\x1b[7^", {{0, 0x77}}},
      {U"\x1b[8^", {{0, 0x75}}},
      {U"\x1b[12$", {{0, 0x55}}},
      {U"\x1bOd", {{0, 0x73}}},
      {U"\x1bOc", {{0, 0x74}}},
      {U"\x1b[a", {{0, 0x48}}},
      // The application keypad: Enter, the operators, and the digits' keys
      // as with NumLock off.
      {U"\x1bOM", {{13, 0x1C}}},
      {U"\x1bOj", {{'*', 0x37}}},
      {U"\x1bOk", {{'+', 0x4E}}},
      {U"\x1bOm", {{'-', 0x4A}}},
      {U"\x1bOo", {{'/', 0x35}}},
      {U"\x1bOl", {{',', 0x33}}},
      {U"\x1bOX", {{'=', 0x0D}}},
      {U"\x1bOw", {{0, 0x47}}},  // 7 Home
      {U"\x1bOx", {{0, 0x48}}},  // 8 Up
      {U"\x1bOy", {{0, 0x49}}},  // 9 PgUp
      {U"\x1bOt", {{0, 0x4B}}},  // 4 Left
      {U"\x1bOu", {{0, 0x4C}}},  // 5
      {U"\x1bOv", {{0, 0x4D}}},  // 6 Right
      {U"\x1bOq", {{0, 0x4F}}},  // 1 End
      {U"\x1bOr", {{0, 0x50}}},  // 2 Down
      {U"\x1bOs", {{0, 0x51}}},  // 3 PgDn
      {U"\x1bOp", {{0, 0x52}}},  // 0 Ins
      {U"\x1bOn", {{0, 0x53}}},  // . Del
      // Alt as an escape before the key.
      {U"\x1bq", {{0, 0x10}}},
      {U"\x1bQ", {{0, 0x10}}},
      {U"\x1bx", {{0, 0x2D}}},
      {U"\x1b"
       U"1",
       {{0, 0x78}}},
      {U"\x1b=", {{0, 0x83}}},
      {U"\x1bO", {{0, 0x18}}},  // a lone ESC O is Alt+O
      {U"\x1b\x1b", {{27, 0x01}, {27, 0x01}}},
      {U"\x1b\x1b[1;3P", {{0, 0x68}}},           // mlterm's Alt+F1: one key
      {U"\x1b\x1b[15;3~", {{0, 0x6C}}},          // and Alt+F5
      {U"\x1b\x1b[A", {{27, 0x01}, {0, 0x48}}},  // no Alt in it: Esc, then Up
      {U"\x1b;", {{27, 0x01}, {';', 0x27}}},     // no Alt for this key: Esc, then it
      {U"a\x1b", {{'a', 0x1E}, {27, 0x01}}},
      // Several in a row.
      {U"\x1b[A\x1b[B", {{0, 0x48}, {0, 0x50}}},
      {U"\x1bOM12", {{13, 0x1C}, {'1', 0x02}, {'2', 0x03}}},
      // Unknown sequences are dropped whole, never typed as their characters.
      {U"\x1b[24~a", {{'a', 0x1E}}},  // F12, which is no key of the PC program
      {U"\x1b[23~a", {{'a', 0x1E}}},  // nor F11
      {U"\x1bOzb", {{'b', 0x30}}},
      {U"\x1b[?1;2c", {}},                        // a terminal's reply
      {U"\x1b_Gi=31;OK\x1b\\a", {{'a', 0x1E}}},   // kitty's, late
      {U"\x1b[27;5;13~", {}},                     // a modified Enter of xterm's other form
      {U"\x1b[1;", {}},                           // cut off
      {U"\x1b[1\rb", {{13, 0x1C}, {'b', 0x30}}},  // broken off
  };
  expect_decoded(KeyDecoder(), cases);
}

TEST(KeyDecoder, TheTerminfoEntryComesAfterTheStandardMeanings) {
  KeyDecoder d;
  d.add_terminfo_key(U"\x1b[M", PcKey::F1);   // SCO's F1
  d.add_terminfo_key(U"\x1bOw", PcKey::End);  // an entry that has it wrong
  d.add_terminfo_key(U"\x1b[200z", PcKey::PgUp, {.ctrl = true});
  d.add_terminfo_key(U"\x7f", PcKey::Del);  // single characters stay typed
  expect_decoded(d, {
                        {U"\x1b[M", {{0, 0x3B}}},
                        {U"\x1bOw", {{0, 0x47}}},
                        {U"\x1b[200z", {{0, 0x84}}},
                        {U"\x7f", {{8, 0x0E}}},
                    });
}

TEST(KeyDecoder, AnEscapeSequenceMayStillBeArriving) {
  for (std::u32string_view s : {U"\x1b", U"a\x1b", U"\x1b[", U"\x1b[1;5", U"\x1bO", U"\x1bO5",
                                U"\x1b[[", U"\x1b_Gi=31;O"}) {
    EXPECT_TRUE(KeyDecoder::unfinished(s)) << shown(s);
  }
  for (std::u32string_view s :
       {U"", U"a", U"\x1b[A", U"\x1bq", U"\x1b[[A", U"\x1bOP", U"\x1b[1\r"}) {
    EXPECT_FALSE(KeyDecoder::unfinished(s)) << shown(s);
  }
}

TEST(KeyDecoder, EveryTerminfoNameIsAKeyOfThePc) {
  for (const TerminfoKeyName& k : terminfo_key_names()) {
    EXPECT_TRUE(key_for_pc_key(k.key, k.modifiers).has_value()) << k.capability;
  }
}

}  // namespace
}  // namespace movilex
