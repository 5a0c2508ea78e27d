#pragma once
// Reads the first block of a data file into an array.

#include <cstdint>

namespace movilex {

// Gives back the count of the file's count line, or 0 when the user gave up.
int16_t read_data_file(double* x, double* y);

}  // namespace movilex
