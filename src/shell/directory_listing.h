#pragma once
// The directory of drive A:, B: or C:, listed by the command interpreter run
// as a child program.

#include <cstdint>

namespace movilex {

// drive: 1 for A, 2 for B, 3 for C.
void list_directory(int16_t drive);

}  // namespace movilex
