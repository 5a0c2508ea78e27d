/*
 * Returns the escape sequences for the title as strings and writes nothing itself; the caller
 * sends them, in the order they were returned.
 */
#include "frontends/terminal/terminal_title.h"

#include <cstdint>

namespace movilex {

namespace {

constexpr std::string_view PUSH_TITLE = "\x1b[22;2t";
constexpr std::string_view POP_TITLE = "\x1b[23;2t";

}  // namespace

std::string TerminalTitle::set(std::string_view title) {
  if (!has_title_) return {};
  std::string out;
  // Saved once only, so that one pop brings the terminal's own title back.
  if (!pushed_) out += PUSH_TITLE;
  pushed_ = true;
  out += "\x1b]2;";
  // Byte by byte: a BEL or ESC let through would end the sequence early.
  for (const char c : title) out += uint8_t(c) < 0x20 || uint8_t(c) >= 0x7F ? '?' : c;
  out += '\a';
  return out;
}

std::string TerminalTitle::give_back() {
  if (!pushed_) return {};
  pushed_ = false;
  return std::string(POP_TITLE);
}

}  // namespace movilex
