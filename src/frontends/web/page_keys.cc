#include "frontends/web/page_keys.h"

#include "platform/codepage437.h"

namespace movilex {

namespace {

struct NamedCode {
  std::string_view code;
  PcKey key;
};

constexpr NamedCode PC_KEYS[] = {
    {"F1", PcKey::F1},
    {"F2", PcKey::F2},
    {"F3", PcKey::F3},
    {"F4", PcKey::F4},
    {"F5", PcKey::F5},
    {"F6", PcKey::F6},
    {"F7", PcKey::F7},
    {"F8", PcKey::F8},
    {"F9", PcKey::F9},
    {"F10", PcKey::F10},
    {"Home", PcKey::Home},
    {"ArrowUp", PcKey::Up},
    {"PageUp", PcKey::PgUp},
    {"ArrowLeft", PcKey::Left},
    {"ArrowRight", PcKey::Right},
    {"End", PcKey::End},
    {"ArrowDown", PcKey::Down},
    {"PageDown", PcKey::PgDn},
    {"Insert", PcKey::Ins},
    {"Delete", PcKey::Del},
    {"Enter", PcKey::Enter},
    {"NumpadEnter", PcKey::Enter},
    {"Escape", PcKey::Esc},
    {"Tab", PcKey::Tab},
    {"Backspace", PcKey::Backspace},
};

struct PadCode {
  std::string_view code;
  char c;  // what it types with NumLock on
};

constexpr PadCode PAD_KEYS[] = {
    {"Numpad0", '0'},        {"Numpad1", '1'},        {"Numpad2", '2'},       {"Numpad3", '3'},
    {"Numpad4", '4'},        {"Numpad5", '5'},        {"Numpad6", '6'},       {"Numpad7", '7'},
    {"Numpad8", '8'},        {"Numpad9", '9'},        {"NumpadDecimal", '.'}, {"NumpadAdd", '+'},
    {"NumpadSubtract", '-'}, {"NumpadMultiply", '*'}, {"NumpadDivide", '/'},
};

// The unshifted character of a key of the main block on a US keyboard, by
// its place, for the Ctrl and Alt combinations, which the PC names by place.
char main_block_character(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return char(code[3] - 'A' + 'a');
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return code[5];
  static constexpr struct {
    std::string_view code;
    char c;
  } OTHERS[] = {{"Minus", '-'},        {"Equal", '='},      {"BracketLeft", '['},
                {"BracketRight", ']'}, {"Backslash", '\\'}, {"Space", ' '}};
  for (const auto& k : OTHERS) {
    if (k.code == code) return k.c;
  }
  return 0;
}

std::optional<KeyStroke> typed(char32_t character) {
  // Code page 437 draws symbols for the control codes, but typed they would
  // act as controls.
  const std::optional<uint8_t> c = unicode_to_cp437(character);
  if (!c || *c < 32 || *c == 127) return std::nullopt;
  return key_for_character(*c);
}

}  // namespace

PageKeyResult PageKeys::key_down(const PageKey& event) {
  PageKeyResult result;
  const KeyModifiers modifiers = event.modifiers;
  if (event.code == "F12") {
    result.screenshot = true;
    return result;
  }
  for (const NamedCode& k : PC_KEYS) {
    if (k.code == event.code) {
      result.key = key_for_pc_key(k.key, modifiers);
      return result;
    }
  }
  for (const PadCode& k : PAD_KEYS) {
    if (k.code != event.code) continue;
    if (modifiers.alt) {
      if (k.c >= '0' && k.c <= '9') {
        alt_code_ = ((alt_code_ < 0 ? 0 : alt_code_) * 10 + (k.c - '0')) % 256;
      } else {
        alt_code_ = -1;
      }
      return result;
    }
    result.key = key_for_keypad(k.c, modifiers, event.num_lock);
    return result;
  }
  if (event.code == "Pause" && modifiers.ctrl) {
    result.key = key_for_ctrl_character('c');  // Ctrl+Break
    return result;
  }
  const char c = main_block_character(event.code);
  // Ctrl and Alt together are AltGr where they type a character other than
  // the key's own.
  const char32_t own = c >= 'a' && c <= 'z' ? char32_t(c - 'a' + 'A') : char32_t(c);
  const bool alt_graph =
      event.alt_graph || (modifiers.ctrl && modifiers.alt && c != 0 && event.character != 0 &&
                          event.character != char32_t(c) && event.character != own);
  if (alt_graph) {
    result.key = typed(event.character);
    return result;
  }
  if (modifiers.alt) {
    if (c != 0) result.key = key_for_alt_character(c);
    return result;
  }
  if (modifiers.ctrl) {
    if (c == ' ') {
      result.key = key_for_character(' ');
    } else if (c != 0) {
      result.key = key_for_ctrl_character(c);
    }
    return result;
  }
  result.key = typed(event.character);
  return result;
}

std::optional<KeyStroke> PageKeys::key_up(std::string_view code) {
  if (code != "AltLeft" && code != "AltRight") return std::nullopt;
  // The code typed with Alt on the pad; 0 types nothing, as on the PC.
  const int entered = alt_code_;
  alt_code_ = -1;
  if (entered > 0) return KeyStroke{uint8_t(entered), 0};
  return std::nullopt;
}

}  // namespace movilex
