/*
 * Walks the text once, copying each sequence that printable_sequence measures and writing a single
 * byte in hex where it gives 0, then trying again at the next byte.
 */
#include "frontends/play/escaped_text.h"

#include <cstdint>

namespace movilex {

namespace {

// The length of the valid UTF-8 sequence of a printable character at `at`,
// or 0.
std::size_t printable_sequence(std::string_view s, std::size_t at) {
  const auto first = uint8_t(s[at]);
  if (first >= 0x20 && first < 0x7F) return 1;
  if (first < 0xC2 || first > 0xF4) return 0;
  const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
  if (at + length > s.size()) return 0;
  // The mask keeps the lead byte's own bits: for C3 A9 it is 1F, leaving 3, and 3 << 6 | 29h gives
  // E9h.
  char32_t cp = first & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = uint8_t(s[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (next & 0x3F);
  }
  const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  if (cp < 0xA0) return 0;  // the C1 controls, which some terminals obey
  return length;
}

}  // namespace

std::string escaped_text(std::string_view text, std::size_t limit) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    // Tested before each step, so no sequence or escape is split, and what is kept may pass the
    // limit by up to three bytes.
    if (out.size() >= limit) return out + "...";
    const std::size_t length = printable_sequence(text, at);
    if (length > 0) {
      out.append(text.substr(at, length));
      at += length;
      continue;
    }
    const auto byte = uint8_t(text[at++]);
    out += "\\x";
    out += HEX[byte >> 4];
    out += HEX[byte & 15];
  }
  return out;
}

}  // namespace movilex
