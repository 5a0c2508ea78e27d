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

// The library's static data.
struct MatrixStatics {
  uint16_t error = 0;
  bool program_block_trimmed = false;  // set once DOS has accepted the cut
  Matrix fit_normal{MATRIX_DOUBLE, 0, 0, {512, 15, 0}};
  Matrix fit_power{MATRIX_DOUBLE, 0, 0, {512, 15, 0}};
};

MatrixStatics& statics() { return machine().program_data<MatrixStatics>(); }

uint16_t paragraphs_of(const Matrix& record) {
  return uint16_t(((record.size - 1) >> 4) + 1);
}

// The bytes of one element, or null (with the error set) where there is no
// element to reach.
uint8_t* element_bytes(Matrix& record, int16_t i0, int16_t i1, int16_t i2, uint32_t length) {
  std::optional<MatrixPlace> place = matrix_element_address(record, i0, i1, i2);
  if (!place) return nullptr;
  uint8_t* bytes = dos_memory_at(machine(), place->segment, place->offset, length);
  // Only a kind with an odd element size can reach past the pool.
  if (!bytes) statics().error = MATRIX_BAD_INDEX;
  return bytes;
}

}  // namespace

uint16_t& matrix_error() { return statics().error; }
Matrix& fit_normal_matrix() { return statics().fit_normal; }
Matrix& fit_power_matrix() { return statics().fit_power; }

uint16_t matrix_allocate(Matrix& record) {
  uint16_t& error = matrix_error();
  record.rank = record.extent[2] != 0 ? 3 : record.extent[1] != 0 ? 2 : record.extent[0] != 0 ? 1 : 0;
  if (record.rank == 0) return error = MATRIX_NO_SHAPE;

  // The running product is kept wide so that a shape no block could hold is
  // seen as such instead of wrapping round.
  uint64_t count = 1;
  for (int d = record.rank - 1; d >= 0; --d) {
    record.stride[d] = uint32_t(count);
    count *= record.extent[d];
  }
  // A zero extent before a non-zero one leaves no elements at all.
  if (count == 0) return error = MATRIX_NO_SHAPE;
  uint64_t bytes = count << (record.kind & 0x0F);
  if (bytes > LARGEST_BLOCK_BYTES) return error = DOS_ERROR_INSUFFICIENT_MEMORY;
  record.size = uint32_t(bytes);

  record.block = memory_allocate_paragraphs(paragraphs_of(record));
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
    if (uint8_t* bytes = dos_memory_at(m, segment, 0, 0x10000)) std::memset(bytes, 0, 0x10000);
    segment = uint16_t(segment + PARAGRAPHS_PER_64K);
    remaining = uint16_t(remaining - PARAGRAPHS_PER_64K);
  }
  if (remaining > 0) {
    uint32_t length = uint32_t(remaining) * 16;
    if (uint8_t* bytes = dos_memory_at(m, segment, 0, length)) std::memset(bytes, 0, length);
  }
  return error;
}

std::optional<MatrixPlace> matrix_element_address(Matrix& record, int16_t i0, int16_t i1,
                                                  int16_t i2) {
  if (record.block == 0) {
    matrix_error() = MATRIX_NO_BLOCK;
    return std::nullopt;
  }
  const int16_t index[3] = {i0, i1, i2};
  uint32_t offset = 0;
  for (int d = 0; d < record.rank && d < 3; ++d) {
    uint16_t i = uint16_t(index[d]);
    if (i >= record.extent[d]) {
      matrix_error() = MATRIX_BAD_INDEX;
      return std::nullopt;
    }
    offset += uint32_t(i) * record.stride[d];
  }
  uint32_t bytes = offset << (record.kind & 0x0F);
  // A 20-bit address, as the 8086 forms it, normalised so that the offset
  // stays below one paragraph.
  uint32_t address = ((uint32_t(record.block) << 4) + bytes) & 0xFFFFF;
  return MatrixPlace{uint16_t(address >> 4), uint16_t(address & 0x0F)};
}

double matrix_get(Matrix& record, int16_t i0, int16_t i1, int16_t i2) {
  uint16_t& error = matrix_error();
  if (error != 0) return 0.0;
  if (record.rank == 0 && matrix_allocate(record) != 0) return 0.0;
  uint8_t* bytes = element_bytes(record, i0, i1, i2, 1u << (record.kind & 0x0F));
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
    default:
      error = MATRIX_BAD_INDEX;
      return 0.0;
  }
}

uint16_t matrix_put(Matrix& record, double value, int16_t i0, int16_t i1, int16_t i2) {
  uint16_t& error = matrix_error();
  if (error != 0) return error;
  if (record.rank == 0 && matrix_allocate(record) != 0) return error;
  uint8_t* bytes = element_bytes(record, i0, i1, i2, 1u << (record.kind & 0x0F));
  if (!bytes) return error;
  switch (record.kind) {
    case MATRIX_FLOAT: {
      float single = to_single(value);
      std::memcpy(bytes, &single, sizeof single);
      break;
    }
    case MATRIX_DOUBLE:
      std::memcpy(bytes, &value, sizeof value);
      break;
    default:
      error = MATRIX_BAD_INDEX;
      break;
  }
  return error;
}

uint16_t matrix_release(Matrix& record) {
  uint16_t& error = matrix_error();
  if (record.rank == 0) {
    error = MATRIX_NO_SHAPE;
  } else {
    // A refusal by DOS stays in the error code; the record is emptied anyway.
    if (record.block != 0) memory_free_block(record.block);
    record.block = 0;
    record.rank = 0;
  }
  return error;
}

uint16_t memory_allocate_paragraphs(uint16_t paragraphs) {
  MatrixStatics& s = statics();
  // DOS gave the program all free memory when it loaded it; nothing can be
  // had until that block is cut down, which is done once per run.
  if (!s.program_block_trimmed) {
    if (uint16_t refused = memory_trim_program_block()) {
      s.error = refused;
      return 0;
    }
    s.program_block_trimmed = true;
  }
  if (paragraphs == 0) return 0;
  DosMemoryResult result = dos_allocate(machine(), paragraphs);
  if (result.error != 0) {
    s.error = result.error;
    return 0;
  }
  return result.segment;
}

int16_t memory_free_block(uint16_t segment) {
  if (uint16_t refused = dos_free(machine(), segment)) {
    matrix_error() = refused;
    return 0;
  }
  return 1;
}

uint16_t memory_trim_program_block() {
  Machine& m = machine();
  const DosMemoryState& mem = m.memory;
  uint16_t paragraphs =
      uint16_t((mem.stack_top >> 4) + mem.stack_segment + 1 - mem.program_segment_prefix);
  return dos_resize(m, mem.program_segment_prefix, paragraphs).error;
}

}  // namespace movilex
