#pragma once
// Terminal input to PC keystrokes. ncurses hands over characters (already
// decoded from UTF-8) and key codes (KEY_UP, KEY_F(1), codes it made up for
// extended terminfo keys and for sequences we taught it); the decoder turns
// a burst of them, everything that arrived together, into the (character,
// scan code) pairs the PC keyboard gives.

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/keyboard.h"

namespace movilex {

// One unit of input as ncurses' get_wch delivers it.
struct TerminalInput {
  bool is_key_code = false;
  uint32_t value = 0;  // a Unicode code point, or a key code
};

class KeyDecoder {
 public:
  // Knows the ncurses standard key codes from the start.
  KeyDecoder();

  // A key code found at start-up: an extended terminfo key or a sequence
  // taught to ncurses with define_key. An existing mapping is kept.
  void add_key_code(int code, KeyStroke key);
  bool knows_key_code(int code) const { return codes_.contains(code); }

  // The keystrokes of one burst of input. Escape directly followed by a
  // letter is Alt+letter (that is how terminals send Alt); an escape
  // sequence that no key table knew is dropped whole rather than typed as
  // Esc, '[' and digits; characters without a code page 437 equivalent and
  // unknown key codes are dropped.
  std::vector<KeyStroke> decode(std::span<const TerminalInput> burst) const;

 private:
  std::unordered_map<int, KeyStroke> codes_;
};

// The keystroke of one typed character (not a key code): code page 437 for
// what has an equivalent, Delete and Backspace both as Backspace.
bool key_for_typed_character(char32_t c, KeyStroke* key);

// Keys whose codes differ between terminfo entries: looked up at start-up by
// the extended capability name and, where the entry has none, taught to
// ncurses by their xterm sequence.
struct ModifiedKey {
  const char* capability;  // extended terminfo name, e.g. "kLFT5"
  const char* sequence;    // what xterm sends
  KeyStroke key;
};
std::span<const ModifiedKey> modified_keys();

// Sequences that terminals send whatever their terminfo entry says (the
// cursor keys in both keypad modes, the VT220 editing keys, the function
// keys in their several spellings). Those ncurses does not know yet are
// taught to it, so a terminal that disagrees with its entry still works.
struct KnownSequence {
  const char* sequence;
  KeyStroke key;
};
std::span<const KnownSequence> common_key_sequences();

}  // namespace movilex
