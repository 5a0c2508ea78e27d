#pragma once
// Letter case as DOS and the program know it: A to Z and a to z only. Code
// page 437's accented letters keep their case, and no locale has a say.

#include <cstdint>
#include <string>
#include <string_view>

namespace movilex {

constexpr char ascii_upper(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
constexpr char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
// A key's character, as the program folds it before comparing.
constexpr uint8_t ascii_lower(uint8_t c) {
  return (c >= 'A' && c <= 'Z') ? uint8_t(c - 'A' + 'a') : c;
}

std::string ascii_upper(std::string_view text);
std::string ascii_lower(std::string_view text);
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace movilex
