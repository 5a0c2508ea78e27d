#pragma once
// The data that the user works on, owned by the main loop for the whole run.

#include <array>
#include <cstdint>

namespace movilex {

constexpr int16_t ARRAY_CAPACITY = 512;
constexpr int COEFFICIENT_CAPACITY = 32;  // elements 0 to 31; element 0 unused

struct PointArray {
  std::array<double, ARRAY_CAPACITY> x{};
  std::array<double, ARRAY_CAPACITY> y{};
  int16_t count = 0;
};

struct Workspace {
  PointArray array1;
  PointArray array2;
  std::array<double, ARRAY_CAPACITY> residuals{};
  // Element 1 is the constant term, element k + 1 the coefficient of x^k.
  std::array<double, COEFFICIENT_CAPACITY> coefficients{};
  int16_t coefficient_count = 0;
  int16_t fit_degree = 0;
  int16_t spline_intervals = 0;
  int16_t array1_loaded = 0;
  int16_t array1_user_fn = 0;
  int16_t array2_loaded = 0;
  int16_t array2_from_file = 0;
  int16_t array2_poly_fit = 0;
  int16_t array2_cubic_fit = 0;
  // Values of the evaluation screens.
  double x_first = 0.0;
  double x_last = 0.0;
  double x_step = 0.0;
  double x_current = 0.0;
  double interp_x = 0.0;
  double interp_y = 0.0;
};

// The word shown for each array on the status line of Menu #2; null where
// nothing is written (Array #1 without data).
const char* array1_status(const Workspace& w);
const char* array2_status(const Workspace& w);

}  // namespace movilex
