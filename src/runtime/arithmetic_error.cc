#include "runtime/arithmetic_error.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "platform/machine.h"
#include "runtime/format.h"

namespace movilex {

namespace {

// The smallest magnitude that no longer rounds to FLT_MAX when stored to
// single precision: FLT_MAX plus half its last place. Exactly that value
// rounds up (FLT_MAX's last digit is odd), so it already overflows.
constexpr double SINGLE_OVERFLOW = static_cast<double>(FLT_MAX) + 0x1p103;

}  // namespace

void arithmetic_error(int number) {
  switch (number) {
    case ERRNO_FLOATING_POINT:
      print_text(format("errno=%d%s", number, "  *Error in Floating Point*"));
      break;
    case ERRNO_OVERFLOW: print_text(format("errno=%d%s", number, "  *Overflow*")); return;
    case ERRNO_DIVIDE_BY_ZERO:
      print_text(format("errno=%d%s", number, "  *Divide by Zero*"));
      break;
    default:
      // No other number is ever raised; should one be, it is shown bare
      // rather than passed off as one of the three.
      print_text(format("errno=%d", number));
      return;
  }
  print_text("\n");
  machine_terminate(machine(), 2);
}

double checked_divide(double a, double b) {
  if (b == 0.0) arithmetic_error(ERRNO_DIVIDE_BY_ZERO);
  double quotient = a / b;
  // A quotient of finite operands that is too large for a double is the
  // overflow of the table; the program goes on with the largest double.
  if (std::isinf(quotient) && std::isfinite(a) && std::isfinite(b)) {
    arithmetic_error(ERRNO_OVERFLOW);
    return std::signbit(quotient) ? -DBL_MAX : DBL_MAX;
  }
  return quotient;
}

float to_single(double value) {
  if (std::isnan(value)) return static_cast<float>(value);
  if (std::fabs(value) >= SINGLE_OVERFLOW) {
    arithmetic_error(ERRNO_OVERFLOW);
    return std::signbit(value) ? -FLT_MAX : FLT_MAX;
  }
  return static_cast<float>(value);
}

int16_t to_int16(double value) {
  double whole = std::trunc(value);
  if (std::isnan(value) || whole > INT16_MAX || whole < INT16_MIN) {
    arithmetic_error(ERRNO_OVERFLOW);
    return std::signbit(value) ? INT16_MIN : INT16_MAX;
  }
  return static_cast<int16_t>(whole);
}

double held_to_range(double value) {
  return std::isinf(value) ? std::copysign(DBL_MAX, value) : value;
}

}  // namespace movilex
