#include "numeric/matrix.h"

#include <cstring>

#include "platform/dos_memory.h"
#include "platform/machine.h"
#include "runtime/arithmetic_error.h"

namespace movilex {

namespace {

constexpr uint16_t PARAGRAPHS_PER_64K = 4096;
// The most a 16-bit paragraph count can ask DOS for.
constexpr uint64_t LARGEST_BLOCK_BYTES = uint64_t(0xFFFF) * 16;

uint16_t paragraphs_of(const Matrix& record) {
  return uint16_t(((record.size - 1) >> 4) + 1);
}

// One index against its extent: compared as unsigned, so that a negative
// index is out of range too.
bool index_within(uint16_t& error, int16_t index, uint16_t extent, uint32_t stride,
                  uint32_t& offset) {
  if (uint16_t(index) >= extent) {
    error = MATRIX_BAD_INDEX;
    return false;
  }
  offset += uint32_t(uint16_t(index)) * stride;
  return true;
}

// The place of an element as a byte offset from the block's start, or false
// (with the error set) where there is none. Only `rank` indices are read.
bool element_offset(uint16_t& error, const Matrix& record, int16_t i0, int16_t i1, int16_t i2,
                    uint32_t& bytes) {
  if (record.block == 0) {
    error = MATRIX_NO_BLOCK;
    return false;
  }
  uint32_t offset = 0;
  if (record.rank >= 1 && !index_within(error, i0, record.extent[0], record.stride[0], offset)) {
    return false;
  }
  if (record.rank >= 2 && !index_within(error, i1, record.extent[1], record.stride[1], offset)) {
    return false;
  }
  if (record.rank >= 3 && !index_within(error, i2, record.extent[2], record.stride[2], offset)) {
    return false;
  }
  bytes = offset << (record.kind & 0x0F);
  return true;
}

// A 20-bit address, as the 8086 forms it, normalised so that the offset
// stays below one paragraph.
MatrixPlace place_of(const Matrix& record, uint32_t bytes) {
  const uint32_t address = ((uint32_t(record.block) << 4) + bytes) & 0xFFFFF;
  return MatrixPlace{uint16_t(address >> 4), uint16_t(address & 0x0F)};
}

// The bytes of one element, or null (with the error set) where there is no
// element to reach.
uint8_t* element_bytes(uint16_t& error, const Matrix& record, int16_t i0, int16_t i1, int16_t i2) {
  uint32_t offset;
  if (!element_offset(error, record, i0, i1, i2, offset)) return nullptr;
  const MatrixPlace place = place_of(record, offset);
  uint8_t* bytes =
      dos_memory_at(machine(), place.segment, place.offset, 1u << (record.kind & 0x0F));
  // Only a kind with an odd element size can reach past the pool.
  if (!bytes) error = MATRIX_BAD_INDEX;
  return bytes;
}

}  // namespace

MatrixLibrary& matrix_library() {
  return machine().program_data<MatrixLibrary>();
}
uint16_t& matrix_error() {
  return matrix_library().error;
}
Matrix& fit_normal_matrix() {
  return matrix_library().fit_normal;
}
Matrix& fit_power_matrix() {
  return matrix_library().fit_power;
}

uint16_t matrix_allocate(Matrix& record) {
  uint16_t& error = matrix_error();
  record.rank = record.extent[2] != 0   ? 3
                : record.extent[1] != 0 ? 2
                : record.extent[0] != 0 ? 1
                                        : 0;
  if (record.rank == 0) return error = MATRIX_NO_SHAPE;

  // The running product is kept wide so that a shape no block could hold is
  // seen as such instead of wrapping round.
  uint64_t count = 1;
  for (int d = record.rank - 1; d >= 0; --d) {
    record.stride[d] = uint32_t(count);
    count *= record.extent[d];
  }
  // The dimensions past the rank move nothing (the quick path relies on it).
  for (int d = record.rank; d < 3; ++d) record.stride[d] = 0;
  // A zero extent before a non-zero one leaves no elements at all.
  if (count == 0) return error = MATRIX_NO_SHAPE;
  const uint64_t bytes = count << (record.kind & 0x0F);
  if (bytes > LARGEST_BLOCK_BYTES) return error = DOS_ERROR_INSUFFICIENT_MEMORY;
  record.size = uint32_t(bytes);

  record.block = memory_allocate_paragraphs(paragraphs_of(record));
  record.storage = record.block != 0 && record.kind == MATRIX_DOUBLE
                       ? dos_memory_at(machine(), record.block, 0, record.size)
                       : nullptr;
  if (record.block == 0) return error;
  return matrix_clear(record);
}

uint16_t matrix_clear(Matrix& record) {
  uint16_t& error = matrix_error();
  if (error != 0) return error;
  if (record.rank == 0 && matrix_allocate(record) != 0) return error;

  Machine& m = machine();
  uint16_t remaining = paragraphs_of(record);
  uint16_t segment = record.block;
  while (remaining >= PARAGRAPHS_PER_64K) {
    dos_memory_clear(m, segment, 0x10000);
    segment = uint16_t(segment + PARAGRAPHS_PER_64K);
    remaining = uint16_t(remaining - PARAGRAPHS_PER_64K);
  }
  if (remaining > 0) dos_memory_clear(m, segment, uint32_t(remaining) * 16);
  return error;
}

std::optional<MatrixPlace> matrix_element_address(Matrix& record, int16_t i0, int16_t i1,
                                                  int16_t i2) {
  uint32_t offset;
  if (!element_offset(matrix_error(), record, i0, i1, i2, offset)) return std::nullopt;
  return place_of(record, offset);
}

double matrix_get_by_address(MatrixLibrary& library, Matrix& record, int16_t i0, int16_t i1,
                             int16_t i2) {
  uint16_t& error = library.error;
  if (error != 0) return 0.0;
  if (record.rank == 0 && matrix_allocate(record) != 0) return 0.0;
  const uint8_t* bytes = element_bytes(error, record, i0, i1, i2);
  if (!bytes) return 0.0;
  switch (record.kind) {
    case MATRIX_FLOAT: {
      float value;
      std::memcpy(&value, bytes, sizeof value);
      return value;
    }
    case MATRIX_DOUBLE: {
      double value;
      std::memcpy(&value, bytes, sizeof value);
      return value;
    }
    default: error = MATRIX_BAD_INDEX; return 0.0;
  }
}

uint16_t matrix_put_by_address(MatrixLibrary& library, Matrix& record, double value, int16_t i0,
                               int16_t i1, int16_t i2) {
  uint16_t& error = library.error;
  if (error != 0) return error;
  if (record.rank == 0 && matrix_allocate(record) != 0) return error;
  uint8_t* bytes = element_bytes(error, record, i0, i1, i2);
  if (!bytes) return error;
  switch (record.kind) {
    case MATRIX_FLOAT: {
      const float single = to_single(value);
      std::memcpy(bytes, &single, sizeof single);
      break;
    }
    case MATRIX_DOUBLE: std::memcpy(bytes, &value, sizeof value); break;
    default: error = MATRIX_BAD_INDEX; break;
  }
  return error;
}

double matrix_get(Matrix& record, int16_t i0, int16_t i1, int16_t i2) {
  return matrix_get(matrix_library(), record, i0, i1, i2);
}

uint16_t matrix_put(Matrix& record, double value, int16_t i0, int16_t i1, int16_t i2) {
  return matrix_put(matrix_library(), record, value, i0, i1, i2);
}

bool matrix_view(const MatrixLibrary& library, const Matrix& record, int16_t last_row,
                 int16_t last_column, MatrixView& view) {
  // Rank 2 gives the last dimension stride 1; the storage is there only for
  // a double record with its block.
  const bool quick = library.error == 0 && record.storage != nullptr && record.rank == 2 &&
                     last_row >= 0 && last_column >= 0 && uint16_t(last_row) < record.extent[0] &&
                     uint16_t(last_column) < record.extent[1];
  if (!quick) return false;
  view.storage = reinterpret_cast<double*>(record.storage);
  view.row_stride = record.stride[0];
  return true;
}

uint16_t matrix_release(Matrix& record) {
  uint16_t& error = matrix_error();
  if (record.rank == 0) {
    error = MATRIX_NO_SHAPE;
  } else {
    // A refusal by DOS stays in the error code; the record is emptied anyway.
    if (record.block != 0) memory_free_block(record.block);
    record.block = 0;
    record.storage = nullptr;
    record.rank = 0;
  }
  return error;
}

uint16_t memory_allocate_paragraphs(uint16_t paragraphs) {
  MatrixLibrary& library = matrix_library();
  // DOS gave the program all free memory when it loaded it; nothing can be
  // had until that block is cut down, which is done once per run.
  if (!library.program_block_trimmed) {
    if (const uint16_t refused = memory_trim_program_block()) {
      library.error = refused;
      return 0;
    }
    library.program_block_trimmed = true;
  }
  if (paragraphs == 0) return 0;
  const DosMemoryResult result = dos_allocate(machine(), paragraphs);
  if (result.error != 0) {
    library.error = result.error;
    return 0;
  }
  return result.segment;
}

int16_t memory_free_block(uint16_t segment) {
  if (const uint16_t refused = dos_free(machine(), segment)) {
    matrix_error() = refused;
    return 0;
  }
  return 1;
}

uint16_t memory_trim_program_block() {
  Machine& m = machine();
  const DosMemoryState& mem = m.memory;
  const uint16_t paragraphs =
      uint16_t((mem.stack_top >> 4) + mem.stack_segment + 1 - mem.program_segment_prefix);
  return dos_resize(m, mem.program_segment_prefix, paragraphs).error;
}

}  // namespace movilex
