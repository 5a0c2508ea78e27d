#include "runtime/decimal_conversion.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <version>

// libstdc++ announces its floating-point std::to_chars and std::from_chars
// with this value; C++ libraries that lack them leave it lower or unset.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define MOVILEX_FLOATING_CHARCONV 1
#else
#define MOVILEX_FLOATING_CHARCONV 0
#endif

namespace movilex {

namespace c_library {

namespace {

// snprintf's point is the locale's; the program's is always '.'.
void point_as_dot(std::string& text) {
  for (char& c : text) {
    if (c != '.' && c != '+' && c != '-' && c != 'e' && (c < '0' || c > '9')) c = '.';
  }
}

std::string printed(const char* form, double magnitude, int precision) {
  int size = std::snprintf(nullptr, 0, form, precision, magnitude);
  if (size < 0) return std::string();
  std::string text(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), form, precision, magnitude);
  text.resize(static_cast<size_t>(size));
  point_as_dot(text);
  return text;
}

}  // namespace

std::string decimal_exponent_form(double magnitude, int precision) {
  return printed("%.*e", magnitude, precision);
}

std::string decimal_fixed_form(double magnitude, int precision) {
  return printed("%.*f", magnitude, precision);
}

bool decimal_value(std::string_view number, double& value) {
  // strtod reads the locale's point; the C locale's is '.', which is the
  // only one the program's builds run with.
  std::string text(number);
  errno = 0;
  double v = std::strtod(text.c_str(), nullptr);
  // ERANGE also marks a result that is merely subnormal; only an infinity
  // or a zero from nonzero digits lies beyond the range.
  if (errno == ERANGE && (std::isinf(v) || v == 0.0)) return false;
  value = v;
  return true;
}

}  // namespace c_library

#if MOVILEX_FLOATING_CHARCONV

namespace {

std::string charconv_form(double magnitude, int precision, std::chars_format form) {
  // Fixed form below 10^12 and every exponent form fit in this.
  std::string buffer(static_cast<size_t>(precision) + 340, '\0');
  auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, form, precision);
  buffer.resize(static_cast<size_t>(result.ptr - buffer.data()));
  return buffer;
}

}  // namespace

std::string decimal_exponent_form(double magnitude, int precision) {
  return charconv_form(magnitude, precision, std::chars_format::scientific);
}

std::string decimal_fixed_form(double magnitude, int precision) {
  return charconv_form(magnitude, precision, std::chars_format::fixed);
}

bool decimal_value(std::string_view number, double& value) {
  double v = 0.0;
  auto result =
      std::from_chars(number.data(), number.data() + number.size(), v, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) return false;
  value = v;
  return true;
}

#else

std::string decimal_exponent_form(double magnitude, int precision) {
  return c_library::decimal_exponent_form(magnitude, precision);
}

std::string decimal_fixed_form(double magnitude, int precision) {
  return c_library::decimal_fixed_form(magnitude, precision);
}

bool decimal_value(std::string_view number, double& value) {
  return c_library::decimal_value(number, value);
}

#endif

}  // namespace movilex
