#pragma once
// The window's keyboard as the PC's: SDL's key and text events become the
// (character, scan code) pairs that the PC's keyboard BIOS would have put in
// its buffer, through the platform's key table.
//
// Characters come from SDL's text input, so that the user's keyboard layout,
// dead keys and input methods decide what is typed; they arrive in code page
// 437 where it has them. The keys that type no text (function and cursor
// keys, Enter, Esc, Tab, Backspace), the numeric pad (NumLock as on the PC,
// Alt with its digits entering a character code) and the Ctrl and Alt
// combinations come from the key events. A key handled that way may still
// send its text after it; that text is dropped.
//
// Left Alt is the PC's Alt. Right Alt is AltGr on many layouts: a key held
// with it is Alt+key only when the text it sends is the key's own character
// (or none comes), and types the text otherwise.

#include <SDL.h>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace movilex {

// Keys that the window keeps for itself: none of them is a key of the
// program's (F11 and F12 did not exist for the PC's BIOS, and Alt+Enter gave
// no keystroke).
enum class WindowAction {
  NONE,
  TOGGLE_FULL_SCREEN,  // F11, Alt+Enter
  SCREENSHOT,          // F12
  PASTE,               // Ctrl+Shift+V
};

class WindowKeys {
 public:
  // A key went down, or repeats while held. Keystrokes go to *out.
  WindowAction key_down(const SDL_Keysym& key, bool repeat, std::vector<KeyStroke>* out);
  void key_up(const SDL_Keysym& key, std::vector<KeyStroke>* out);
  void text(std::string_view utf8, std::vector<KeyStroke>* out);
  // The events that came together are through: settles a key that waited
  // to see its text.
  void settle(std::vector<KeyStroke>* out);
  // The window lost the keyboard: what was held is forgotten.
  void reset();

 private:
  void flush_right_alt(std::vector<KeyStroke>* out);

  bool drop_next_text_ = false;
  // Right Alt with a key, until its text shows what it was.
  bool right_alt_waiting_ = false;
  std::optional<KeyStroke> right_alt_key_;
  char right_alt_character_ = 0;
  // Alt with the pad's digits: the code so far, or -1 when none was typed.
  int alt_code_ = -1;
};

// Text as the PC's keyboard would type it: each character that code page
// 437 has (control characters aside) as that character, a line end (CR, LF
// or CR LF) as Enter and a tab as Tab; the rest is left out.
std::vector<KeyStroke> keys_for_text(std::string_view utf8);

}  // namespace movilex
