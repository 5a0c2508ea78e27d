#include "platform/dos_memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/machine.h"
#include "support/session.h"

namespace movilex {
namespace {

using testing::Session;
using testing::SessionOptions;

// A pool of 1000 paragraphs from segment 0x0100; every block costs one
// control paragraph more than it holds.
SessionOptions small_pool() {
  SessionOptions o;
  o.pool_paragraphs = 1000;
  return o;
}

TEST(DosMemory, AllocatesFirstFitBehindEachControlParagraph) {
  Session s(small_pool());
  Machine& m = s.machine();
  DosMemoryResult a = dos_allocate(m, 100);
  DosMemoryResult b = dos_allocate(m, 200);
  DosMemoryResult c = dos_allocate(m, 50);
  EXPECT_EQ(a.error, 0);
  EXPECT_EQ(a.segment, 0x0101);
  EXPECT_EQ(b.segment, 0x0101 + 101);
  EXPECT_EQ(c.segment, 0x0101 + 101 + 201);

  // The first hole that is large enough takes the request: 100 + 1 freed
  // at the start holds 100 but not 101.
  EXPECT_EQ(dos_free(m, a.segment), 0);
  EXPECT_EQ(dos_allocate(m, 101).segment, c.segment + 51);
  EXPECT_EQ(dos_allocate(m, 100).segment, 0x0101);
  ASSERT_EQ(m.memory.blocks.size(), 4u);
  for (size_t i = 1; i < m.memory.blocks.size(); ++i) {
    EXPECT_LT(m.memory.blocks[i - 1].segment, m.memory.blocks[i].segment);
  }
}

TEST(DosMemory, RefusesWithTheLargestBlockThatWouldBeFree) {
  Session s(small_pool());
  Machine& m = s.machine();
  ASSERT_EQ(dos_allocate(m, 400).error, 0);  // 401 used, 599 left
  DosMemoryResult r = dos_allocate(m, 599);
  EXPECT_EQ(r.error, DOS_ERROR_INSUFFICIENT_MEMORY);
  EXPECT_EQ(r.segment, 0);
  EXPECT_EQ(r.largest, 598);
  EXPECT_EQ(dos_allocate(m, 598).error, 0);
  r = dos_allocate(m, 0);  // even an empty block needs its control paragraph
  EXPECT_EQ(r.error, DOS_ERROR_INSUFFICIENT_MEMORY);
  EXPECT_EQ(r.largest, 0);
}

TEST(DosMemory, FreeAndResizeKnowOnlyTheirOwnBlocks) {
  Session s(small_pool());
  Machine& m = s.machine();
  uint16_t a = dos_allocate(m, 100).segment;
  uint16_t b = dos_allocate(m, 100).segment;
  EXPECT_EQ(dos_free(m, uint16_t(a + 1)), DOS_ERROR_INVALID_BLOCK);
  EXPECT_EQ(dos_resize(m, 0x9000, 10).error, DOS_ERROR_INVALID_BLOCK);

  // Growing stops at the next block's control paragraph.
  DosMemoryResult grow = dos_resize(m, a, 101);
  EXPECT_EQ(grow.error, DOS_ERROR_INSUFFICIENT_MEMORY);
  EXPECT_EQ(grow.largest, 100);
  EXPECT_EQ(dos_resize(m, a, 20).error, 0);
  EXPECT_EQ(dos_allocate(m, 79).segment, a + 21);
  // The last block may grow to the end of the pool.
  EXPECT_EQ(dos_resize(m, b, uint16_t(0x0100 + 1000 - b)).error, 0);
  EXPECT_EQ(dos_resize(m, b, uint16_t(0x0100 + 1001 - b)).error, DOS_ERROR_INSUFFICIENT_MEMORY);

  EXPECT_EQ(dos_free(m, b), 0);
  EXPECT_EQ(dos_free(m, b), DOS_ERROR_INVALID_BLOCK);
}

TEST(DosMemory, LoadsTheProgramIntoAllFreeMemory) {
  Session s(small_pool());
  Machine& m = s.machine();
  EXPECT_FALSE(dos_load_program(m, 1000, 0x10, 0x100));  // 999 is all there is
  EXPECT_EQ(m.memory.program_segment_prefix, 0);
  EXPECT_TRUE(m.memory.blocks.empty());

  ASSERT_TRUE(dos_load_program(m, 999, 0x10, 0x100));
  EXPECT_EQ(m.memory.program_segment_prefix, 0x0101);
  EXPECT_EQ(m.memory.stack_segment, 0x0111);
  EXPECT_EQ(m.memory.stack_top, 0x100);
  ASSERT_EQ(m.memory.blocks.size(), 1u);
  EXPECT_EQ(m.memory.blocks[0].paragraphs, 999);
  EXPECT_EQ(dos_allocate(m, 0).error, DOS_ERROR_INSUFFICIENT_MEMORY);

  // Loading again replaces the program loaded before.
  ASSERT_TRUE(dos_load_program(m, 500, 0x10, 0x100));
  EXPECT_EQ(m.memory.blocks.size(), 1u);
  EXPECT_EQ(m.memory.blocks[0].paragraphs, 999);
}

TEST(DosMemory, BytesAreReachedWithinThePoolOnlyAndMadeOnFirstUse) {
  Session s(small_pool());
  Machine& m = s.machine();
  ASSERT_TRUE(dos_load_program(m, 999, 0x10, 0x100));
  EXPECT_TRUE(m.memory.ram.empty());

  uint8_t* first = dos_memory_at(m, 0x0100, 0, 16);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(m.memory.ram.empty());
  // The same byte by two segment:offset spellings.
  first[0x25] = 0xAB;
  EXPECT_EQ(*dos_memory_at(m, 0x0102, 0x05, 1), 0xAB);

  const uint16_t end = 0x0100 + 1000;
  EXPECT_NE(dos_memory_at(m, uint16_t(end - 1), 0, 16), nullptr);
  EXPECT_EQ(dos_memory_at(m, uint16_t(end - 1), 1, 16), nullptr);
  EXPECT_EQ(dos_memory_at(m, 0x00FF, 15, 1), nullptr);
  EXPECT_EQ(dos_memory_at(m, 0x00FF, 16, 1), first);
}

// Clearing hands whole pages back to the system and writes the part-pages at
// the ends: every byte of the range reads zero afterwards, whatever was
// there, and the bytes beside it keep theirs.
TEST(DosMemory, AClearedRangeIsZeroAndItsNeighboursKeepTheirBytes) {
  Session s(small_pool());
  Machine& m = s.machine();
  ASSERT_TRUE(dos_load_program(m, 999, 0x10, 0x100));
  const uint32_t pool = 1000 * 16;
  uint8_t* bytes = dos_memory_at(m, 0x0100, 0, pool);
  ASSERT_NE(bytes, nullptr);
  struct Case {
    uint16_t segment;
    uint32_t length;
  };
  // Within a page, across one boundary, and over several whole pages from
  // an odd paragraph.
  for (const Case c : {Case{0x0101, 48}, Case{0x01F0, 0x300}, Case{0x0133, 0x2A10}}) {
    std::memset(bytes, 0x5A, pool);
    ASSERT_TRUE(dos_memory_clear(m, c.segment, c.length));
    const uint32_t from = uint32_t(c.segment - 0x0100) * 16, to = from + c.length;
    for (uint32_t i = 0; i < pool; ++i) {
      ASSERT_EQ(bytes[i], i >= from && i < to ? 0 : 0x5A)
          << "byte " << i << " of a clear of " << c.length << " at " << c.segment;
    }
  }
  // Beyond the pool: nothing is changed.
  std::memset(bytes, 0x5A, pool);
  EXPECT_FALSE(dos_memory_clear(m, uint16_t(0x0100 + 999), 32));
  EXPECT_EQ(bytes[pool - 1], 0x5A);
}

}  // namespace
}  // namespace movilex
