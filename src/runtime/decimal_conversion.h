#pragma once
// Correctly rounded conversions between doubles and decimal text, in the C
// locale's terms: the exact binary value rounded to nearest, ties to even.
//
// The standard library's std::to_chars and std::from_chars do it where the
// library has them for floating point; elsewhere (the browser build's C++
// library has them for integers only) the C library's snprintf and strtod,
// which are exact too. The C library's path is built on every target so that
// the tests and fuzz targets can hold the two to each other.

#include <string>
#include <string_view>

namespace movilex {

// A finite magnitude (not negative) as "%.*e" writes it ("1.50000e+00"),
// `precision` digits after the point.
std::string decimal_exponent_form(double magnitude, int precision);
// A finite magnitude (not negative) as "%.*f" writes it.
std::string decimal_fixed_form(double magnitude, int precision);
// The value of `number`, which is digits with at most one point (a digit at
// least) and an optional exponent (e or E, a sign, digits). False, with
// `value` untouched, when the magnitude lies beyond a double's range either
// way (too large, or too small to be told from zero).
bool decimal_value(std::string_view number, double& value);

namespace c_library {
std::string decimal_exponent_form(double magnitude, int precision);
std::string decimal_fixed_form(double magnitude, int precision);
bool decimal_value(std::string_view number, double& value);
}  // namespace c_library

}  // namespace movilex
