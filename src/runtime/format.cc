#include "runtime/format.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

#include "platform/dos_console.h"
#include "platform/machine.h"
#include "runtime/decimal_conversion.h"

namespace movilex {

namespace {

constexpr int DEFAULT_PRECISION = 6;
// The program's formats never come near these; they only keep a stray
// "%99999999d" from asking for gigabytes.
constexpr int MAX_WIDTH = 1024;
constexpr int MAX_PRECISION = 1024;
// From this magnitude on the fixed form gives way to the exponent form. The
// test is made on the value itself, before rounding: the largest double
// below 10^12 still prints in fixed form, by "%.2lf" as 1000000000000.00.
constexpr double FIXED_FORM_LIMIT = 1e12;

// What a conversion letter prints. A new letter, or a new form of real
// numbers, is a new member here, and the compiler then points at every
// switch below that must say what to do with it.
enum class ConversionKind {
  WHOLE,      // d, i
  CHARACTER,  // c
  TEXT,       // s
  REAL,       // f, e: in one of the number forms
};
enum class NumberForm {
  FIXED,     // f
  EXPONENT,  // e
};

struct Conversion {
  bool plus = false;
  bool left = false;
  int width = 0;
  int precision = -1;  // none given
  ConversionKind kind = ConversionKind::WHOLE;
  NumberForm form = NumberForm::FIXED;  // for REAL
};

// Both forms are built from the exact decimal expansion of the binary value
// (decimal_conversion), so the last digit is correctly rounded; a value
// exactly half-way rounds to the even digit.
std::string exponent_digits(double magnitude, int precision) {
  const std::string digits = decimal_exponent_form(magnitude, precision);
  std::string_view text(digits);
  size_t e = text.find('e');
  if (e == std::string_view::npos) return std::string(text);  // not reached for finite values
  int exponent = 0;
  std::string_view exponent_text = text.substr(e + 1);
  if (!exponent_text.empty() && exponent_text.front() == '+') exponent_text.remove_prefix(1);
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  std::string out(text.substr(0, e));
  out += 'E';
  out += std::to_string(exponent);
  return out;
}

std::string fixed_digits(double magnitude, int precision) {
  if (magnitude >= FIXED_FORM_LIMIT) return exponent_digits(magnitude, precision);
  return decimal_fixed_form(magnitude, precision);
}

// The unsigned digits of a real number in `form`; infinities and NaNs,
// which the program never means to print, come out as words.
std::string real_digits(double value, NumberForm form, int precision) {
  if (std::isnan(value)) return "NAN";
  double magnitude = std::fabs(value);
  if (std::isinf(magnitude)) return "INF";
  if (precision < 0) precision = DEFAULT_PRECISION;
  switch (form) {
    case NumberForm::FIXED: return fixed_digits(magnitude, precision);
    case NumberForm::EXPONENT: return exponent_digits(magnitude, precision);
  }
  return "";  // not reached: every form has its case above
}

// The minus sign belongs to negative values only. A NaN carries none, and
// neither does zero: -0.0 comes from typing "-0" or from a product or
// quotient of opposite signs, and is the same number as 0.0 to every reader
// of the screen and of the data files.
std::string real_sign(double value, bool plus) {
  if (std::isnan(value)) return "";
  if (value < 0.0) return "-";
  return plus ? "+" : "";
}

// Appended rather than added: GCC 12 warns falsely on operator+ of two
// temporary strings in optimised builds.
std::string signed_real(double value, bool plus, NumberForm form, int precision) {
  std::string text = real_sign(value, plus);
  text += real_digits(value, form, precision);
  return text;
}

std::string justify(std::string text, const Conversion& c) {
  if (static_cast<int>(text.size()) >= c.width) return text;
  std::string fill(static_cast<size_t>(c.width) - text.size(), ' ');
  return c.left ? text + fill : fill + text;
}

// A real argument given to %d: toward zero, held to the range of long long.
long long whole_value(const FormatArg& arg) {
  if (arg.kind() != FormatArg::Kind::REAL) return arg.integer();
  double v = arg.real();
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775808.0) return LLONG_MAX;
  if (v < -9223372036854775808.0) return LLONG_MIN;
  return static_cast<long long>(v);
}

std::string format_integer(const FormatArg& arg, const Conversion& c) {
  long long v = whole_value(arg);
  unsigned long long magnitude =
      v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
  std::string digits(buffer, result.ptr);
  // As in C, a precision is the least number of digits.
  if (c.precision > static_cast<int>(digits.size()))
    digits.insert(0, static_cast<size_t>(c.precision) - digits.size(), '0');
  std::string sign = v < 0 ? "-" : (c.plus ? "+" : "");
  return justify(sign + digits, c);
}

std::string format_real(const FormatArg& arg, const Conversion& c) {
  double v = arg.real();
  return justify(signed_real(v, c.plus, c.form, c.precision), c);
}

std::string format_text(const FormatArg& arg, const Conversion& c) {
  std::string_view text = arg.text();
  if (c.precision >= 0 && static_cast<size_t>(c.precision) < text.size())
    text = text.substr(0, static_cast<size_t>(c.precision));
  return justify(std::string(text), c);
}

std::string format_character(const FormatArg& arg, const Conversion& c) {
  return justify(std::string(1, static_cast<char>(static_cast<unsigned char>(whole_value(arg)))),
                 c);
}

int read_count(std::string_view format, size_t& i, int limit) {
  int n = 0;
  while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
    n = n * 10 + (format[i] - '0');
    if (n > limit) n = limit;
    ++i;
  }
  return n;
}

