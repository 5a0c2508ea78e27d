#pragma once
// Point sets and answers shared by the plotter's tests.

#include <cstdint>
#include <vector>

namespace movilex::testing {

// The answers to the plotter's first questions: graphics mode 2; or graphics
// mode 1 with background answer 0, foreground answer 1 and plot colour 2.
constexpr const char* MODE_2 = "\"2\" Enter";
constexpr const char* MODE_1 = "\"1\" Enter \"0\" Enter \"1\" Enter \"2\" Enter";

struct Points {
  std::vector<double> x, y;
  int16_t count() const { return int16_t(x.size()); }
};

// X = -5 .. 5, Y = X / 5: both zero lines in the window; in mode 6 the scales
// are 53.3 and 88.5 pixels a unit, so the cross-hair's values are easy to follow.
inline Points across_zero() {
  Points p;
  for (int i = -5; i <= 5; ++i) {
    p.x.push_back(i);
    p.y.push_back(i / 5.0);
  }
  return p;
}

}  // namespace movilex::testing
