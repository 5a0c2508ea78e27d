#pragma once
// Start-up of the program as its C runtime did it: DOS loads the program into
// one block of memory; when that cannot hold its code, data and stack, it
// prints "not enough memory" and ends with status 2.

namespace movilex {

// Loads and runs `program_main`, giving back its exit status.
int start_program(int (*program_main)());

}  // namespace movilex

namespace movilex {

// Only the loading: DOS gives the program its block of memory. False when the
// pool cannot hold it. start_program() does this first; test harnesses that
// run single routines call it themselves.
bool load_program();

}  // namespace movilex
