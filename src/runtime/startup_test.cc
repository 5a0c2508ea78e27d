#include "runtime/startup.h"

#include <gtest/gtest.h>

#include "platform/machine.h"
#include "support/session.h"

namespace movilex {
namespace {

using testing::Session;
using testing::SessionOptions;

struct ProgramRan {
  bool ran = false;
};

int program_giving_7() {
  machine().program_data<ProgramRan>().ran = true;
  return 7;
}

// Prefix, 32 KB of code and the 64 KB data segment.
constexpr uint16_t PROGRAM_PARAGRAPHS = 0x1810;

TEST(StartProgram, RunsTheProgramWhenItsMemoryFits) {
  // Just enough (with DOS's control paragraph in front of the block), and
  // the whole 640 KB.
  const uint16_t pools[] = {PROGRAM_PARAGRAPHS + 1, 0x9F00};
  for (uint16_t pool : pools) {
    SessionOptions o;
    o.pool_paragraphs = pool;
    Session s(o);
    EXPECT_EQ(start_program(program_giving_7), 7) << pool;
    EXPECT_TRUE(s.machine().program_data<ProgramRan>().ran);
    // The whole pool is the program's, and its stack tops its data segment.
    const DosMemoryState& mem = s.machine().memory;
    ASSERT_EQ(mem.blocks.size(), 1u);
    EXPECT_EQ(mem.blocks[0].paragraphs, pool - 1);
    EXPECT_EQ(mem.stack_segment, mem.program_segment_prefix + 0x0810);
    EXPECT_EQ(mem.stack_top, 0xFFFE);
    EXPECT_EQ((mem.stack_top >> 4) + mem.stack_segment + 1 - mem.program_segment_prefix,
              PROGRAM_PARAGRAPHS);
  }
}

TEST(StartProgram, SaysNotEnoughMemoryWhenTheProgramDoesNotFit) {
  SessionOptions o;
  o.pool_paragraphs = PROGRAM_PARAGRAPHS;
  Session s(o);
  EXPECT_EQ(start_program(program_giving_7), 2);
  EXPECT_FALSE(s.machine().program_data<ProgramRan>().ran);
  EXPECT_EQ(s.text_at(0, 0, 18), "not enough memory ");
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_EQ(s.cursor_col(), 0);
}

}  // namespace
}  // namespace movilex
