#pragma once
// Lists an array, changes one pair on request and offers to file the result.

#include <cstdint>

namespace movilex {

void display_edit_array(double* x, double* y, int16_t count);

}  // namespace movilex
