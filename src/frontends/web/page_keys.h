#pragma once
// The page's keyboard as the PC's: a browser's key events (the key's place
// on the keyboard, the character it types in the user's layout, the
// modifiers) become the (character, scan code) pairs that the PC's keyboard
// BIOS would have put in its buffer, through the platform's key table.
//
// Keys that type nothing (function and cursor keys, Enter, Esc, Tab,
// Backspace), the numeric pad and the Ctrl and Alt combinations go by the
// key's place; everything else types its character, in code page 437 where
// it has one. AltGr (which browsers report as Ctrl and Alt on some systems)
// types its character.
//
// Of the browser's events only key presses matter, and Alt being let go.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/keyboard.h"

namespace movilex {

struct PageKey {
  std::string_view code;   // the browser's name of the key's place: "KeyA", "F1", "Numpad5"
  char32_t character = 0;  // what it types, when that is one character
  KeyModifiers modifiers;
  bool alt_graph = false;
  bool num_lock = false;
};

// What a key event is to the page: a keystroke for the program, the F12
// picture, or nothing (a modifier alone, a combination the PC does not
// hand on).
struct PageKeyResult {
  std::optional<KeyStroke> key;
  bool screenshot = false;
};

// The keyboard of one page: a key event at a time, as they come. Alt held
// while the pad's digits are typed enters the character of that code when
// Alt is let go, as the BIOS adds the digits up.
class PageKeys {
 public:
  PageKeyResult key_down(const PageKey& event);
  // A key let go: Alt's gives the character entered on the pad, if any.
  std::optional<KeyStroke> key_up(std::string_view code);

 private:
  int alt_code_ = -1;  // the code so far, or -1 when no digit was typed
};

}  // namespace movilex
