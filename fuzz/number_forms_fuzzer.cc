// The number forms of formatted output. The input's first bytes give a
// double (any bits), the flags, width, precision and letter of one %lf or %e
// conversion; the text printed is checked for its shape, its sign, its
// width, against the C library's digits, and for giving the value back to
// within half a unit of its last digit, and both paths of the decimal
// conversion (the standard library's, the C library's) must write the same
// digits. The rest of the input is a format of
// its own, run over a few arguments for faults alone.
//
// A zero printed (0.000 from -0.0001, say) may carry a minus sign or none:
// the sign of a value that rounds to zero is no matter of the digits.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/decimal_conversion.h"
#include "runtime/format.h"

namespace {

struct Conversion {
  double value = 0.0;
  bool plus = false, left = false, exponent = false, capital = false, long_prefix = false;
  int width = -1;      // none given
  int precision = -1;  // none given
  std::string format;
};

Conversion conversion_from(const uint8_t* data, size_t size) {
  uint8_t head[11] = {};
  std::memcpy(head, data, size < sizeof head ? size : sizeof head);
  Conversion c;
  std::memcpy(&c.value, head, sizeof c.value);
  const uint8_t flags = head[8];
  c.plus = flags & 1;
  c.left = flags & 2;
  c.exponent = flags & 4;
  c.capital = flags & 8;
  c.long_prefix = flags & 16;
  if (flags & 32) c.width = head[9] % 64;
  // Mostly the precisions a program uses; now and then one at or beyond the
  // limit that formatting holds precisions to.
  if (flags & 64) c.precision = head[10] < 240 ? head[10] % 48 : 1000 + (head[10] - 240) * 10;
  c.format = "%";
  if (c.plus) c.format += '+';
  if (c.left) c.format += '-';
  if (c.width >= 0) c.format += std::to_string(c.width);
  if (c.precision >= 0) c.format += "." + std::to_string(c.precision);
  if (c.long_prefix) c.format += 'l';
  c.format += c.exponent ? (c.capital ? 'E' : 'e') : (c.capital ? 'F' : 'f');
  return c;
}

[[noreturn]] void fail(const Conversion& c, const std::string& text, const std::string& what) {
  std::fprintf(stderr, "number forms: %s; %a by \"%s\" gave \"%s\"\n", what.c_str(), c.value,
               c.format.c_str(), text.c_str());
  std::abort();
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The digits as the program writes them, from glibc's: a capital E and the
// exponent without plus sign or leading zeros.
std::string library_digits(double magnitude, bool exponent_form, int precision) {
  const int size = std::snprintf(nullptr, 0, exponent_form ? "%.*e" : "%.*f", precision, magnitude);
  std::string text(size_t(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), exponent_form ? "%.*e" : "%.*f", precision, magnitude);
  text.resize(size_t(size));
  if (!exponent_form) return text;
  const size_t e = text.find('e');
  return text.substr(0, e) + "E" + std::to_string(std::atoi(text.c_str() + e + 1));
}

void check_conversion(const Conversion& c) {
  const std::string text = movilex::format(c.format, c.value);
  const size_t width = c.width < 0 ? 0 : size_t(c.width);

  // The width: blanks on one side, none when the number is longer.
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  if (first == std::string::npos) fail(c, text, "nothing printed");
  const std::string core = text.substr(first, last - first + 1);
  if (text.size() != (core.size() < width ? width : core.size())) fail(c, text, "wrong width");
  if ((c.left ? first : text.size() - 1 - last) != 0) fail(c, text, "blanks on the wrong side");

  if (std::isnan(c.value)) {
    if (core != "NAN") fail(c, text, "a NaN not shown as NAN");
    return;
  }
  const bool negative = std::signbit(c.value);
  std::string sign = negative ? "-" : c.plus ? "+" : "";
  if (std::isinf(c.value)) {
    if (core != sign + "INF") fail(c, text, "an infinity not shown as INF");
    return;
  }

  // The sign, and the digits against the C library's.
  size_t at = core[0] == '-' || core[0] == '+' ? 1 : 0;
  const std::string digits = core.substr(at);
  if (digits.find_first_of("123456789") >= digits.find('E')) {
    // All digits zero: a minus sign is allowed as well as the positive one.
    const std::string given = core.substr(0, at);
    if (given != (c.plus ? "+" : "") && given != "-") fail(c, text, "wrong sign of a zero");
  } else if (core.substr(0, at) != sign) {
    fail(c, text, "wrong sign");
  }
  const double magnitude = std::fabs(c.value);
  const bool exponent_form = c.exponent || magnitude >= 1e12;
  const int precision = c.precision < 0 ? 6 : c.precision > 1024 ? 1024 : c.precision;
  if (digits != library_digits(magnitude, exponent_form, precision)) {
    fail(c, text,
         "digits differ from the C library's " +
             library_digits(magnitude, exponent_form, precision));
  }

  const std::string standard = exponent_form ? movilex::decimal_exponent_form(magnitude, precision)
                                             : movilex::decimal_fixed_form(magnitude, precision);
  const std::string library = exponent_form
                                  ? movilex::c_library::decimal_exponent_form(magnitude, precision)
                                  : movilex::c_library::decimal_fixed_form(magnitude, precision);
  if (standard != library) fail(c, text, "the C library's path gave " + library);

  // The shape: digits, a point (unless no decimals), the decimals; then in
  // the exponent form one leading digit, E and the exponent.
  size_t i = 0;
  while (i < digits.size() && is_digit(digits[i])) ++i;
  const size_t integer_digits = i;
  if (integer_digits == 0) fail(c, text, "no digit before the point");
  if (precision > 0) {
    if (i >= digits.size() || digits[i] != '.') fail(c, text, "no point");
    const size_t decimals = ++i;
    while (i < digits.size() && is_digit(digits[i])) ++i;
    if (i - decimals != size_t(precision)) fail(c, text, "wrong number of decimals");
  }
  int exponent = 0;
  if (exponent_form) {
    if (integer_digits != 1) fail(c, text, "more than one digit before the point");
    if (i >= digits.size() || digits[i] != 'E') fail(c, text, "no E");
    const std::string e = digits.substr(i + 1);
    const size_t start = !e.empty() && e[0] == '-' ? 1 : 0;
    if (e.size() == start || e.find_first_not_of("0123456789", start) != std::string::npos ||
        (e[start] == '0' && e.size() > start + 1) || e == "-0") {
      fail(c, text, "a badly written exponent");
    }
    exponent = std::atoi(e.c_str());
  } else {
    if (i != digits.size()) fail(c, text, "text after the decimals");
    if (integer_digits > 1 && digits[0] == '0') fail(c, text, "a leading zero");
  }

  // Read back, the text is the value to within half a unit of its last
  // digit (and a trace of the reading's own rounding).
  const long double read = std::strtold(digits.c_str(), nullptr);
  const long double unit = std::pow(10.0L, exponent - precision);
  const long double off = std::fabs(read - (long double)magnitude);
  if (off > unit / 2 * (1 + 1e-12L) + read * 1e-18L) fail(c, text, "does not read back");

  // The forms on their own print the same digits.
  if (c.precision >= 0 && !c.plus && c.width < 0) {
    const std::string alone = c.exponent ? movilex::format_exponent(c.value, c.precision)
                                         : movilex::format_fixed(c.value, c.precision);
    if (alone != text) fail(c, text, "the form on its own gave \"" + alone + "\"");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Conversion c = conversion_from(data, size);
  check_conversion(c);
  if (size > 11) {
    const std::string_view format(reinterpret_cast<const char*>(data) + 11, size - 11);
    movilex::format_args(format, {c.value, 42, "text", -7LL});
    movilex::format_args(format, {});
  }
  return 0;
}