// Reads the conversion that starts after a '%' at `i`; on success `i` stands
// after its letter. Only what the program's formats use is understood.
bool read_conversion(std::string_view format, size_t& i, Conversion& c) {
  for (; i < format.size(); ++i) {
    if (format[i] == '+') {
      c.plus = true;
    } else if (format[i] == '-') {
      c.left = true;
    } else {
      break;
    }
  }
  c.width = read_count(format, i, MAX_WIDTH);
  if (i < format.size() && format[i] == '.') {
    ++i;
    c.precision = read_count(format, i, MAX_PRECISION);
  }
  while (i < format.size() && (format[i] == 'l' || format[i] == 'h' || format[i] == 'L')) ++i;
  if (i >= format.size()) return false;
  switch (format[i]) {
    case 'd':
    case 'i': c.kind = ConversionKind::WHOLE; break;
    case 'f':
    case 'F':
      c.kind = ConversionKind::REAL;
      c.form = NumberForm::FIXED;
      break;
    case 'e':
    case 'E':
      c.kind = ConversionKind::REAL;
      c.form = NumberForm::EXPONENT;
      break;
    case 's': c.kind = ConversionKind::TEXT; break;
    case 'c': c.kind = ConversionKind::CHARACTER; break;
    default: return false;
  }
  ++i;
  return true;
}

bool is_number(const FormatArg& arg) {
  return arg.kind() != FormatArg::Kind::TEXT;
}

}  // namespace

std::string format_args(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  const FormatArg* next = args.begin();
  size_t i = 0;
  while (i < format.size()) {
    size_t percent = format.find('%', i);
    if (percent == std::string_view::npos) {
      out.append(format.substr(i));
      break;
    }
    out.append(format.substr(i, percent - i));
    if (percent + 1 < format.size() && format[percent + 1] == '%') {
      out += '%';
      i = percent + 2;
      continue;
    }
    size_t end = percent + 1;
    Conversion c;
    bool known = read_conversion(format, end, c);
    // A conversion that is not understood, lacks its argument or has one of
    // the wrong kind is shown as written, so that the fault is visible on
    // the screen. One not understood takes no argument; one of the wrong
    // kind takes its own, so that the later ones still get theirs.
    std::string_view as_written = format.substr(percent, end - percent);
    if (!known || next == args.end()) {
      out.append(as_written);
    } else if (const FormatArg& arg = *next++; (c.kind == ConversionKind::TEXT) == is_number(arg)) {
      out.append(as_written);
    } else {
      switch (c.kind) {
        case ConversionKind::WHOLE: out += format_integer(arg, c); break;
        case ConversionKind::CHARACTER: out += format_character(arg, c); break;
        case ConversionKind::TEXT: out += format_text(arg, c); break;
        case ConversionKind::REAL: out += format_real(arg, c); break;
      }
    }
    i = end;
  }
  return out;
}

void print_text(std::string_view text) {
  dos_write_text(machine(), text);
}

std::string format_fixed(double value, int precision) {
  if (precision > MAX_PRECISION) precision = MAX_PRECISION;
  return signed_real(value, false, NumberForm::FIXED, precision);
}

std::string format_exponent(double value, int precision) {
  if (precision > MAX_PRECISION) precision = MAX_PRECISION;
  return signed_real(value, false, NumberForm::EXPONENT, precision);
}

}  // namespace movilex
