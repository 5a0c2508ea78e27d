#include "runtime/text_to_number.h"

#include <climits>
#include <limits>

#include "runtime/decimal_conversion.h"

namespace movilex {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

size_t skip_blanks(std::string_view text, size_t i) {
  while (i < text.size() && is_blank(text[i])) ++i;
  return i;
}

size_t skip_digits(std::string_view text, size_t i) {
  while (i < text.size() && is_digit(text[i])) ++i;
  return i;
}

// Where the decimal conversion gives up on a magnitude beyond a double, tells
// whether it was too large (rather than too small): the decimal exponent of
// the leading nonzero digit decides, since such values lie hundreds of
// decades away from 1.
bool beyond_largest(std::string_view mantissa, std::string_view exponent) {
  size_t point = mantissa.find('.');
  if (point == std::string_view::npos) point = mantissa.size();
  size_t first = 0;  // the first nonzero digit; there is one, or the value would be 0
  while (first < mantissa.size() && (mantissa[first] == '0' || mantissa[first] == '.')) ++first;
  long long decade = first < point ? static_cast<long long>(point - first) - 1
                                   : static_cast<long long>(point) - static_cast<long long>(first);
  long long e = 0;
  bool negative = false;
  size_t i = 0;
  if (i < exponent.size() && (exponent[i] == '+' || exponent[i] == '-'))
    negative = exponent[i++] == '-';
  for (; i < exponent.size(); ++i) {
    if (e < 1000000000LL) e = e * 10 + (exponent[i] - '0');
  }
  return decade + (negative ? -e : e) > 0;
}

}  // namespace

double text_to_double(std::string_view text, std::size_t& used) {
  used = 0;
  size_t i = skip_blanks(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  size_t mantissa_start = i;
  size_t integer_end = skip_digits(text, i);
  size_t mantissa_end = integer_end;
  bool has_digits = integer_end > mantissa_start;
  if (mantissa_end < text.size() && text[mantissa_end] == '.') {
    size_t fraction_end = skip_digits(text, mantissa_end + 1);
    has_digits = has_digits || fraction_end > mantissa_end + 1;
    mantissa_end = fraction_end;
  }
  if (!has_digits) return 0.0;
  // The exponent belongs to the number only when it has digits: "2E" and
  // "2E+" are the number 2 followed by other text.
  size_t end = mantissa_end;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    size_t j = end + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    size_t exponent_end = skip_digits(text, j);
    if (exponent_end > j) end = exponent_end;
  }
  used = end;

  // The decimal conversion reads exactly this pattern (without the sign),
  // correctly rounded. The sign is applied afterwards, which is exact since
  // rounding to nearest is symmetric.
  std::string_view number = text.substr(mantissa_start, end - mantissa_start);
  double value = 0.0;
  if (!decimal_value(number, value)) {
    std::string_view mantissa = text.substr(mantissa_start, mantissa_end - mantissa_start);
    std::string_view exponent =
        end > mantissa_end ? text.substr(mantissa_end + 1, end - mantissa_end - 1) : "";
    value = beyond_largest(mantissa, exponent) ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

long long text_to_integer(std::string_view text, std::size_t& used) {
  used = 0;
  size_t i = skip_blanks(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  size_t digits_end = skip_digits(text, i);
  if (digits_end == i) return 0;
  used = digits_end;
  // Accumulated toward the sign's side so that LLONG_MIN is reached exactly.
  long long value = 0;
  for (; i < digits_end; ++i) {
    int digit = text[i] - '0';
    if (negative) {
      if (value < (LLONG_MIN + digit) / 10) return LLONG_MIN;
      value = value * 10 - digit;
    } else {
      if (value > (LLONG_MAX - digit) / 10) return LLONG_MAX;
      value = value * 10 + digit;
    }
  }
  return value;
}

double text_to_double(std::string_view text) {
  std::size_t used = 0;
  return text_to_double(text, used);
}

long long text_to_integer(std::string_view text) {
  std::size_t used = 0;
  return text_to_integer(text, used);
}

}  // namespace movilex
