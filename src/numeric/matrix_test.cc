/*
 * Exercises the DOS-backed matrices from three sides: the shape derived into a record, the bytes
 * found in the memory pool, and the blocks DOS lists afterwards. Each test works inside its own
 * session's run, since the library's error code, its trimmed flag and the fit's two records belong
 * to the running machine. The error code outlives the failure that set it, so failing cases either
 * get a session each or follow the checks that need it at 0. Several tests read the pool directly,
 * so that an addressing mistake shared by put and get cannot cancel itself out.
 */
#include "numeric/matrix.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/dos_memory.h"
#include "platform/machine.h"
#include "support/session.h"

namespace movilex {
namespace {

using testing::Session;
using testing::SessionOptions;

// The program block after the once-per-run cut: prefix, code and the 64 KB
// data segment.
constexpr uint16_t PROGRAM_PARAGRAPHS = 0x1810;

// Fills the whole pool with a pattern, as memory that DOS hands out holds
// whatever was there before.
void scribble_pool(Machine& m) {
  // Segments count 16-byte paragraphs, so their difference times 16 is the pool's length in bytes.
  // The fill value is not zero, which makes a byte missed by a later clear show up.
  uint32_t bytes = uint32_t(m.memory.end_segment - m.memory.first_segment) * 16;
  std::memset(dos_memory_at(m, m.memory.first_segment, 0, bytes), 0xA5, bytes);
}

// Finds only a block that begins exactly at the segment, not one that contains it. The pointer
// leads into the machine's own list, so look the block up again after an allocation or a release.
const MemoryBlock* block_at(const Machine& m, uint16_t segment) {
  for (const MemoryBlock& b : m.memory.blocks) {
    if (b.segment == segment) return &b;
  }
  return nullptr;
}

// The numbers follow from 512 rows of 15 doubles: 7,680 elements of 8 bytes are 61,440 bytes, or
// 3,840 paragraphs.
TEST(Matrix, TheFitMatricesTakeTheirShapeAndAZeroFilledBlock) {
  Session s;
  s.run([&] {
    Machine& m = machine();
    scribble_pool(m);
    for (Matrix* record : {&fit_normal_matrix(), &fit_power_matrix()}) {
      EXPECT_EQ(record->kind, MATRIX_DOUBLE);
      EXPECT_EQ(record->rank, 0);
      ASSERT_EQ(matrix_allocate(*record), 0);
      EXPECT_EQ(record->rank, 2);
      EXPECT_EQ(record->stride[0], 15u);
      EXPECT_EQ(record->stride[1], 1u);
      EXPECT_EQ(record->size, 61440u);
      const MemoryBlock* block = block_at(m, record->block);
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(block->paragraphs, 3840);
      // First, middle and last places are sampled. matrix_get gives 0.0 on an error too, so these
      // zeros mean something only because the allocation returned 0 and the indices are within the
      // extents.
      for (int16_t i : std::to_array<int16_t>({0, 200, 511})) {
        for (int16_t j : std::to_array<int16_t>({0, 7, 14}))
          EXPECT_EQ(matrix_get(*record, i, j), 0.0);
      }
    }
    // The program's own block was cut to the top of its stack on the way.
    const MemoryBlock* program = block_at(m, m.memory.program_segment_prefix);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->paragraphs, PROGRAM_PARAGRAPHS);
  });
}

TEST(Matrix, ElementsLieRowByRowInTheBlock) {
  Session s;
  s.run([&] {
    Matrix& a = fit_normal_matrix();
    ASSERT_EQ(matrix_allocate(a), 0);
    const int16_t i = 300, j = 11;
    std::optional<MatrixPlace> place = matrix_element_address(a, i, j);
    ASSERT_TRUE(place.has_value());
    EXPECT_LT(place->offset, 16);
    // For row 300, column 11 this is element 4,511 at byte 36,088, which is 2,255 paragraphs and 8
    // bytes into the block. The addresses are compared in linear form because many segment and
    // offset pairs name the same byte.
    uint32_t byte = (15u * i + j) * 8;
    EXPECT_EQ(uint32_t(place->segment) * 16 + place->offset, uint32_t(a.block) * 16 + byte);

    EXPECT_EQ(matrix_put(a, -2.75, i, j), 0);
    double stored;
    std::memcpy(&stored, dos_memory_at(machine(), a.block, 0, 61440) + byte, sizeof stored);
    EXPECT_EQ(stored, -2.75);
    EXPECT_EQ(matrix_get(a, i, j), -2.75);
  });
}

TEST(Matrix, ABlockBeyond64KIsClearedAndReachedThroughout) {
  Session s;
  s.run([&] {
    scribble_pool(machine());
    // 3 x 100 x 50 doubles: 120,000 bytes, 7,500 paragraphs.
    Matrix big{MATRIX_DOUBLE, 0, 0, {3, 100, 50}};
    ASSERT_EQ(matrix_allocate(big), 0);
    EXPECT_EQ(big.rank, 3);
    EXPECT_EQ(big.stride[0], 5000u);
    EXPECT_EQ(big.stride[1], 50u);
    EXPECT_EQ(big.stride[2], 1u);
    EXPECT_EQ(big.size, 120000u);
    const uint8_t* bytes = dos_memory_at(machine(), big.block, 0, big.size);
    ASSERT_NE(bytes, nullptr);
    // Clearing goes in pieces of at most 64 KB: here 4,096 paragraphs, then the remaining 3,404.
    // Checking each byte covers both pieces and the seam between them.
    for (uint32_t b = 0; b < big.size; ++b) ASSERT_EQ(bytes[b], 0) << b;

    // The last element of all: 2 * 5000 + 99 * 50 + 49 = 14,999, at byte 119,992, well past the
    // first 64 KB. The next one, element 6,557 at byte 52,456, lies below that limit.
    EXPECT_EQ(matrix_put(big, 9.5, 2, 99, 49), 0);
    EXPECT_EQ(matrix_put(big, 1.25, 1, 31, 7), 0);
    EXPECT_EQ(matrix_get(big, 2, 99, 49), 9.5);
    EXPECT_EQ(matrix_get(big, 1, 31, 7), 1.25);
    EXPECT_EQ(matrix_get(big, 0, 0, 0), 0.0);
  });
}

// A view reaches the elements the full way reaches, and is had only where
// no access within its bounds could fail.
TEST(Matrix, AViewIsHadOnlyWhereNoAccessCanFail) {
  Session s;
  s.run([&] {
    MatrixLibrary& lib = matrix_library();
    Matrix& a = fit_normal_matrix();
    MatrixView view;
    EXPECT_FALSE(matrix_view(lib, a, 0, 0, view));  // no block yet
    ASSERT_EQ(matrix_allocate(a), 0);
    ASSERT_TRUE(matrix_view(lib, a, 511, 14, view));
    EXPECT_EQ(matrix_put(view, -2.75, 300, 11), 0);
    EXPECT_EQ(matrix_get(a, 300, 11), -2.75);
    EXPECT_EQ(matrix_put(a, 6.5, 511, 14), 0);
    EXPECT_EQ(matrix_get(view, 511, 14), 6.5);

    // The bounds passed are the last indices to be used, not counts, so 511 and 14 were accepted
    // and one more in either is refused.
    EXPECT_FALSE(matrix_view(lib, a, 512, 14, view));
    EXPECT_FALSE(matrix_view(lib, a, 511, 15, view));
    EXPECT_FALSE(matrix_view(lib, a, -1, 3, view));
    // A float record gets its block but no storage pointer, and that is what refuses the view. The
    // cube below has the pointer and fails on its rank.
    Matrix singles{MATRIX_FLOAT, 0, 0, {10, 10, 0}};
    ASSERT_EQ(matrix_allocate(singles), 0);
    EXPECT_FALSE(matrix_view(lib, singles, 1, 1, view));
    Matrix cube{MATRIX_DOUBLE, 0, 0, {2, 2, 2}};
    ASSERT_EQ(matrix_allocate(cube), 0);
    EXPECT_FALSE(matrix_view(lib, cube, 1, 1, view));
    // Still granted, which shows that the refusals above left the error code at 0.
    EXPECT_TRUE(matrix_view(lib, a, 0, 0, view));
    EXPECT_EQ(matrix_get(a, 512, 0), 0.0);  // an error is set
    EXPECT_FALSE(matrix_view(lib, a, 0, 0, view));
  });
}

TEST(Matrix, FloatElementsAreStoredInSinglePrecision) {
  Session s;
  s.run([&] {
    Matrix f{MATRIX_FLOAT, 0, 0, {10, 0, 0}};
    // The record has no storage pointer, so the put takes the full way, which allocates when the
    // rank is 0.
    EXPECT_EQ(matrix_put(f, 0.1, 9), 0);  // the first access allocates
    EXPECT_EQ(f.rank, 1);
    EXPECT_EQ(f.size, 40u);
    EXPECT_EQ(matrix_get(f, 9), double(0.1f));
    EXPECT_NE(matrix_get(f, 9), 0.1);
  });
}

TEST(Matrix, AFailedAccessDisablesEveryLaterOne) {
  struct Case {
    const char* what;
    int16_t i, j;
  };
  const Case cases[] = {{"row 512", 512, 0},
                        {"column 15", 0, 15},
                        {"negative row", -1, 0},
                        {"negative column", 3, -2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.run([&] {
      Matrix& a = fit_normal_matrix();
      Matrix& b = fit_power_matrix();
      // Gives b its block and a value before anything fails, so the 0.0 read from it later comes
      // from the error code and not from an empty matrix.
      ASSERT_EQ(matrix_put(b, 4.0, 1, 1), 0);
      EXPECT_EQ(matrix_put(a, 1.0, c.i, c.j), MATRIX_BAD_INDEX);
      EXPECT_EQ(matrix_error(), MATRIX_BAD_INDEX);
      EXPECT_EQ(matrix_get(a, c.i, c.j), 0.0);
      // Nothing works any more, in either matrix, and the code stays.
      EXPECT_EQ(matrix_get(b, 1, 1), 0.0);
      EXPECT_EQ(matrix_put(b, 5.0, 2, 2), MATRIX_BAD_INDEX);
      EXPECT_EQ(matrix_clear(b), MATRIX_BAD_INDEX);
      // The release still empties b; only its return value is the old code. The allocation after
      // it therefore starts from rank 0, and gets the old code from the clear that ends it.
      EXPECT_EQ(matrix_release(b), MATRIX_BAD_INDEX);
      EXPECT_EQ(matrix_allocate(b), MATRIX_BAD_INDEX);
      EXPECT_EQ(matrix_error(), MATRIX_BAD_INDEX);
    });
  }
}

TEST(Matrix, ReleaseEmptiesTheRecordOnceAndGivesTheBlockBack) {
  Session s;
  s.run([&] {
    Machine& m = machine();
    Matrix& a = fit_normal_matrix();
    EXPECT_EQ(matrix_get(a, 5, 5), 0.0);  // allocates the empty record
    EXPECT_NE(a.block, 0);
    const size_t blocks = m.memory.blocks.size();
    EXPECT_EQ(matrix_release(a), 0);
    EXPECT_EQ(a.rank, 0);
    EXPECT_EQ(a.block, 0);
    EXPECT_EQ(m.memory.blocks.size(), blocks - 1);
    EXPECT_EQ(matrix_release(a), MATRIX_NO_SHAPE);
  });
}

TEST(Matrix, ShapesWithoutElementsAreRefused) {
  const Matrix shapes[] = {{MATRIX_DOUBLE, 0, 0, {0, 0, 0}}, {MATRIX_DOUBLE, 0, 0, {5, 0, 7}}};
  // Taken by copy, because matrix_allocate writes rank and strides into the record even when it
  // refuses. For 5, 0, 7 the last extent makes the rank 3, and the product of 0 is then refused
  // before DOS is asked.
  for (Matrix shape : shapes) {
    Session s;
    s.run([&] {
      EXPECT_EQ(matrix_allocate(shape), MATRIX_NO_SHAPE);
      EXPECT_EQ(shape.block, 0);
      EXPECT_EQ(matrix_error(), MATRIX_NO_SHAPE);
    });
  }
}

TEST(Matrix, AnElementWithoutABlockIsReported) {
  Session s;
  s.run([&] {
    // Filled in by hand as a shape already derived, 16 doubles in 128 bytes, but with block 0.
    Matrix a{MATRIX_DOUBLE, 2, 0, {4, 4, 0}, {4, 1, 0}, 128};
    EXPECT_FALSE(matrix_element_address(a, 1, 1).has_value());
    EXPECT_EQ(matrix_error(), MATRIX_NO_BLOCK);
  });
}

TEST(Matrix, NotEnoughMemoryLeavesARankAndNoBlock) {
  SessionOptions o;
  // The program, its control paragraph and room for one matrix and a half.
  o.pool_paragraphs = PROGRAM_PARAGRAPHS + 1 + 3841 + 2000;
  Session s(o);
  s.run([&] {
    Machine& m = machine();
    Matrix& a = fit_normal_matrix();
    Matrix& b = fit_power_matrix();
    EXPECT_EQ(matrix_allocate(a), 0);
    EXPECT_EQ(matrix_allocate(b), DOS_ERROR_INSUFFICIENT_MEMORY);
    // The rank is derived before DOS is asked, so it survives the refusal, and the release below
    // finds a record to empty instead of reporting MATRIX_NO_SHAPE. With block 0 that release
    // frees nothing.
    EXPECT_EQ(b.rank, 2);
    EXPECT_EQ(b.block, 0);
    const size_t blocks = m.memory.blocks.size();
    EXPECT_EQ(matrix_release(b), DOS_ERROR_INSUFFICIENT_MEMORY);
    EXPECT_EQ(b.rank, 0);
    EXPECT_EQ(m.memory.blocks.size(), blocks);
    // The block is given back although the call returns the earlier code: a non-zero result here
    // does not mean that the release failed.
    EXPECT_EQ(matrix_release(a), DOS_ERROR_INSUFFICIENT_MEMORY);
    EXPECT_EQ(m.memory.blocks.size(), blocks - 1);
  });
}

TEST(Matrix, TheProgramBlockIsCutOnceDOSAcceptsIt) {
  Session s;
  s.run([&] {
    Machine& m = machine();
    const uint16_t program = m.memory.program_segment_prefix;
    // Without its program block DOS refuses the cut, and the request fails.
    m.memory.program_segment_prefix = 0x7000;
    // A refused cut leaves program_block_trimmed false, so the next request tries it again.
    EXPECT_EQ(memory_allocate_paragraphs(10), 0);
    EXPECT_EQ(matrix_error(), DOS_ERROR_INVALID_BLOCK);
    m.memory.program_segment_prefix = program;
    matrix_error() = 0;  // a fresh start, only to see the next call try again

    uint16_t first = memory_allocate_paragraphs(10);
    // The extra paragraph is the control paragraph that precedes a block.
    EXPECT_EQ(first, program + PROGRAM_PARAGRAPHS + 1);
    // Grown back, the program block would be cut again if the cut were
    // repeated; it is not, so no room is left.
    ASSERT_EQ(dos_free(m, first), 0);
    ASSERT_EQ(dos_resize(m, program, uint16_t(m.memory.end_segment - program)).error, 0);
    EXPECT_EQ(memory_allocate_paragraphs(10), 0);
    EXPECT_EQ(matrix_error(), DOS_ERROR_INSUFFICIENT_MEMORY);
  });
}

TEST(Matrix, MemoryServicesReportDOSRefusals) {
  Session s;
  s.run([&] {
    // A result of 0 alone is not a failure: for a count of 0 the error code stays at 0 as well.
    EXPECT_EQ(memory_allocate_paragraphs(0), 0);
    EXPECT_EQ(matrix_error(), 0);
    uint16_t block = memory_allocate_paragraphs(16);
    ASSERT_NE(block, 0);
    EXPECT_EQ(memory_free_block(block), 1);
    EXPECT_EQ(matrix_error(), 0);
    EXPECT_EQ(memory_free_block(block), 0);
    EXPECT_EQ(matrix_error(), DOS_ERROR_INVALID_BLOCK);
  });
}

}  // namespace
}  // namespace movilex
