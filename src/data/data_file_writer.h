#pragma once
// Writes an array to a file or device as a data file: a count line "%d \n"
// and one line "%lf %e\n" a pair, CR LF after every line.

#include <cstdint>

namespace movilex {

void write_data_file(const double* x, const double* y, int16_t count);

}  // namespace movilex
