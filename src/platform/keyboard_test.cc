/*
 * Holds the keyboard translators to tables of expected keystrokes, then checks the keystroke names
 * against what those translators yield. A KeyStroke is written character first, then scan code;
 * character 0 is a real key without text, while std::nullopt means that the combination gives
 * nothing. every_table_keystroke() joins the two halves: it collects the translators' results, and
 * each one that has a name must come back unchanged from it.
 */
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace movilex {
namespace {

struct PcKeyCase {
  PcKey key;
  KeyModifiers modifiers;
  std::optional<KeyStroke> expected;
};

constexpr KeyModifiers NONE{}, SHIFT{.shift = true}, CTRL{.ctrl = true}, ALT{.alt = true},
    CTRL_ALT{.ctrl = true, .alt = true}, SHIFT_CTRL{.shift = true, .ctrl = true};

TEST(KeyForPcKey, GivesWhatTheKeyboardBiosGives) {
  // Each modifier moves the ten function keys to a block of their own: plain Fn is 0x3A + n, Shift
  // 0x53 + n, Ctrl 0x5D + n and Alt 0x67 + n. F3 with Shift and Ctrl expects 0x5D + 3 = 0x60, so
  // Ctrl outranks Shift.
  const PcKeyCase cases[] = {
      {PcKey::F1, NONE, KeyStroke{0, 0x3B}},
      {PcKey::F10, NONE, KeyStroke{0, 0x44}},
      {PcKey::F1, SHIFT, KeyStroke{0, 0x54}},
      {PcKey::F10, SHIFT, KeyStroke{0, 0x5D}},
      {PcKey::F1, CTRL, KeyStroke{0, 0x5E}},
      {PcKey::F1, ALT, KeyStroke{0, 0x68}},
      {PcKey::F10, ALT, KeyStroke{0, 0x71}},
      {PcKey::F2, CTRL_ALT, KeyStroke{0, 0x69}},  // Alt outranks Ctrl
      {PcKey::F3, SHIFT_CTRL, KeyStroke{0, 0x60}},
      {PcKey::Home, NONE, KeyStroke{0, 0x47}},
      {PcKey::Home, SHIFT, KeyStroke{0, 0x47}},  // the grey keys ignore Shift
      {PcKey::Home, CTRL, KeyStroke{0, 0x77}},
      {PcKey::PgUp, CTRL, KeyStroke{0, 0x84}},
      {PcKey::PgDn, CTRL, KeyStroke{0, 0x76}},
      {PcKey::Left, CTRL, KeyStroke{0, 0x73}},
      {PcKey::Right, CTRL, KeyStroke{0, 0x74}},
      {PcKey::End, CTRL, KeyStroke{0, 0x75}},
      {PcKey::Centre, NONE, KeyStroke{0, 0x4C}},
      {PcKey::Up, CTRL, std::nullopt},
      {PcKey::Del, ALT, std::nullopt},
      {PcKey::Enter, NONE, KeyStroke{13, 0x1C}},
      {PcKey::Enter, CTRL, KeyStroke{10, 0x1C}},
      {PcKey::Enter, ALT, std::nullopt},
      {PcKey::Tab, SHIFT, KeyStroke{0, 0x0F}},
      {PcKey::Tab, CTRL, std::nullopt},
      {PcKey::Backspace, CTRL, KeyStroke{127, 0x0E}},
      {PcKey::Esc, CTRL, KeyStroke{27, 0x01}},
      {PcKey::KeypadStar, NONE, KeyStroke{'*', 0x37}},
      {PcKey::KeypadMinus, SHIFT, KeyStroke{'-', 0x4A}},
      {PcKey::KeypadPlus, NONE, KeyStroke{'+', 0x4E}},
      {PcKey::KeypadSlash, NONE, KeyStroke{'/', 0x35}},
      {PcKey::KeypadPlus, CTRL, std::nullopt},
      {PcKey::KeypadStar, ALT, std::nullopt},
  };
  for (const auto& c : cases) {
    // EXPECT lets the remaining rows run after a failure; the message tells which row it was.
    EXPECT_EQ(key_for_pc_key(c.key, c.modifiers), c.expected)
        << "key " << int(c.key) << " shift " << c.modifiers.shift << " ctrl " << c.modifiers.ctrl
        << " alt " << c.modifiers.alt;
  }
}

TEST(KeyForAltCharacter, LettersDigitsAndTheTopRow) {
  EXPECT_EQ(key_for_alt_character('q'), (KeyStroke{0, 0x10}));
  EXPECT_EQ(key_for_alt_character('Q'), (KeyStroke{0, 0x10}));
  EXPECT_EQ(key_for_alt_character('1'), (KeyStroke{0, 0x78}));
  // The top row counts on from '1' at 0x78, so '0', its tenth key, is 0x78 + 9 = 0x81, and '=' two
  // keys later is 0x83.
  EXPECT_EQ(key_for_alt_character('0'), (KeyStroke{0, 0x81}));
  EXPECT_EQ(key_for_alt_character('='), (KeyStroke{0, 0x83}));
  EXPECT_EQ(key_for_alt_character(';'), std::nullopt);
}

TEST(KeyForCtrlCharacter, TheControlCodesOfTheMainBlock) {
  EXPECT_EQ(key_for_ctrl_character('a'), (KeyStroke{1, 0x1E}));
  EXPECT_EQ(key_for_ctrl_character('Z'), (KeyStroke{26, 0x2C}));
  EXPECT_EQ(key_for_ctrl_character('['), (KeyStroke{27, 0x1A}));
  EXPECT_EQ(key_for_ctrl_character('\\'), (KeyStroke{28, 0x2B}));
  EXPECT_EQ(key_for_ctrl_character(']'), (KeyStroke{29, 0x1B}));
  // Codes 30 and 31 belong to '^' and '_', which share the keys of '6' and '-' on a US keyboard;
  // the unshifted character is passed.
  EXPECT_EQ(key_for_ctrl_character('6'), (KeyStroke{30, 0x07}));
  EXPECT_EQ(key_for_ctrl_character('-'), (KeyStroke{31, 0x0C}));
  EXPECT_EQ(key_for_ctrl_character('2'), (KeyStroke{0, 0x03}));
  EXPECT_EQ(key_for_ctrl_character('1'), std::nullopt);
  EXPECT_EQ(key_for_ctrl_character(','), std::nullopt);
}

TEST(KeyForKeypad, DigitsWithNumLockCursorKeysWithout) {
  struct Case {
    char c;
    KeyModifiers modifiers;
    bool num_lock;
    std::optional<KeyStroke> expected;
  };
  // Shift reverses Num Lock: '7' gives the digit with exactly one of the two, and character 0 with
  // both or neither. Ctrl gives the cursor key's code even with Num Lock on, and the signs keep
  // their character in either state.
  const Case cases[] = {
      {'7', NONE, true, KeyStroke{'7', 0x47}},  {'7', NONE, false, KeyStroke{0, 0x47}},
      {'7', SHIFT, true, KeyStroke{0, 0x47}},   {'7', SHIFT, false, KeyStroke{'7', 0x47}},
      {'7', CTRL, true, KeyStroke{0, 0x77}},    {'8', CTRL, false, std::nullopt},
      {'5', NONE, false, KeyStroke{0, 0x4C}},   {'5', NONE, true, KeyStroke{'5', 0x4C}},
      {'0', NONE, true, KeyStroke{'0', 0x52}},  {'.', NONE, false, KeyStroke{0, 0x53}},
      {'.', NONE, true, KeyStroke{'.', 0x53}},  {'3', CTRL, true, KeyStroke{0, 0x76}},
      {'-', NONE, false, KeyStroke{'-', 0x4A}}, {'+', SHIFT, true, KeyStroke{'+', 0x4E}},
      {'*', NONE, true, KeyStroke{'*', 0x37}},  {'/', NONE, false, KeyStroke{'/', 0x35}},
      {'/', CTRL, false, std::nullopt},         {'7', ALT, true, std::nullopt},
      {'x', NONE, true, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(key_for_keypad(c.c, c.modifiers, c.num_lock), c.expected)
        << c.c << " shift " << c.modifiers.shift << " ctrl " << c.modifiers.ctrl << " num lock "
        << c.num_lock;
  }
}

// Every keystroke the key tables can hand the program, once each.
std::vector<KeyStroke> every_table_keystroke() {
  std::vector<KeyStroke> keys;
  auto add = [&](std::optional<KeyStroke> k) {
    if (k && std::find(keys.begin(), keys.end(), *k) == keys.end()) keys.push_back(*k);
  };
  // The walk stops at KeypadSlash, so a PcKey added after it would go untested until this bound
  // moves.
  for (int key = 0; key <= int(PcKey::KeypadSlash); ++key) {
    // The three bits of held stand for Shift, Ctrl and Alt, so 0 to 7 covers each combination; 5
    // is Shift with Alt.
    for (int held = 0; held < 8; ++held) {
      add(key_for_pc_key(
          PcKey(key), {.shift = (held & 1) != 0, .ctrl = (held & 2) != 0, .alt = (held & 4) != 0}));
    }
  }
  for (int c = 0; c < 256; ++c) {
    if (c != 0) add(key_for_character(uint8_t(c)));  // NUL comes only as Ctrl+2
    add(key_for_alt_character(char(c)));
    add(key_for_ctrl_character(char(c)));
    // Bit 3 adds Num Lock: 9 is Shift with Num Lock on.
    for (int held = 0; held < 16; ++held) {
      add(key_for_keypad(
          char(c), {.shift = (held & 1) != 0, .ctrl = (held & 2) != 0, .alt = (held & 4) != 0},
          (held & 8) != 0));
    }
  }
  return keys;
}

TEST(KeyNames, EveryKeystrokeOfTheTablesHasANameOrIsText) {
  int named = 0;
  for (const KeyStroke& k : every_table_keystroke()) {
    // A printable character is not enough: the keystroke must also equal the one for typing that
    // character, scan code included. A pad key whose scan code differs from the main key's
    // therefore needs a name.
    const bool text = k.character >= 32 && k == key_for_character(k.character);
    const std::optional<std::string> name = name_for_key(k);
    if (!name) {
      EXPECT_TRUE(text) << "no name for character " << int(k.character) << " scan " << int(k.scan);
      continue;
    }
    ++named;
    EXPECT_EQ(key_for_name(*name), k) << *name;
  }
  // Keeps the test from passing on a nearly empty list, where the loop would check next to
  // nothing.
  EXPECT_GT(named, 100);
}

TEST(KeyNames, SpellingsOfTheModifiedKeys) {
  const std::pair<const char*, KeyStroke> cases[] = {
      {"Shift+F1", {0, 0x54}},  {"ctrl+f10", {0, 0x67}},  {"ALT+F2", {0, 0x69}},
      {"Ctrl+PgUp", {0, 0x84}}, {"Ctrl+PgDn", {0, 0x76}}, {"Alt+1", {0, 0x78}},
      {"Alt+=", {0, 0x83}},     {"Shift+Tab", {0, 0x0F}}, {"Ctrl+Enter", {10, 0x1C}},
      {"Centre", {0, 0x4C}},    {"pad+", {'+', 0x4E}},    {"Ctrl+Backspace", {127, 0x0E}},
      {"Ctrl+2", {0, 0x03}},    {"Pad7", {'7', 0x47}},    {"Pad.", {'.', 0x53}},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(key_for_name(name), key) << name;
  // Refused are function keys outside 1 to 10, a number with a leading zero, a modifier with no
  // key after it, and pairs that have no name of their own.
  for (const char* wrong : {"Shift+F11", "Shift+F01", "Alt+;", "Shift+", "Ctrl+F0", "Shift+Up"}) {
    EXPECT_EQ(key_for_name(wrong), std::nullopt) << wrong;
  }
  // The first name of a keystroke is the one written.
  EXPECT_EQ(name_for_key({13, 0x1C}), "Enter");
  EXPECT_EQ(name_for_key({0, 0x3B}), "F1");
  // Scan code 0x1E alone does not decide the name: with character 0 it is Alt+A, with 1 Ctrl+A,
  // and with 'a' plain text, which has none.
  EXPECT_EQ(name_for_key({0, 0x1E}), "Alt+A");
  EXPECT_EQ(name_for_key({1, 0x1E}), "Ctrl+A");
  EXPECT_EQ(name_for_key({'a', 0x1E}), std::nullopt);
  EXPECT_EQ(name_for_key({0, 0x85}), std::nullopt);  // F11, no key of the program
}

}  // namespace
}  // namespace movilex
