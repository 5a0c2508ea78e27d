#pragma once
// Typing a data set pair by pair, each pair shown in a framed box.

#include <cstdint>

#include "shell/console.h"

namespace movilex {

// The largest magnitude of an X or a Y typed for a pair, here and in an edit.
constexpr double PAIR_VALUE_LIMIT = 64000.0;

// Fills x and y from place 0 and gives back the count typed.
int16_t enter_data(double* x, double* y);

void draw_double_box(int16_t left, int16_t top, int16_t right, int16_t bottom, Attribute attribute);

}  // namespace movilex
