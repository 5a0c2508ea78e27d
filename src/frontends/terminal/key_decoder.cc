#include "frontends/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/codepage437.h"

namespace movilex {

namespace {

constexpr char32_t ESCAPE = 27;

// What a sequence at the start of the input means: its length, whether it
// is a key we know, and the keystroke (none where the PC gives none).
struct Sequence {
  std::size_t length = 0;
  bool known = false;
  std::optional<KeyStroke> key;
};

Sequence key_sequence(std::size_t length, PcKey key, KeyModifiers modifiers = {}) {
  return {length, true, key_for_pc_key(key, modifiers)};
}

Sequence character_sequence(std::size_t length, KeyStroke key) {
  return {length, true, key};
}

// xterm's modifier parameter: 1 plus 1 for Shift, 2 for Alt, 4 for Ctrl and
// 8 for Meta, which is Alt on the PC.
KeyModifiers modifiers_of(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return {.shift = (bits & 1) != 0, .ctrl = (bits & 4) != 0, .alt = (bits & 10) != 0};
}

// A control sequence (input[0] = ESC, input[1] = '[') whose modifier
// parameter, its second, has Alt in it.
bool has_alt_parameter(std::u32string_view input) {
  if (input.size() < 3 || input[1] != '[') return false;
  int parameter = 0, count = 1;
  for (std::size_t k = 2; k < input.size(); ++k) {
    const char32_t c = input[k];
    if (c >= '0' && c <= '9') {
      if (count == 2) parameter = std::min(parameter * 10 + int(c - '0'), 1000);
    } else if (c == ';') {
      ++count;
    } else {
      return c >= 0x40 && c <= 0x7E && count == 2 && modifiers_of(parameter).alt;
    }
  }
  return false;
}

// The final characters that mean the same key after CSI and SS3.
std::optional<PcKey> cursor_final(char32_t c) {
  switch (c) {
    case 'A': return PcKey::Up;
    case 'B': return PcKey::Down;
    case 'C': return PcKey::Right;
    case 'D': return PcKey::Left;
    case 'H': return PcKey::Home;
    case 'F': return PcKey::End;
    case 'E': return PcKey::Centre;  // the keypad's 5 with NumLock off
    case 'P': return PcKey::F1;
    case 'Q': return PcKey::F2;
    case 'R': return PcKey::F3;
    case 'S': return PcKey::F4;
    default: return std::nullopt;
  }
}

// The VT220 keys, CSI number ~.
std::optional<PcKey> numbered_key(int number) {
  switch (number) {
    case 1:
    case 7: return PcKey::Home;
    case 2: return PcKey::Ins;
    case 3: return PcKey::Del;
    case 4:
    case 8: return PcKey::End;
    case 5: return PcKey::PgUp;
    case 6: return PcKey::PgDn;
    case 11: return PcKey::F1;
    case 12: return PcKey::F2;
    case 13: return PcKey::F3;
    case 14: return PcKey::F4;
    case 15: return PcKey::F5;
    case 17: return PcKey::F6;
    case 18: return PcKey::F7;
    case 19: return PcKey::F8;
    case 20: return PcKey::F9;
    case 21: return PcKey::F10;
    default: return std::nullopt;
  }
}

// The application keypad, SS3 and a letter: the operators as characters,
// Enter, and the digits' keys as the PC's keypad gives them with NumLock
// off (which is when terminals send these codes for them).
std::optional<Sequence> keypad_key(char32_t c, std::size_t length, KeyModifiers modifiers) {
  switch (c) {
    case 'M': return key_sequence(length, PcKey::Enter, modifiers);
    case 'j': return key_sequence(length, PcKey::KeypadStar, modifiers);
    case 'k': return key_sequence(length, PcKey::KeypadPlus, modifiers);
    case 'm': return key_sequence(length, PcKey::KeypadMinus, modifiers);
    case 'o': return key_sequence(length, PcKey::KeypadSlash, modifiers);
    case 'l': return character_sequence(length, key_for_character(','));
    case 'X': return character_sequence(length, key_for_character('='));
    default: break;
  }
  static constexpr std::array<PcKey, 10> DIGITS = {
      PcKey::Ins,    PcKey::End,   PcKey::Down, PcKey::PgDn, PcKey::Left,
      PcKey::Centre, PcKey::Right, PcKey::Home, PcKey::Up,   PcKey::PgUp,
  };
  if (c >= 'p' && c <= 'y') return key_sequence(length, DIGITS[c - 'p'], modifiers);
  if (c == 'n') return key_sequence(length, PcKey::Del, modifiers);
  return std::nullopt;
}

bool is_digit(char32_t c) {
  return c >= '0' && c <= '9';
}

// CSI parameters intermediates final, from input[0] = ESC, input[1] = '['.
Sequence control_sequence(std::u32string_view input) {
  // The Linux console's F1 to F5: CSI [ A to CSI [ E.
  if (input.size() >= 3 && input[2] == '[') {
    if (input.size() < 4) return {input.size(), false, {}};
    if (input[3] >= 'A' && input[3] <= 'E') {
      return key_sequence(4, PcKey(int(PcKey::F1) + int(input[3] - 'A')));
    }
    return {4, false, {}};
  }
  std::size_t k = 2;
  std::array<int, 4> parameters{};
  int count = 0;
  bool private_marker = false;
  bool digits = false;
  while (k < input.size() && input[k] >= 0x30 && input[k] <= 0x3F) {
    const char32_t c = input[k++];
    if (is_digit(c)) {
      if (count < int(parameters.size())) {
        parameters[std::size_t(count)] =
            std::min(parameters[std::size_t(count)] * 10 + int(c - '0'), 9999);
      }
      digits = true;
    } else if (c == ';') {
      ++count;
    } else if (c != ':') {
      private_marker = true;  // < = > ?: not a key
    }
  }
  if (digits || count > 0) ++count;
  while (k < input.size() && input[k] >= 0x20 && input[k] <= 0x2F) {
    // rxvt ends its shifted keys with a '$', which is otherwise an
    // intermediate character.
    const bool last = k + 1 >= input.size() || input[k + 1] < 0x40 || input[k + 1] > 0x7E;
    if (input[k] == '$' && last) break;
    ++k;
  }
  if (k >= input.size()) return {k, false, {}};  // cut off: dropped
  const char32_t final = input[k];
  if ((final < 0x40 || final > 0x7E) && final != '$') return {k, false, {}};  // broken off
  const std::size_t length = k + 1;
  if (private_marker || count > 2) return {length, false, {}};
  const int first = count >= 1 ? parameters[0] : 0;
  const KeyModifiers modifiers = modifiers_of(count >= 2 ? parameters[1] : 1);

  if (auto key = cursor_final(final); key && first <= 1)
    return key_sequence(length, *key, modifiers);
  if (final == 'G' && count == 0) return key_sequence(length, PcKey::Centre);
  if (final == 'Z' && first <= 1) {
    KeyModifiers shifted = modifiers;
    shifted.shift = true;
    return key_sequence(length, PcKey::Tab, shifted);
  }
  if (final >= 'a' && final <= 'd' && count == 0) {  // rxvt's Shift with the arrows
    constexpr PcKey ARROWS[] = {PcKey::Up, PcKey::Down, PcKey::Right, PcKey::Left};
    return key_sequence(length, ARROWS[final - 'a'], {.shift = true});
  }
  const auto numbered = numbered_key(first);
  if (!numbered) return {length, false, {}};
  switch (final) {
    case '~': return key_sequence(length, *numbered, modifiers);
    // rxvt's modifiers in the final character.
    case '^': return key_sequence(length, *numbered, {.ctrl = true});
    case '$': return key_sequence(length, *numbered, {.shift = true});
    case '@': return key_sequence(length, *numbered, {.shift = true, .ctrl = true});
    default: return {length, false, {}};
  }
}

// SS3, an optional modifier parameter and one character, from input[0] =
// ESC, input[1] = 'O'.
Sequence single_shift(std::u32string_view input) {
  std::size_t k = 2;
  int parameter = 0;
  while (k < input.size() && is_digit(input[k]) && k < 4)
    parameter = parameter * 10 + int(input[k++] - '0');
  if (k >= input.size()) return {k, false, {}};
  const char32_t c = input[k];
  const std::size_t length = k + 1;
  const KeyModifiers modifiers = modifiers_of(parameter);
  if (auto key = cursor_final(c)) return key_sequence(length, *key, modifiers);
  if (auto key = keypad_key(c, length, modifiers)) return *key;
  if (c >= 'a' && c <= 'd') {  // rxvt's Ctrl with the arrows
    constexpr PcKey ARROWS[] = {PcKey::Up, PcKey::Down, PcKey::Right, PcKey::Left};
    return key_sequence(length, ARROWS[c - 'a'], {.ctrl = true});
  }
  if (c < 0x20 || c == 0x7F) return {k, false, {}};  // not a sequence after all
  return {length, false, {}};
}

}  // namespace

void KeyDecoder::add_terminfo_key(std::u32string_view sequence, PcKey key, KeyModifiers modifiers) {
  if (sequence.size() < 2 || sequence[0] != ESCAPE) return;  // single characters are typed as such
  terminfo_.push_back({std::u32string(sequence), key, modifiers});
}

bool key_for_typed_character(char32_t c, KeyStroke* key) {
  if (c == 0) {
    *key = {0, 0x03};  // Ctrl+2 (Ctrl+@) gives NUL with the 2 key's scan code
    return true;
  }
  if (c == 127) {
    *key = {8, scan::BACKSPACE};  // most terminals send DEL for Backspace
    return true;
  }
  if (c < 128) {
    *key = key_for_character(uint8_t(c));
    return true;
  }
  if (c < 160) return false;  // C1 controls
  const auto cp = unicode_to_cp437(c);
  if (!cp) return false;
  *key = key_for_character(*cp);
  return true;
}

bool KeyDecoder::unfinished(std::u32string_view input) {
  const std::size_t escape = input.rfind(ESCAPE);
  if (escape == std::u32string_view::npos) return false;
  const std::size_t command = input.rfind(U"\x1b_");
  if (command != std::u32string_view::npos &&
      input.find(U"\x1b\\", command) == std::u32string_view::npos) {
    return true;  // an application program command yet to end
  }
  const std::u32string_view tail = input.substr(escape);
  if (tail.size() == 1) return true;
  if (tail[1] == 'O') {
    for (std::size_t k = 2; k < tail.size(); ++k) {
      if (!is_digit(tail[k])) return false;
    }
    return true;
  }
  if (tail[1] != '[') return false;
  if (tail.size() >= 3 && tail[2] == '[') return tail.size() == 3;
  for (std::size_t k = 2; k < tail.size(); ++k) {
    if (tail[k] < 0x20 || tail[k] > 0x3F) return false;
  }
  return true;
}

std::vector<KeyStroke> KeyDecoder::decode(std::u32string_view input) const {
  std::vector<KeyStroke> keys;
  for (std::size_t i = 0; i < input.size();) {
    const std::u32string_view rest = input.substr(i);
    if (rest[0] != ESCAPE || rest.size() == 1) {
      KeyStroke key;
      if (key_for_typed_character(rest[0], &key)) keys.push_back(key);
      ++i;
      continue;
    }
    if (rest[1] == ESCAPE && has_alt_parameter(rest.substr(1))) {
      // Alt said twice, as mlterm sends it with a function key (ESC ESC
      // [1;3P): an escape before a sequence that has Alt in it already.
      ++i;
      continue;
    }
    Sequence s;
    if (rest[1] == '_') {
      // An application program command, such as kitty's late answer to the
      // graphics query: dropped to its string terminator.
      const std::size_t end = rest.find(U"\x1b\\");
      i += end == std::u32string_view::npos ? rest.size() : end + 2;
      continue;
    }
    if (rest[1] == '[') {
      s = control_sequence(rest);
    } else if (rest[1] == 'O' && rest.size() > 2) {
      s = single_shift(rest);
    }
    if (!s.known) {
      // The terminal's own spelling of a key, where it has one.
      std::size_t longest = 0;
      for (const TerminfoKey& t : terminfo_) {
        if (t.sequence.size() > longest && rest.starts_with(t.sequence)) {
          longest = t.sequence.size();
          s = key_sequence(longest, t.key, t.modifiers);
        }
      }
    }
    if (s.length > 0) {
      if (s.key) keys.push_back(*s.key);
      i += s.length;
      continue;
    }
    // Escape before a key of the main block is Alt with it; before anything
    // else it is the Esc key itself.
    const char32_t next = rest[1];
    if (next < 128) {
      if (auto alt = key_for_alt_character(char(next)); alt && next != '[' && next != 'O') {
        keys.push_back(*alt);
        i += 2;
        continue;
      }
    }
    if (next == 'O') {  // a lone ESC O at the end is Alt+O
      keys.push_back(key_for_alt_letter('O'));
      i += 2;
      continue;
    }
    keys.push_back(key_for_character(27));
    ++i;
  }
  return keys;
}

std::vector<TerminfoKeyName> terminfo_key_names() {
  const KeyModifiers ctrl{.ctrl = true};
  std::vector<TerminfoKeyName> names = {
      {"kcuu1", PcKey::Up, {}},
      {"kcud1", PcKey::Down, {}},
      {"kcub1", PcKey::Left, {}},
      {"kcuf1", PcKey::Right, {}},
      {"khome", PcKey::Home, {}},
      {"kend", PcKey::End, {}},
      {"kpp", PcKey::PgUp, {}},
      {"knp", PcKey::PgDn, {}},
      {"kich1", PcKey::Ins, {}},
      {"kdch1", PcKey::Del, {}},
      {"ka1", PcKey::Home, {}},
      {"ka3", PcKey::PgUp, {}},
      {"kb2", PcKey::Centre, {}},
      {"kc1", PcKey::End, {}},
      {"kc3", PcKey::PgDn, {}},
      {"kent", PcKey::Enter, {}},
      {"kcbt", PcKey::Tab, {.shift = true}},
      {"kLFT5", PcKey::Left, ctrl},
      {"kRIT5", PcKey::Right, ctrl},
      {"kHOM5", PcKey::Home, ctrl},
      {"kEND5", PcKey::End, ctrl},
      {"kPRV5", PcKey::PgUp, ctrl},
      {"kNXT5", PcKey::PgDn, ctrl},
  };
  for (int k = 0; k < 10; ++k) {
    static constexpr const char* F[] = {"kf1", "kf2", "kf3", "kf4", "kf5",
                                        "kf6", "kf7", "kf8", "kf9", "kf10"};
    names.push_back({F[k], PcKey(int(PcKey::F1) + k), {}});
  }
  return names;
}

}  // namespace movilex
