#include "frontends/terminal/key_decoder.h"

#include <array>
#include <optional>

#include "frontends/terminal/curses_api.h"
#include "platform/codepage437.h"

namespace movilex {

namespace {

constexpr uint32_t ESCAPE = 27;

struct CodeKey {
  int code;
  KeyStroke key;
};

// ncurses' own codes. The shifted cursor keys give what the PC's grey keys
// give with Shift, the unshifted scan code; the keypad corners are the
// keypad's Home, PgUp, End and PgDn.
const std::array<CodeKey, 32> STANDARD_CODES{{
    {KEY_UP, {0, scan::UP}},
    {KEY_DOWN, {0, scan::DOWN}},
    {KEY_LEFT, {0, scan::LEFT}},
    {KEY_RIGHT, {0, scan::RIGHT}},
    {KEY_SR, {0, scan::UP}},
    {KEY_SF, {0, scan::DOWN}},
    {KEY_SLEFT, {0, scan::LEFT}},
    {KEY_SRIGHT, {0, scan::RIGHT}},
    {KEY_HOME, {0, scan::HOME}},
    {KEY_SHOME, {0, scan::HOME}},
    {KEY_A1, {0, scan::HOME}},
    {KEY_FIND, {0, scan::HOME}},
    {KEY_END, {0, scan::END}},
    {KEY_SEND, {0, scan::END}},
    {KEY_C1, {0, scan::END}},
    {KEY_SELECT, {0, scan::END}},
    {KEY_PPAGE, {0, scan::PGUP}},
    {KEY_A3, {0, scan::PGUP}},
    {KEY_NPAGE, {0, scan::PGDN}},
    {KEY_C3, {0, scan::PGDN}},
    {KEY_IC, {0, scan::INS}},
    {KEY_DC, {0, scan::DEL}},
    {KEY_SDC, {0, scan::DEL}},
    {KEY_BACKSPACE, {8, scan::BACKSPACE}},
    {KEY_ENTER, {13, scan::ENTER}},
    {KEY_BTAB, {0, scan::TAB}},  // Shift+Tab
    {KEY_B2, {0, 0x4C}},         // the keypad's centre key
    {KEY_F(1), {0, scan::F1}},
    {KEY_F(2), {0, scan::F2}},
    {KEY_F(3), {0, scan::F3}},
    {KEY_F(4), {0, scan::F4}},
    {KEY_F(5), {0, scan::F5}},
}};

const std::array<CodeKey, 5> MORE_FUNCTION_KEYS{{
    {KEY_F(6), {0, scan::F6}},
    {KEY_F(7), {0, scan::F7}},
    {KEY_F(8), {0, scan::F8}},
    {KEY_F(9), {0, scan::F9}},
    {KEY_F(10), {0, scan::F10}},
}};

const std::array<ModifiedKey, 4> MODIFIED_KEYS{{
    {"kLFT5", "\x1b[1;5D", {0, scan::CTRL_LEFT}},
    {"kRIT5", "\x1b[1;5C", {0, scan::CTRL_RIGHT}},
    {"kHOM5", "\x1b[1;5H", {0, scan::CTRL_HOME}},
    {"kEND5", "\x1b[1;5F", {0, scan::CTRL_END}},
}};

const std::array<KnownSequence, 48> COMMON_SEQUENCES{{
    {"\x1b[A", {0, scan::UP}},
    {"\x1b[B", {0, scan::DOWN}},
    {"\x1b[C", {0, scan::RIGHT}},
    {"\x1b[D", {0, scan::LEFT}},
    {"\x1bOA", {0, scan::UP}},
    {"\x1bOB", {0, scan::DOWN}},
    {"\x1bOC", {0, scan::RIGHT}},
    {"\x1bOD", {0, scan::LEFT}},
    {"\x1b[H", {0, scan::HOME}},
    {"\x1bOH", {0, scan::HOME}},
    {"\x1b[1~", {0, scan::HOME}},
    {"\x1b[7~", {0, scan::HOME}},
    {"\x1b[F", {0, scan::END}},
    {"\x1bOF", {0, scan::END}},
    {"\x1b[4~", {0, scan::END}},
    {"\x1b[8~", {0, scan::END}},
    {"\x1b[2~", {0, scan::INS}},
    {"\x1b[3~", {0, scan::DEL}},
    {"\x1b[5~", {0, scan::PGUP}},
    {"\x1b[6~", {0, scan::PGDN}},
    {"\x1bOP", {0, scan::F1}},
    {"\x1bOQ", {0, scan::F2}},
    {"\x1bOR", {0, scan::F3}},
    {"\x1bOS", {0, scan::F4}},
    {"\x1b[11~", {0, scan::F1}},
    {"\x1b[12~", {0, scan::F2}},
    {"\x1b[13~", {0, scan::F3}},
    {"\x1b[14~", {0, scan::F4}},
    {"\x1b[[A", {0, scan::F1}},  // the Linux console
    {"\x1b[[B", {0, scan::F2}},
    {"\x1b[[C", {0, scan::F3}},
    {"\x1b[[D", {0, scan::F4}},
    {"\x1b[[E", {0, scan::F5}},
    {"\x1b[15~", {0, scan::F5}},
    {"\x1b[17~", {0, scan::F6}},
    {"\x1b[18~", {0, scan::F7}},
    {"\x1b[19~", {0, scan::F8}},
    {"\x1b[20~", {0, scan::F9}},
    {"\x1b[21~", {0, scan::F10}},
    {"\x1b[Z", {0, scan::TAB}},
    {"\x1bOd", {0, scan::CTRL_LEFT}},  // rxvt
    {"\x1bOc", {0, scan::CTRL_RIGHT}},
    {"\x1b[7^", {0, scan::CTRL_HOME}},
    {"\x1b[8^", {0, scan::CTRL_END}},
    {"\x1b[1;5~", {0, scan::CTRL_HOME}},  // VT220-style Home and End with Ctrl
    {"\x1b[4;5~", {0, scan::CTRL_END}},
    {"\x1b[5D", {0, scan::CTRL_LEFT}},  // older xterm
    {"\x1b[5C", {0, scan::CTRL_RIGHT}},
}};

bool is_letter(uint32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Skips an escape sequence that starts at burst[i] (the escape itself) and
// that no table knew: CSI (ESC [ parameters intermediates final) or SS3 (ESC
// O and one character). Returns the index after it, or nothing when the
// escape does not start such a sequence.
std::optional<std::size_t> skip_unknown_sequence(std::span<const TerminalInput> burst,
                                                 std::size_t i) {
  auto character_at = [&](std::size_t k) -> std::optional<uint32_t> {
    if (k >= burst.size() || burst[k].is_key_code) return std::nullopt;
    return burst[k].value;
  };
  const auto introducer = character_at(i + 1);
  if (introducer == uint32_t('O')) {
    if (!character_at(i + 2)) return std::nullopt;  // a lone ESC O is Alt+O
    return i + 3;
  }
  if (introducer != uint32_t('[')) return std::nullopt;
  std::size_t k = i + 2;
  while (auto c = character_at(k)) {
    ++k;
    if (*c >= 0x40 && *c <= 0x7E) return k;    // the final byte
    if (*c < 0x20 || *c > 0x3F) return k - 1;  // not part of a sequence after all
  }
  return k;  // cut off: drop what came
}

}  // namespace

KeyDecoder::KeyDecoder() {
  for (const auto& c : STANDARD_CODES) codes_.emplace(c.code, c.key);
  for (const auto& c : MORE_FUNCTION_KEYS) codes_.emplace(c.code, c.key);
}

void KeyDecoder::add_key_code(int code, KeyStroke key) {
  codes_.emplace(code, key);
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

std::vector<KeyStroke> KeyDecoder::decode(std::span<const TerminalInput> burst) const {
  std::vector<KeyStroke> keys;
  for (std::size_t i = 0; i < burst.size(); ++i) {
    const TerminalInput& in = burst[i];
    if (in.is_key_code) {
      if (auto it = codes_.find(int(in.value)); it != codes_.end()) keys.push_back(it->second);
      continue;
    }
    if (in.value == ESCAPE) {
      if (auto next = skip_unknown_sequence(burst, i)) {
        i = *next - 1;
        continue;
      }
      if (i + 1 < burst.size() && !burst[i + 1].is_key_code && is_letter(burst[i + 1].value)) {
        keys.push_back(key_for_alt_letter(char(burst[i + 1].value)));
        ++i;
        continue;
      }
    }
    KeyStroke key;
    if (key_for_typed_character(in.value, &key)) keys.push_back(key);
  }
  return keys;
}

std::span<const ModifiedKey> modified_keys() {
  return MODIFIED_KEYS;
}

std::span<const KnownSequence> common_key_sequences() {
  return COMMON_SEQUENCES;
}

}  // namespace movilex
