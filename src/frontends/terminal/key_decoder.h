#pragma once
// Terminal input to PC keystrokes. The terminal sends characters and, for
// keys without one, escape sequences; the decoder reads the sequences by
// their standard meanings (VT100 and VT220, xterm with its modifier forms,
// the application keypad, rxvt's and the Linux console's spellings), so a
// terminal whose terminfo entry disagrees with what it sends still works.
// A sequence found only in the terminal's terminfo entry is used after
// those. Each key goes to the PC's keyboard table (platform/keyboard.h) as
// the key and its Shift, Ctrl and Alt, and arrives as the PC would give it,
// or not at all where the PC gives nothing for it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace movilex {

class KeyDecoder {
 public:
  // A sequence the terminal's entry gives for a key.
  void add_terminfo_key(std::u32string_view sequence, PcKey key, KeyModifiers modifiers = {});

  // The keystrokes of the characters that arrived together. Escape followed
  // by a key of the main block is Alt with that key (that is how terminals
  // send Alt); an escape sequence that nothing knows is dropped whole rather
  // than typed as Esc, '[' and digits; characters without a code page 437
  // equivalent are dropped.
  std::vector<KeyStroke> decode(std::u32string_view input) const;

  // The input ends within what may be an escape sequence whose rest is still
  // on its way: worth waiting a moment for it.
  static bool unfinished(std::u32string_view input);

 private:
  struct TerminfoKey {
    std::u32string sequence;
    PcKey key;
    KeyModifiers modifiers;
  };
  std::vector<TerminfoKey> terminfo_;
};

// The keystroke of one typed character: code page 437 for what has an
// equivalent, Delete and Backspace both as Backspace.
bool key_for_typed_character(char32_t c, KeyStroke* key);

// The terminfo capabilities of the keys, looked up at start-up.
struct TerminfoKeyName {
  const char* capability;  // e.g. "kf1", "kLFT5"
  PcKey key;
  KeyModifiers modifiers;
};
std::vector<TerminfoKeyName> terminfo_key_names();

}  // namespace movilex
