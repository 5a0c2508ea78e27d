/*
 * Turns characters, keys held with modifiers and key names into the character and scan code pairs
 * of the PC keyboard, and such pairs back into names. Strings that mirror the keyboard's rows give
 * the scan codes of the main block, and small tables give those of the other keys. The name lookup
 * builds its answers with the per-key functions, and the way back compares a keystroke with what
 * those same functions give, so a change to one of them shows in both directions. Nothing here
 * keeps state between calls.
 */
#include "platform/keyboard.h"

#include <array>
#include <string>
#include <utility>

#include "platform/ascii_case.h"

namespace movilex {

namespace {

// Scan codes of the main block of the US keyboard, by unshifted character.
constexpr std::string_view ROW_NUMBERS = "1234567890-=";      // 0x02..0x0D
constexpr std::string_view ROW_TOP = "qwertyuiop[]";          // 0x10..0x1B
constexpr std::string_view ROW_HOME = "asdfghjkl;'`";         // 0x1E..0x29
constexpr std::string_view ROW_BOTTOM = "\\zxcvbnm,./";       // 0x2B..0x35
// Each shifted string must stay aligned with its unshifted row, character for character, because
// the position in either one is added to the same first scan code.
constexpr std::string_view SHIFTED_NUMBERS = "!@#$%^&*()_+";  // over ROW_NUMBERS
constexpr std::string_view SHIFTED_TOP = "QWERTYUIOP{}";
constexpr std::string_view SHIFTED_HOME = "ASDFGHJKL:\"~";
constexpr std::string_view SHIFTED_BOTTOM = "|ZXCVBNM<>?";

// The scan codes within a row are consecutive, so a character's position is its distance from
// `first`. For '^', at position 5 of SHIFTED_NUMBERS, that gives 0x02 + 5 = 0x07, the same code as
// for '6'.
std::optional<uint8_t> scan_in_row(char c, std::string_view row, std::string_view shifted,
                                   uint8_t first) {
  if (auto p = row.find(c); p != std::string_view::npos) return uint8_t(first + p);
  if (auto p = shifted.find(c); p != std::string_view::npos) return uint8_t(first + p);
  return std::nullopt;
}

// Tries the rows one by one, since the codes between them (0x1C, for instance, is Enter) belong to
// other keys. The result is 0 for a character that none of these keys types, such as 127, and
// callers pass that 0 on as the scan code.
uint8_t scan_for_printable(char c) {
  if (auto s = scan_in_row(c, ROW_NUMBERS, SHIFTED_NUMBERS, 0x02)) return *s;
  if (auto s = scan_in_row(c, ROW_TOP, SHIFTED_TOP, 0x10)) return *s;
  if (auto s = scan_in_row(c, ROW_HOME, SHIFTED_HOME, 0x1E)) return *s;
  if (auto s = scan_in_row(c, ROW_BOTTOM, SHIFTED_BOTTOM, 0x2B)) return *s;
  if (c == ' ') return scan::SPACE;
  return 0;
}

// One table serves both directions: key_for_name searches it by name, name_for_key by keystroke,
// and both do so before they try their computed ranges.
struct NamedKey {
  std::string_view name;
  KeyStroke key;
};

// In the spelling that scripts are written in; looked up without regard to
// case. Where two names give one keystroke, the first is the one written.
constexpr std::array<NamedKey, 34> NAMED_KEYS{{
    {"Enter", {13, scan::ENTER}},
    {"Esc", {27, scan::ESC}},
    {"Space", {32, scan::SPACE}},
    {"Tab", {9, scan::TAB}},
    {"Backspace", {8, scan::BACKSPACE}},
    {"Up", {0, scan::UP}},
    {"Down", {0, scan::DOWN}},
    {"Left", {0, scan::LEFT}},
    {"Right", {0, scan::RIGHT}},
    {"Home", {0, scan::HOME}},
    {"End", {0, scan::END}},
    {"PgUp", {0, scan::PGUP}},
    {"PgDn", {0, scan::PGDN}},
    {"Ins", {0, scan::INS}},
    {"Del", {0, scan::DEL}},
    {"Ctrl+Left", {0, scan::CTRL_LEFT}},
    {"Ctrl+Right", {0, scan::CTRL_RIGHT}},
    {"Ctrl+Home", {0, scan::CTRL_HOME}},
    {"Ctrl+End", {0, scan::CTRL_END}},
    {"Ctrl+\\", {28, 0x2B}},
    {"Ctrl+]", {29, 0x1B}},
    {"Ctrl+^", {30, 0x07}},
    {"Ctrl+_", {31, 0x0C}},
    // Keys of the enhanced keyboard's BIOS that the names above leave out.
    {"Ctrl+PgUp", {0, scan::CTRL_PGUP}},
    {"Ctrl+PgDn", {0, scan::CTRL_PGDN}},
    {"Centre", {0, scan::KEYPAD_CENTRE}},
    {"Shift+Tab", {0, scan::TAB}},
    {"Ctrl+Enter", {10, scan::ENTER}},
    {"Ctrl+Backspace", {127, scan::BACKSPACE}},
    {"Ctrl+2", {0, 0x03}},
    {"Ctrl+[", {27, 0x1A}},
    {"Pad*", {'*', scan::KEYPAD_STAR}},
    {"Pad-", {'-', scan::KEYPAD_MINUS}},
    {"Pad+", {'+', scan::KEYPAD_PLUS}},
}};
}  // namespace

KeyStroke key_for_character(uint8_t character) {
  // These codes come first because 8, 9 and 13 also lie in the range 1 to 26 below, where they
  // would get the scan codes of h, i and m instead of those of Backspace, Tab and Enter.
  switch (character) {
    case 13: return {13, scan::ENTER};
    case 27: return {27, scan::ESC};
    case 8: return {8, scan::BACKSPACE};
    case 9: return {9, scan::TAB};
    case 28: return {28, 0x2B};
    case 29: return {29, 0x1B};
    case 30: return {30, 0x07};
    case 31: return {31, 0x0C};
    default: break;
  }
  if (character >= 1 && character <= 26) {
    // Code 1 stands for a and 26 for z: 3 becomes 'c', whose scan code is 0x2B + 3 = 0x2E.
    return {character, scan_for_printable(char('a' + character - 1))};
  }
  if (character < 128) return {character, scan_for_printable(char(character))};
  return {character, 0};  // typed on the numeric pad with Alt, as the PC gives it
}

// Meant for letters only. A digit would come out with its plain scan code, '1' as 0x02, where Alt
// needs 0x78; key_for_alt_character sorts the two kinds apart before it calls this.
KeyStroke key_for_alt_letter(char letter) {
  const char c = ascii_lower(letter);
  return {0, scan_for_printable(c)};
}

std::optional<KeyStroke> key_for_alt_character(char c) {
  const char lower_c = ascii_lower(c);
  if (lower_c >= 'a' && lower_c <= 'z') return key_for_alt_letter(lower_c);
  constexpr std::string_view TOP_ROW = "1234567890-=";
  if (auto p = TOP_ROW.find(c); p != std::string_view::npos) {
    // The twelve codes from ALT_1 on follow the order of TOP_ROW: '1' gives 0x78, '0' at position
    // 9 gives 0x81, and '=' at position 11 gives 0x83.
    return KeyStroke{0, uint8_t(scan::ALT_1 + p)};
  }
  return std::nullopt;
}

std::optional<KeyStroke> key_for_ctrl_character(char c) {
  // The cast keeps a negative char away from tolower, whose behaviour is undefined for negative
  // values other than EOF.
  const char lower_c = char(std::tolower(static_cast<unsigned char>(c)));
  if (lower_c >= 'a' && lower_c <= 'z') return key_for_character(uint8_t(lower_c - 'a' + 1));
  switch (c) {
    case '[': return KeyStroke{27, 0x1A};  // the same code as Esc, from another key
    case '\\': return key_for_character(28);
    case ']': return key_for_character(29);
    case '6': return key_for_character(30);
    case '-': return key_for_character(31);
    case '2': return KeyStroke{0, 0x03};
    default: return std::nullopt;
  }
}

std::optional<KeyStroke> key_for_keypad(char c, KeyModifiers modifiers, bool num_lock) {
  if (modifiers.alt) return std::nullopt;
  // The pad's grey keys type their characters with or without Shift.
  constexpr std::pair<char, PcKey> GREY[] = {{'*', PcKey::KeypadStar},
                                             {'-', PcKey::KeypadMinus},
                                             {'+', PcKey::KeypadPlus},
                                             {'/', PcKey::KeypadSlash}};
  for (const auto& [grey, key] : GREY) {
    if (grey == c) return key_for_pc_key(key, modifiers);
  }
  // The digit keys are the cursor keys with NumLock off; with it on they
  // type their digits with the same scan codes.
  struct PadKey {
    char digit;
    PcKey cursor;
  };
  constexpr PadKey PAD[] = {
      {'7', PcKey::Home},   {'8', PcKey::Up},    {'9', PcKey::PgUp}, {'4', PcKey::Left},
      {'5', PcKey::Centre}, {'6', PcKey::Right}, {'1', PcKey::End},  {'2', PcKey::Down},
      {'3', PcKey::PgDn},   {'0', PcKey::Ins},   {'.', PcKey::Del},
  };
  for (const PadKey& k : PAD) {
    if (k.digit != c) continue;
    // Ctrl is tested before NumLock and Shift, and is passed on alone. A key without a Ctrl code
    // gives nothing here: '7' becomes Ctrl+Home, but '8' has no keystroke.
    if (modifiers.ctrl) return key_for_pc_key(k.cursor, {.ctrl = true});
    // Asked without modifiers, key_for_pc_key has a keystroke for each key in PAD, so the result
    // can be dereferenced below. A key added to PAD needs its row in CURSOR_KEYS too.
    const std::optional<KeyStroke> cursor = key_for_pc_key(k.cursor);
    // True when exactly one of NumLock and Shift is on. '7' with NumLock alone gives '7' with scan
    // code 0x47; with both or neither it gives character 0 with the same scan code, which is Home.
    if (num_lock != modifiers.shift) return KeyStroke{uint8_t(c), cursor->scan};
    return cursor;
  }
  return std::nullopt;
}

std::optional<KeyStroke> key_for_pc_key(PcKey key, KeyModifiers modifiers) {
  const auto index = static_cast<uint8_t>(key);
  // Relies on F1 to F10 being the first ten enumerators, in order, so that the enumerator's value
  // is the offset into each block of ten codes. Ctrl+F3 gives 0x5E + 2 = 0x60. The chain of
  // conditions sets the rank of the modifiers: Alt, then Ctrl, then Shift.
  if (key <= PcKey::F10) {
    const uint8_t first = modifiers.alt     ? scan::ALT_F1
                          : modifiers.ctrl  ? scan::CTRL_F1
                          : modifiers.shift ? scan::SHIFT_F1
                                            : scan::F1;
    return KeyStroke{0, uint8_t(first + index)};
  }
  struct CursorKey {
    PcKey key;
    uint8_t plain;
    uint8_t with_ctrl;  // 0: no keystroke
  };
  constexpr std::array<CursorKey, 11> CURSOR_KEYS{{
      {PcKey::Home, scan::HOME, scan::CTRL_HOME},
      {PcKey::Up, scan::UP, 0},
      {PcKey::PgUp, scan::PGUP, scan::CTRL_PGUP},
      {PcKey::Left, scan::LEFT, scan::CTRL_LEFT},
      {PcKey::Centre, scan::KEYPAD_CENTRE, 0},
      {PcKey::Right, scan::RIGHT, scan::CTRL_RIGHT},
      {PcKey::End, scan::END, scan::CTRL_END},
      {PcKey::Down, scan::DOWN, 0},
      {PcKey::PgDn, scan::PGDN, scan::CTRL_PGDN},
      {PcKey::Ins, scan::INS, 0},
      {PcKey::Del, scan::DEL, 0},
  }};
  for (const auto& c : CURSOR_KEYS) {
    if (c.key != key) continue;
    // Alt with the keypad enters a character code by its digits.
    if (modifiers.alt) return std::nullopt;
    if (modifiers.ctrl) {
      if (c.with_ctrl == 0) return std::nullopt;
      return KeyStroke{0, c.with_ctrl};
    }
    // Shift is not looked at for these keys: Shift+Home gives the same keystroke as Home.
    return KeyStroke{0, c.plain};
  }
  // Function keys and cursor keys have returned by now, so this drops Alt with Enter, Esc, Tab,
  // Backspace and the pad's operators.
  if (modifiers.alt) return std::nullopt;
  switch (key) {
    case PcKey::Enter: return KeyStroke{uint8_t(modifiers.ctrl ? 10 : 13), scan::ENTER};
    case PcKey::Esc: return KeyStroke{27, scan::ESC};
    case PcKey::Tab:
      if (modifiers.ctrl) return std::nullopt;
      // Shift+Tab has no character, so the program can tell it from Tab only by the 0 in front of
      // the same scan code.
      return KeyStroke{uint8_t(modifiers.shift ? 0 : 9), scan::TAB};
    case PcKey::Backspace: return KeyStroke{uint8_t(modifiers.ctrl ? 127 : 8), scan::BACKSPACE};
    // With Ctrl the keypad's operators give nothing to this service. The
    // slash is the enhanced keyboard's, which the service hands on as the
    // main block's.
    case PcKey::KeypadStar:
      // The keystroke is wrapped in an optional because the two arms of the conditional need a
      // common type, which nullopt and a bare KeyStroke lack.
      return modifiers.ctrl ? std::nullopt : std::optional(KeyStroke{'*', scan::KEYPAD_STAR});
    case PcKey::KeypadMinus:
      return modifiers.ctrl ? std::nullopt : std::optional(KeyStroke{'-', scan::KEYPAD_MINUS});
    case PcKey::KeypadPlus:
      return modifiers.ctrl ? std::nullopt : std::optional(KeyStroke{'+', scan::KEYPAD_PLUS});
    case PcKey::KeypadSlash:
      return modifiers.ctrl ? std::nullopt : std::optional(KeyStroke{'/', 0x35});
    default: return std::nullopt;
  }
}

namespace {

// "F1" to "F10" exactly, in lower case: no leading zeros, nothing after the
// number. 0 for anything else.
int function_key_number(std::string_view n) {
  // The input must already be in lower case. The length check comes first so that n[0] and n[1]
  // exist; "f01" fails on its zero, and "f11" on the last line.
  if (n.size() < 2 || n.size() > 3 || n[0] != 'f' || n[1] < '1' || n[1] > '9') return 0;
  if (n.size() == 2) return n[1] - '0';
  return n[1] == '1' && n[2] == '0' ? 10 : 0;
}

constexpr std::string_view ALT_TOP_ROW = "1234567890-=";
constexpr std::string_view PAD_CHARACTERS = "0123456789.";

}  // namespace

std::optional<KeyStroke> key_for_name(std::string_view name) {
  const std::string n = ascii_lower(name);
  for (const auto& k : NAMED_KEYS) {
    if (equal_ignoring_ascii_case(k.name, n)) return k.key;
  }
  if (const int number = function_key_number(n); number != 0) {
    return KeyStroke{0, uint8_t(scan::F1 + number - 1)};
  }
  // F1 to F10 with a modifier, as the BIOS gives them.
  for (const auto& [prefix, first] : {std::pair{std::string_view("shift+"), scan::SHIFT_F1},
                                      std::pair{std::string_view("ctrl+"), scan::CTRL_F1},
                                      std::pair{std::string_view("alt+"), scan::ALT_F1}}) {
    if (!n.starts_with(prefix)) continue;
    // A prefix without a function key after it is not yet a failure: "alt+f" gets 0 here and is
    // read as Alt with a letter further down.
    if (const int number = function_key_number(std::string_view(n).substr(prefix.size()))) {
      return KeyStroke{0, uint8_t(first + number - 1)};
    }
  }
  if (n.size() == 5 && n.starts_with("alt+") && n[4] >= 'a' && n[4] <= 'z') {
    return key_for_alt_letter(n[4]);
  }
  if (n.size() == 5 && n.starts_with("alt+") && ALT_TOP_ROW.find(n[4]) != std::string_view::npos) {
    return key_for_alt_character(n[4]);
  }
  if (n.size() == 6 && n.starts_with("ctrl+") && n[5] >= 'a' && n[5] <= 'z') {
    return key_for_character(uint8_t(n[5] - 'a' + 1));
  }
  // The keypad's digits and point with NumLock on: their characters, from
  // keys of their own.
  if (n.size() == 4 && n.starts_with("pad") &&
      PAD_CHARACTERS.find(n[3]) != std::string_view::npos) {
    // The pad's operators never get this far, as "Pad*", "Pad-" and "Pad+" are found in
    // NAMED_KEYS.
    return key_for_keypad(n[3], {}, true);
  }
  return std::nullopt;
}

std::optional<std::string> name_for_key(KeyStroke key) {
  // The table has to be searched first: character 13 with Enter's scan code would also pass the
  // Ctrl+letter test below and be named "Ctrl+M".
  for (const auto& k : NAMED_KEYS) {
    if (k.key == key) return std::string(k.name);
  }
  if (key.character == 0) {
    for (const auto& [prefix, first] :
         {std::pair{"", scan::F1}, std::pair{"Shift+", scan::SHIFT_F1},
          std::pair{"Ctrl+", scan::CTRL_F1}, std::pair{"Alt+", scan::ALT_F1}}) {
      // The Shift, Ctrl and Alt blocks lie end to end (0x54, 0x5E, 0x68), ten codes each, so a
      // scan code fits one at most: 0x5D is Shift+F10 and 0x5E is Ctrl+F1.
      if (key.scan >= first && key.scan < first + 10) {
        return std::string(prefix) + "F" + std::to_string(key.scan - first + 1);
      }
    }
    for (char c = 'a'; c <= 'z'; ++c) {
      if (key_for_alt_letter(c) == key) return std::string("Alt+") + ascii_upper(c);
    }
    for (const char c : ALT_TOP_ROW) {
      if (key_for_alt_character(c) == key) return std::string("Alt+") + c;
    }
    return std::nullopt;
  }
  // Character 0 has returned above, so the letter is within A to Z. The comparison checks the scan
  // code as well: character 10 is Ctrl+J with the J key's 0x24, while with Enter's code it was
  // already named "Ctrl+Enter".
  if (key.character <= 26 && key_for_character(key.character) == key) {
    return std::string("Ctrl+") + char('A' + key.character - 1);
  }
  for (const char c : PAD_CHARACTERS) {
    // The scan code tells the pad's digits from the top row's: '7' with 0x47 is "Pad7", while '7'
    // with 0x08 matches nothing and ends without a name.
    if (key_for_keypad(c, {}, true) == key) return std::string("Pad") + c;
  }
  return std::nullopt;
}

}  // namespace movilex
