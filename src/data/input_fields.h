#pragma once
// The prompts through which every number and yes/no answer is typed. Each
// draws its prompt at the cursor, reads and checks the answer, complains on
// the row below and asks again until the answer is acceptable. Below them,
// the reads of a file name and of a single key that every screen shares.

#include <cstddef>
#include <cstdint>
#include <string>

namespace movilex {

// Limits are inclusive; with no_low_limit nonzero only the high one counts.
int16_t input_integer(const char* prompt, int16_t no_low_limit, int16_t low, int16_t high);
double input_real(const char* prompt, int16_t no_low_limit, double low, double high);
// 1 for Y, 0 for N.
int16_t ask_yes_no(const char* prompt);
// Blanks width + 1 cells from (row, col) and leaves the cursor there.
void clear_field(int16_t row, int16_t col, int16_t width);

// A file or device name: one line typed at the cursor, echoed, of at most
// FILE_NAME_LIMIT characters.
constexpr std::size_t FILE_NAME_LIMIT = 127;
std::string input_file_name();

// One key from DOS's console input, as every single-key question reads it.
// A key without a character comes as two: this read gives 0, and the key's
// scan code stays with DOS for whatever reads the console next, a single key
// or a line (F1 leaves ';', Down 'P', PgDn 'Q').
enum class KeyEcho : bool { OFF, ON };
uint8_t read_single_key(KeyEcho echo);

// One key pressed after the call, taken whole, for a wait that must be
// answered by the user: a scan code still waiting from an earlier key is
// forgotten first, and the scan code of this key is taken with it. For
// waits where a leftover would hide a failure or act on unsaved data.
uint8_t read_whole_key();

}  // namespace movilex
