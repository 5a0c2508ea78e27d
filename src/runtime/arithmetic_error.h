#pragma once
// The arithmetic error reports of the program's floating-point library:
// "errno=" with the number and its message on the console.
//   30  "  *Error in Floating Point*"  line break, the program ends (status 2)
//   31  "  *Overflow*"                 no line break, the program goes on
//   32  "  *Divide by Zero*"           line break, the program ends (status 2)

#include <cmath>
#include <cstdint>

namespace movilex {

constexpr int ERRNO_FLOATING_POINT = 30;
constexpr int ERRNO_OVERFLOW = 31;
constexpr int ERRNO_DIVIDE_BY_ZERO = 32;

void arithmetic_error(int number);

// a / b, reporting errno 32 when b is an exact zero. A quotient of finite
// operands beyond a double reports errno 31 and gives the largest double of
// its sign.
double checked_divide(double a, double b);

// A double stored to single precision; beyond its range errno 31 and the
// largest float of that sign.
float to_single(double value);

// A double converted to a whole number, toward zero; beyond the type's range
// errno 31 and the largest value of that sign.
int16_t to_int16(double value);

// Overflow of the ordinary double arithmetic (products, sums, quotients,
// powers), which no operation reports by itself: an operation of finite
// operands whose result is an infinity. It is found here in software, on
// every target alike (some have no floating-point status flags at all), and
// noted in a flag that the caller passes through the arithmetic of one step,
// so that the step reports errno 31 once however many of its results
// overflowed. Arithmetic on values that are already infinite, or not numbers,
// notes nothing; nor does a division by zero, which is no overflow.
inline bool overflowed(double result, double a, double b) {
  return std::isinf(result) && std::isfinite(a) && std::isfinite(b);
}
inline double watched_product(double a, double b, bool& overflow) {
  const double result = a * b;
  if (overflowed(result, a, b)) overflow = true;
  return result;
}
inline double watched_sum(double a, double b, bool& overflow) {
  const double result = a + b;
  if (overflowed(result, a, b)) overflow = true;
  return result;
}
inline double watched_difference(double a, double b, bool& overflow) {
  const double result = a - b;
  if (overflowed(result, a, b)) overflow = true;
  return result;
}
inline double watched_quotient(double a, double b, bool& overflow) {
  const double result = a / b;
  if (b != 0.0 && overflowed(result, a, b)) overflow = true;
  return result;
}
// pow(x, y); 0 to a negative power is a division by zero, not an overflow.
inline double watched_power(double x, double y, bool& overflow) {
  const double result = std::pow(x, y);
  if (x != 0.0 && overflowed(result, x, y)) overflow = true;
  return result;
}

// A result held to the range of a double: an infinity becomes the largest
// double of its sign, as after an overflow report; other values stay.
double held_to_range(double value);

}  // namespace movilex
