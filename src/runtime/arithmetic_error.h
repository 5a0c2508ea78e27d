#pragma once
// The arithmetic error reports of the program's floating-point library:
// "errno=" with the number and its message on the console.
//   30  "  *Error in Floating Point*"  line break, the program ends (status 2)
//   31  "  *Overflow*"                 no line break, the program goes on
//   32  "  *Divide by Zero*"           line break, the program ends (status 2)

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

// Overflow of the ordinary double arithmetic (products, sums, powers), which
// no single operation checks: the processor's floating-point environment
// records it, a result too large becoming an infinity. A step of the program
// clears the record before its arithmetic and asks afterwards, so that it
// reports errno 31 once however many of its results overflowed. Arithmetic
// on values that are already infinite records nothing.
void clear_overflow();
bool overflow_recorded();

// A result held to the range of a double: an infinity becomes the largest
// double of its sign, as after an overflow report; other values stay.
double held_to_range(double value);

}  // namespace movilex
