#include "frontends/window/window_keys.h"

#include "platform/codepage437.h"

namespace movilex {

namespace {

struct NamedScancode {
  SDL_Scancode scancode;
  PcKey key;
};

// The keys that type nothing, by where they are on the keyboard: layouts
// move letters, not these.
constexpr NamedScancode PC_KEYS[] = {
    {SDL_SCANCODE_F1, PcKey::F1},
    {SDL_SCANCODE_F2, PcKey::F2},
    {SDL_SCANCODE_F3, PcKey::F3},
    {SDL_SCANCODE_F4, PcKey::F4},
    {SDL_SCANCODE_F5, PcKey::F5},
    {SDL_SCANCODE_F6, PcKey::F6},
    {SDL_SCANCODE_F7, PcKey::F7},
    {SDL_SCANCODE_F8, PcKey::F8},
    {SDL_SCANCODE_F9, PcKey::F9},
    {SDL_SCANCODE_F10, PcKey::F10},
    {SDL_SCANCODE_HOME, PcKey::Home},
    {SDL_SCANCODE_UP, PcKey::Up},
    {SDL_SCANCODE_PAGEUP, PcKey::PgUp},
    {SDL_SCANCODE_LEFT, PcKey::Left},
    {SDL_SCANCODE_RIGHT, PcKey::Right},
    {SDL_SCANCODE_END, PcKey::End},
    {SDL_SCANCODE_DOWN, PcKey::Down},
    {SDL_SCANCODE_PAGEDOWN, PcKey::PgDn},
    {SDL_SCANCODE_INSERT, PcKey::Ins},
    {SDL_SCANCODE_DELETE, PcKey::Del},
    {SDL_SCANCODE_RETURN, PcKey::Enter},
    {SDL_SCANCODE_KP_ENTER, PcKey::Enter},
    {SDL_SCANCODE_ESCAPE, PcKey::Esc},
    {SDL_SCANCODE_TAB, PcKey::Tab},
    {SDL_SCANCODE_BACKSPACE, PcKey::Backspace},
};

struct PadScancode {
  SDL_Scancode scancode;
  char c;  // what it types with NumLock on
};

constexpr PadScancode PAD_KEYS[] = {
    {SDL_SCANCODE_KP_0, '0'},     {SDL_SCANCODE_KP_1, '1'},        {SDL_SCANCODE_KP_2, '2'},
    {SDL_SCANCODE_KP_3, '3'},     {SDL_SCANCODE_KP_4, '4'},        {SDL_SCANCODE_KP_5, '5'},
    {SDL_SCANCODE_KP_6, '6'},     {SDL_SCANCODE_KP_7, '7'},        {SDL_SCANCODE_KP_8, '8'},
    {SDL_SCANCODE_KP_9, '9'},     {SDL_SCANCODE_KP_PERIOD, '.'},   {SDL_SCANCODE_KP_PLUS, '+'},
    {SDL_SCANCODE_KP_MINUS, '-'}, {SDL_SCANCODE_KP_MULTIPLY, '*'}, {SDL_SCANCODE_KP_DIVIDE, '/'},
};

KeyModifiers modifiers_of(const SDL_Keysym& key) {
  return {.shift = (key.mod & KMOD_SHIFT) != 0,
          .ctrl = (key.mod & KMOD_CTRL) != 0,
          .alt = (key.mod & KMOD_ALT) != 0};
}

// The key's unshifted character in the user's layout, when it is plain ASCII.
char character_of(const SDL_Keysym& key) {
  return key.sym >= 32 && key.sym < 127 ? char(key.sym) : 0;
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// One code point from the front of `s`; U+FFFD for a malformed sequence,
// of which one byte is taken.
char32_t next_code_point(std::string_view& s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  int length = 1;
  char32_t cp = lead;
  if (lead >= 0xF0 && lead < 0xF8) {
    length = 4;
    cp = lead & 0x07;
  } else if (lead >= 0xE0) {
    length = lead < 0xF0 ? 3 : 0;
    cp = lead & 0x0F;
  } else if (lead >= 0xC2) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0x80) {
    length = 0;
  }
  if (length == 0 || std::size_t(length) > s.size()) {
    s.remove_prefix(1);
    return 0xFFFD;
  }
  for (int i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      s.remove_prefix(1);
      return 0xFFFD;
    }
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  s.remove_prefix(std::size_t(length));
  return cp;
}

}  // namespace

std::vector<KeyStroke> keys_for_text(std::string_view utf8) {
  std::vector<KeyStroke> keys;
  while (!utf8.empty()) {
    const char32_t cp = next_code_point(utf8);
    if (cp == '\r' || cp == '\n') {
      if (cp == '\r' && !utf8.empty() && utf8.front() == '\n') utf8.remove_prefix(1);
      keys.push_back(*key_for_pc_key(PcKey::Enter));
      continue;
    }
    if (cp == '\t') {
      keys.push_back(*key_for_pc_key(PcKey::Tab));
      continue;
    }
    // Code page 437 draws symbols for the control codes, but typed they
    // would act as controls: a pasted heart must not be Ctrl+C.
    const std::optional<uint8_t> c = unicode_to_cp437(cp);
    if (!c || *c < 32 || *c == 127) continue;
    keys.push_back(key_for_character(*c));
  }
  return keys;
}

WindowAction WindowKeys::key_down(const SDL_Keysym& key, bool repeat, std::vector<KeyStroke>* out) {
  flush_right_alt(out);
  drop_next_text_ = false;
  const KeyModifiers modifiers = modifiers_of(key);
  auto push = [&](std::optional<KeyStroke> k) {
    if (k) out->push_back(*k);
  };

  if (key.scancode == SDL_SCANCODE_F11 ||
      (modifiers.alt &&
       (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER))) {
    return repeat ? WindowAction::NONE : WindowAction::TOGGLE_FULL_SCREEN;
  }
  if (key.scancode == SDL_SCANCODE_F12) {
    return repeat ? WindowAction::NONE : WindowAction::SCREENSHOT;
  }
  for (const NamedScancode& k : PC_KEYS) {
    if (k.scancode == key.scancode) {
      push(key_for_pc_key(k.key, modifiers));
      return WindowAction::NONE;
    }
  }
  for (const PadScancode& k : PAD_KEYS) {
    if (k.scancode != key.scancode) continue;
    drop_next_text_ = true;
    if (modifiers.alt) {
      // Alt held down with the pad's digits types the character of that
      // code when Alt is let go, as the BIOS adds the digits up.
      if (k.c >= '0' && k.c <= '9') {
        alt_code_ = ((alt_code_ < 0 ? 0 : alt_code_) * 10 + (k.c - '0')) % 256;
      } else {
        alt_code_ = -1;
      }
      return WindowAction::NONE;
    }
    push(key_for_keypad(k.c, modifiers, (key.mod & KMOD_NUM) != 0));
    return WindowAction::NONE;
  }
  if (key.scancode == SDL_SCANCODE_PAUSE && modifiers.ctrl) {
    push(key_for_ctrl_character('c'));  // Ctrl+Break
    return WindowAction::NONE;
  }

  const char c = character_of(key);
  if (c == 0) return WindowAction::NONE;
  if (key.mod & KMOD_LALT) {
    drop_next_text_ = true;
    push(key_for_alt_character(c));
  } else if (key.mod & KMOD_RALT) {
    right_alt_waiting_ = true;
    right_alt_key_ = key_for_alt_character(c);
    right_alt_character_ = c;
  } else if (modifiers.ctrl) {
    drop_next_text_ = true;
    if (modifiers.shift && lower(c) == 'v')
      return repeat ? WindowAction::NONE : WindowAction::PASTE;
    push(c == ' ' ? std::optional<KeyStroke>(key_for_character(' ')) : key_for_ctrl_character(c));
  }
  // Otherwise the key's text types it.
  return WindowAction::NONE;
}

void WindowKeys::key_up(const SDL_Keysym& key, std::vector<KeyStroke>* out) {
  flush_right_alt(out);
  drop_next_text_ = false;
  if (key.scancode != SDL_SCANCODE_LALT && key.scancode != SDL_SCANCODE_RALT) return;
  // The code typed with Alt on the pad; 0 types nothing, as on the PC.
  if (alt_code_ > 0) out->push_back(KeyStroke{uint8_t(alt_code_), 0});
  alt_code_ = -1;
}

void WindowKeys::text(std::string_view utf8, std::vector<KeyStroke>* out) {
  if (drop_next_text_) {
    drop_next_text_ = false;
    return;
  }
  if (right_alt_waiting_) {
    right_alt_waiting_ = false;
    if (utf8.size() == 1 && lower(utf8[0]) == lower(right_alt_character_)) {
      if (right_alt_key_) out->push_back(*right_alt_key_);
      return;
    }
    // AltGr made another character: that is what was typed.
  }
  const std::vector<KeyStroke> keys = keys_for_text(utf8);
  out->insert(out->end(), keys.begin(), keys.end());
}

void WindowKeys::settle(std::vector<KeyStroke>* out) {
  flush_right_alt(out);
  drop_next_text_ = false;
}

void WindowKeys::reset() {
  drop_next_text_ = false;
  right_alt_waiting_ = false;
  alt_code_ = -1;
}

void WindowKeys::flush_right_alt(std::vector<KeyStroke>* out) {
  if (!right_alt_waiting_) return;
  right_alt_waiting_ = false;
  if (right_alt_key_) out->push_back(*right_alt_key_);
}

}  // namespace movilex
