#pragma once
// The prompts through which every number and yes/no answer is typed. Each
// draws its prompt at the cursor, reads and checks the answer, complains on
// the row below and asks again until the answer is acceptable.

#include <cstdint>

namespace movilex {

// Limits are inclusive; with no_low_limit nonzero only the high one counts.
int16_t input_integer(const char* prompt, int16_t no_low_limit, int16_t low, int16_t high);
double input_real(const char* prompt, int16_t no_low_limit, double low, double high);
// 1 for Y, 0 for N.
int16_t ask_yes_no(const char* prompt);
// Blanks width + 1 cells from (row, col) and leaves the cursor there.
void clear_field(int16_t row, int16_t col, int16_t width);

}  // namespace movilex
