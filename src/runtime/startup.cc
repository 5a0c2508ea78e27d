#include "runtime/startup.h"

#include <cstdint>

#include "platform/dos_memory.h"
#include "platform/machine.h"
#include "runtime/format.h"

namespace movilex {

namespace {

// The program's memory as DOS loads it, in paragraphs from its program
// segment prefix: the prefix itself, 32 KB of code, then the 64 KB segment
// shared by static data, heap and stack, whose stack starts at the top.
constexpr uint16_t PREFIX_PARAGRAPHS = 0x0010;
constexpr uint16_t CODE_PARAGRAPHS = 0x0800;
constexpr uint16_t DATA_PARAGRAPHS = 0x1000;
constexpr uint16_t DATA_SEGMENT = PREFIX_PARAGRAPHS + CODE_PARAGRAPHS;
constexpr uint16_t PROGRAM_PARAGRAPHS = DATA_SEGMENT + DATA_PARAGRAPHS;
constexpr uint16_t STACK_TOP = 0xFFFE;

}  // namespace

bool load_program() {
  return dos_load_program(machine(), PROGRAM_PARAGRAPHS, DATA_SEGMENT, STACK_TOP);
}

int start_program(int (*program_main)()) {
  if (!load_program()) {
    // The runtime's message ends its line, so the command prompt that
    // follows starts on a line of its own.
    print_text("not enough memory\n");
    return 2;
  }
  return program_main();
}

}  // namespace movilex
