// Text to number against the C library: the input is the text. The prefix
// that the documented pattern takes is found here on its own; strtod and
// strtoll (C locale) must give exactly the value that our conversions give
// for it, and the length used must be that prefix's. The C library's path
// of the decimal conversion, which builds without floating-point charconv
// use, must read every unsigned number as the standard library's does.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/decimal_conversion.h"
#include "runtime/text_to_number.h"

namespace {

[[noreturn]] void fail(std::string_view text, const std::string& what) {
  std::fprintf(stderr, "text to number: %s, for \"%.*s\"\n", what.c_str(), int(text.size()),
               text.data());
  std::abort();
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t after_blanks(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return i;
}

std::size_t after_sign(std::string_view s, std::size_t i) {
  return i < s.size() && (s[i] == '+' || s[i] == '-') ? i + 1 : i;
}

std::size_t after_digits(std::string_view s, std::size_t i) {
  while (i < s.size() && is_digit(s[i])) ++i;
  return i;
}

// Blanks, sign, digits with at most one point (one digit at least), then an
// exponent only where it has digits. 0 when no number stands there.
std::size_t real_prefix(std::string_view s) {
  std::size_t i = after_sign(s, after_blanks(s));
  const std::size_t start = i;
  i = after_digits(s, i);
  bool digits = i > start;
  if (i < s.size() && s[i] == '.') {
    const std::size_t fraction = i + 1;
    i = after_digits(s, fraction);
    digits = digits || i > fraction;
  }
  if (!digits) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    const std::size_t e = after_sign(s, i + 1);
    const std::size_t end = after_digits(s, e);
    if (end > e) i = end;
  }
  return i;
}

std::size_t integer_prefix(std::string_view s) {
  const std::size_t start = after_sign(s, after_blanks(s));
  const std::size_t end = after_digits(s, start);
  return end > start ? end : 0;
}

bool same(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string shown(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using movilex::text_to_double;
  using movilex::text_to_integer;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::size_t used = 99;
  const double value = text_to_double(text, used);
  const std::size_t real_length = real_prefix(text);
  if (used != real_length) {
    fail(text, "took " + std::to_string(used) + " characters, not " + std::to_string(real_length));
  }
  // Only the pattern's characters go to strtod, so that its hexadecimal
  // numbers, infinities and NaNs play no part.
  const std::string prefix(text.substr(0, real_length));
  const double expected = real_length == 0 ? 0.0 : std::strtod(prefix.c_str(), nullptr);
  if (!same(value, expected)) fail(text, "gave " + shown(value) + ", not " + shown(expected));
  if (!same(text_to_double(text), value)) fail(text, "the two forms of the conversion differ");
  if (real_length > 0) {
    const std::size_t start = after_sign(text, after_blanks(text));
    const std::string_view number = text.substr(start, real_length - start);
    double standard = 0.0, library = 0.0;
    const bool standard_in_range = movilex::decimal_value(number, standard);
    if (movilex::c_library::decimal_value(number, library) != standard_in_range ||
        !same(standard, library)) {
      fail(text, "the C library's path gave " + shown(library) + ", not " + shown(standard));
    }
  }

  used = 99;
  const long long whole = text_to_integer(text, used);
  const std::size_t whole_length = integer_prefix(text);
  if (used != whole_length) {
    fail(text, "took " + std::to_string(used) + " characters as a whole number, not " +
                   std::to_string(whole_length));
  }
  const std::string digits(text.substr(0, whole_length));
  const long long expected_whole =
      whole_length == 0 ? 0 : std::strtoll(digits.c_str(), nullptr, 10);
  if (whole != expected_whole) {
    fail(text, "gave " + std::to_string(whole) + ", not " + std::to_string(expected_whole));
  }
  if (text_to_integer(text) != whole) fail(text, "the two forms of the whole number differ");
  return 0;
}
