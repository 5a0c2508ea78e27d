#pragma once
// Formatted output in the program's number forms: printf-style formats over
// typed arguments, each conversion written as the program's screens and data
// files show it, whatever the host's C library does.
//
// Conversions: %d with an optional width; %lf (or %f) and %e with the flags
// '+' and '-', a width and a precision. Fixed form turns to exponent form
// from magnitude 10^12; the exponent form writes a capital E and the
// exponent without plus sign or leading zeros (1.5 by "%7.5e" is 1.50000E0).
// Only negative values get a minus sign: zero of either sign prints as zero,
// with '+' as +0.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace movilex {

class FormatArg {
 public:
  enum class Kind { INTEGER, REAL, TEXT };
  template <class T>
  requires std::is_integral_v<T> FormatArg(T v)
      : kind_(Kind::INTEGER), integer_(static_cast<long long>(v)) {}
  FormatArg(double v) : kind_(Kind::REAL), real_(v) {}
  FormatArg(float v) : kind_(Kind::REAL), real_(v) {}
  FormatArg(const char* v) : kind_(Kind::TEXT), text_(v ? v : "(null)") {}
  FormatArg(std::string_view v) : kind_(Kind::TEXT), text_(v) {}
  FormatArg(const std::string& v) : kind_(Kind::TEXT), text_(v) {}

  Kind kind() const { return kind_; }
  long long integer() const {
    return kind_ == Kind::REAL ? static_cast<long long>(real_) : integer_;
  }
  double real() const { return kind_ == Kind::INTEGER ? static_cast<double>(integer_) : real_; }
  std::string_view text() const { return text_; }

 private:
  Kind kind_;
  long long integer_ = 0;
  double real_ = 0.0;
  std::string_view text_;
};

std::string format_args(std::string_view format, std::initializer_list<FormatArg> args);

template <class... Args>
std::string format(std::string_view fmt, const Args&... args) {
  return format_args(fmt, {FormatArg(args)...});
}

// Prints to the console at the cursor, through DOS console output.
void print_text(std::string_view text);

template <class... Args>
void print(std::string_view fmt, const Args&... args) {
  print_text(format_args(fmt, {FormatArg(args)...}));
}

// The two number forms on their own.
std::string format_fixed(double value, int precision);     // "%.*lf" without flags
std::string format_exponent(double value, int precision);  // "%.*e" without flags

}  // namespace movilex
