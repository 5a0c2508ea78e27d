/*
 * Cuts the characters that arrived together at each F12 sequence, queueing the keys before it and
 * then the picture request, so that the queue keeps the order of typing.
 */
#include "frontends/terminal/terminal_input.h"

namespace movilex {

namespace {

// The key that saves the screen, as xterm and its kind send it.
constexpr std::u32string_view F12_SEQUENCE = U"\x1b[24~";
constexpr char32_t CTRL_Z = U'\x1a';

}  // namespace

TerminalInput::TerminalInput() {
  picture_sequences_.emplace_back(F12_SEQUENCE);
}

void TerminalInput::add_terminfo_key(std::u32string_view sequence, PcKey key,
                                     KeyModifiers modifiers) {
  keys_.add_terminfo_key(sequence, key, modifiers);
}

void TerminalInput::add_picture_sequence(std::u32string_view sequence) {
  // An empty sequence would be found at position 0 again and again, and the loop in take() would
  // never end.
  if (sequence.size() < 2 || sequence[0] != U'\x1b') return;
  for (const std::u32string& known : picture_sequences_) {
    if (known == sequence) return;
  }
  picture_sequences_.emplace_back(sequence);
}

bool TerminalInput::take(std::u32string_view input, bool blind, TypedQueue* typed) const {
  bool suspend = false;
  // The keys up to an F12 (or the end), decoded together, Ctrl+Z taken out.
  auto take_keys = [&](std::u32string_view part) {
    std::u32string kept;
    for (const char32_t c : part) {
      if (c == CTRL_Z) {
        // Only noted here: the keys on both sides of it are still decoded and queued before the
        // caller is told.
        suspend = true;
      } else {
        kept += c;
      }
    }
    for (const KeyStroke& k : keys_.decode(kept)) {
      if (blind && k.character != 3) continue;
      typed->key(k);
    }
  };
  for (;;) {
    std::size_t at = std::u32string_view::npos, length = 0;
    for (const std::u32string& f12 : picture_sequences_) {
      const std::size_t found = input.find(f12);
      // The earliest match wins. npos is the largest value, so a sequence that is not found never
      // replaces one that is.
      if (found < at) at = found, length = f12.size();
    }
    // With no F12 left, at is npos and substr() takes all the rest.
    take_keys(input.substr(0, at));
    if (at == std::u32string_view::npos) break;
    typed->picture();
    input.remove_prefix(at + length);
  }
  return suspend;
}

}  // namespace movilex
