#pragma once
// Matrices whose elements live outside the program's 64 KB data segment, in
// memory blocks obtained from DOS: a small record in the data segment
// describes each one, and elements are reached through 32-bit offsets, so a
// single matrix may be larger than 64 KB. Up to three dimensions, float or
// double elements. All operations share one error code, matrix_error(),
// which starts at 0 and is never set back: after the first failure every
// later element access, clear and allocation in the run reports failure.

#include <cstdint>
#include <optional>

namespace movilex {

// The low four bits of a kind are log2 of the element size in bytes.
constexpr uint8_t MATRIX_FLOAT = 0x82;
constexpr uint8_t MATRIX_DOUBLE = 0x83;

constexpr uint16_t MATRIX_NO_BLOCK = 101;   // an element addressed with no block
constexpr uint16_t MATRIX_BAD_INDEX = 103;  // an index not below its extent, or a bad kind
constexpr uint16_t MATRIX_NO_SHAPE = 104;   // no elements, or releasing an empty record
// Any other code is the error number of a DOS memory service (8: not enough
// memory).

// Defined with kind and extents filled in and every other field 0; the first
// allocation (explicit, or by the first element operation) derives the rest.
struct Matrix {
  uint8_t kind = 0;
  uint8_t rank = 0;                // dimensions in use, 0 to 3; 0: shape not derived, no storage
  uint16_t block = 0;              // segment of the storage block; 0: none
  uint16_t extent[3] = {0, 0, 0};  // trailing zero extents mean fewer dimensions
  uint32_t stride[3] = {0, 0, 0};  // elements per unit of each index, row-major
  uint32_t size = 0;               // bytes of storage
  // Where the block's bytes lie, while a double record has its block (null
  // otherwise): the quick way to the elements, which the block and the
  // extents govern. A record keeps the kind it was defined with.
  uint8_t* storage = nullptr;
};

// Where an element lies: segment and an offset below 16.
struct MatrixPlace {
  uint16_t segment = 0;
  uint16_t offset = 0;
};

// The library's static data, kept in the machine.
struct MatrixLibrary {
  uint16_t error = 0;
  bool program_block_trimmed = false;  // set once DOS has accepted the cut
  // The fit's two working matrices: doubles, 512 by 15.
  Matrix fit_normal{MATRIX_DOUBLE, 0, 0, {512, 15, 0}};
  Matrix fit_power{MATRIX_DOUBLE, 0, 0, {512, 15, 0}};
};

MatrixLibrary& matrix_library();
uint16_t& matrix_error();
Matrix& fit_normal_matrix();
Matrix& fit_power_matrix();

// 0 on success, else the error code.
uint16_t matrix_allocate(Matrix& record);
// Zero-fills the storage; gives back matrix_error().
uint16_t matrix_clear(Matrix& record);
// Indices one per dimension in order; only the first `rank` are read. An
// index is compared as unsigned, so a negative one is out of range.
double matrix_get(Matrix& record, int16_t i0, int16_t i1 = 0, int16_t i2 = 0);
uint16_t matrix_put(Matrix& record, double value, int16_t i0, int16_t i1 = 0, int16_t i2 = 0);
// The same for loops over many elements, with the library's data found once
// by the caller (below: inline, through the quick path where it applies).
inline double matrix_get(MatrixLibrary& library, Matrix& record, int16_t i0, int16_t i1 = 0,
                         int16_t i2 = 0);
inline uint16_t matrix_put(MatrixLibrary& library, Matrix& record, double value, int16_t i0,
                           int16_t i1 = 0, int16_t i2 = 0);
// The full way to an element: the checks, the segment:offset address of the
// element and the memory there, every error reported.
double matrix_get_by_address(MatrixLibrary& library, Matrix& record, int16_t i0, int16_t i1,
                             int16_t i2);
uint16_t matrix_put_by_address(MatrixLibrary& library, Matrix& record, double value, int16_t i0,
                               int16_t i1, int16_t i2);
uint16_t matrix_release(Matrix& record);
std::optional<MatrixPlace> matrix_element_address(Matrix& record, int16_t i0, int16_t i1 = 0,
                                                  int16_t i2 = 0);

// The element of a double matrix when no error is set, its block is in
// place and every index is within its extent; otherwise null, and the full
// way decides and reports. It is the element the full way reaches: a block
// lies within the memory pool and does not wrap round the address space.
// The storage is there only for a double record while it has its rank and
// its block; the indices past the rank count for nothing, as their extents
// are 0, which the comparison takes as no limit, and so are their strides.
// The checks are combined without branching between them, which keeps the
// loops over the elements short.
inline double* matrix_double_element(const MatrixLibrary& library, const Matrix& record, int16_t i0,
                                     int16_t i1, int16_t i2) {
  const uint16_t k0 = uint16_t(i0), k1 = uint16_t(i1), k2 = uint16_t(i2);
  const bool quick =
      (library.error == 0) & (record.storage != nullptr) & (k0 <= uint16_t(record.extent[0] - 1)) &
      (k1 <= uint16_t(record.extent[1] - 1)) & (k2 <= uint16_t(record.extent[2] - 1));
  if (!quick) return nullptr;
  const uint32_t element = k0 * record.stride[0] + k1 * record.stride[1] + k2 * record.stride[2];
  return reinterpret_cast<double*>(record.storage) + element;
}

inline double matrix_get(MatrixLibrary& library, Matrix& record, int16_t i0, int16_t i1,
                         int16_t i2) {
  if (const double* element = matrix_double_element(library, record, i0, i1, i2)) return *element;
  return matrix_get_by_address(library, record, i0, i1, i2);
}

inline uint16_t matrix_put(MatrixLibrary& library, Matrix& record, double value, int16_t i0,
                           int16_t i1, int16_t i2) {
  if (double* element = matrix_double_element(library, record, i0, i1, i2)) {
    *element = value;
    return 0;
  }
  return matrix_put_by_address(library, record, value, i0, i1, i2);
}

// The elements of a two-dimensional double matrix within rows 0 to
// `last_row` and columns 0 to `last_column`, checked once for all of them:
// the library's error code, the block and the extents. An access within
// those bounds cannot fail, so it cannot set the error code either, and a
// view stays good for as long as its caller makes no other call of the
// library. Each access still reads or writes its one element in its place
// in the block, stored and read again at every step (volatile: never kept
// aside in a register), so the values are those of the full way. False,
// with nothing set, where the full way must decide.
struct MatrixView {
  double* storage = nullptr;
  uint32_t row_stride = 0;
};
bool matrix_view(const MatrixLibrary& library, const Matrix& record, int16_t last_row,
                 int16_t last_column, MatrixView& view);
// Indices within the view's bounds only.
inline double matrix_get(const MatrixView& view, int16_t i0, int16_t i1) {
  const volatile double* element =
      view.storage + uint32_t(uint16_t(i0)) * view.row_stride + uint16_t(i1);
  return *element;
}
inline uint16_t matrix_put(const MatrixView& view, double value, int16_t i0, int16_t i1) {
  volatile double* element = view.storage + uint32_t(uint16_t(i0)) * view.row_stride + uint16_t(i1);
  *element = value;
  return 0;
}

// DOS memory services for the matrices. A block's segment, or 0 with the DOS
// error number in matrix_error(); a count of 0 gives 0 and sets nothing.
uint16_t memory_allocate_paragraphs(uint16_t paragraphs);
// 1 when freed, else 0 with the DOS error number in matrix_error().
int16_t memory_free_block(uint16_t segment);
// Cuts the program's own block down to the top of its stack (DOS hands a
// program all free memory when it loads it). 0, or the DOS error number.
uint16_t memory_trim_program_block();

}  // namespace movilex
