#pragma once
// The terminal's input as what a person typed, in order: the keys that came
// together decoded as keystrokes (see key_decoder.h), and F12, which is not
// a key of the PC's and asks for a picture of the screen, split out where
// it stands among them. Ctrl+Z suspends the program, as it does any program
// at a terminal, and never reaches it.

#include <string>
#include <string_view>
#include <vector>

#include "frontends/session/typed_queue.h"
#include "frontends/terminal/key_decoder.h"
#include "platform/keyboard.h"

namespace movilex {

class TerminalInput {
 public:
  // xterm's F12 is always known; the terminal's entry may add its own.
  TerminalInput();

  void add_terminfo_key(std::u32string_view sequence, PcKey key, KeyModifiers modifiers = {});
  // The terminal's entry's F12, if it differs from xterm's.
  void add_picture_sequence(std::u32string_view sequence);

  // Puts the characters that arrived together into *typed. `blind`: the
  // screen is hidden (the terminal is too small), so keys would act unseen
  // and only Ctrl+C, which ends the program, goes on. True when Ctrl+Z was
  // among them.
  bool take(std::u32string_view input, bool blind, TypedQueue* typed) const;

 private:
  KeyDecoder keys_;
  std::vector<std::u32string> picture_sequences_;
};

}  // namespace movilex
