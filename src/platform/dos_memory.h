#pragma once
// DOS memory blocks (interrupt 21h, functions 48h, 49h and 4Ah) over the
// machine's conventional memory: a bounded pool of 16-byte paragraphs, so an
// allocation can fail with DOS's error numbers (7 control blocks destroyed,
// 8 insufficient memory, 9 invalid block address). As in DOS, each block is
// preceded by a control paragraph of its own, so a block of n paragraphs
// takes n + 1 from the pool; requests are met first fit, in address order.
//
// The program is loaded into one block that starts at its program segment
// prefix and, as DOS does, is given all free memory; the program must cut it
// down before anything else can be allocated.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace movilex {

class Machine;

constexpr uint16_t DOS_ERROR_BLOCKS_DESTROYED = 7;
constexpr uint16_t DOS_ERROR_INSUFFICIENT_MEMORY = 8;
constexpr uint16_t DOS_ERROR_INVALID_BLOCK = 9;

struct MemoryBlock {
  uint16_t segment = 0;     // first paragraph of the block
  uint16_t paragraphs = 0;  // its size
};

// The pool's bytes: memory that the system hands out zeroed, page by page as
// it is first touched, so that a run pays only for what its blocks reach
// (the fit's matrices take a fifth of the 640 KB).
class PoolBytes {
 public:
  PoolBytes() = default;
  explicit PoolBytes(std::size_t size);
  ~PoolBytes();
  PoolBytes(PoolBytes&& other) noexcept;
  PoolBytes& operator=(PoolBytes&& other) noexcept;
  PoolBytes(const PoolBytes&) = delete;
  PoolBytes& operator=(const PoolBytes&) = delete;

  uint8_t* data() { return bytes_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
};

struct DosMemoryState {
  uint16_t first_segment = 0x0100;  // first paragraph that DOS hands out
  uint16_t end_segment = 0xA000;    // one past the last: the 640 KB line
  std::vector<MemoryBlock> blocks;  // in use, in address order
  PoolBytes ram;                    // by 20-bit address, made on first use
  // The loaded program: its block and the top of its stack.
  uint16_t program_segment_prefix = 0;
  uint16_t stack_segment = 0;
  uint16_t stack_top = 0;
};

struct DosMemoryResult {
  uint16_t segment = 0;  // the block, when error is 0
  uint16_t error = 0;    // DOS error number
  uint16_t largest = 0;  // on error 8: the largest block that would be free
};

DosMemoryResult dos_allocate(Machine& m, uint16_t paragraphs);                  // 48h
uint16_t dos_free(Machine& m, uint16_t segment);                                // 49h; error or 0
DosMemoryResult dos_resize(Machine& m, uint16_t segment, uint16_t paragraphs);  // 4Ah

// Loads the program: one block of all free memory, which must hold at least
// `needed_paragraphs` (code, data and stack). False when it does not fit.
// The stack top is given as segment and offset within the block.
bool dos_load_program(Machine& m, uint16_t needed_paragraphs, uint16_t stack_paragraph,
                      uint16_t stack_top_offset);

// The bytes at segment:offset (20-bit address) within the pool, or null
// outside it. They stay where they are for the life of the machine.
uint8_t* dos_memory_at(Machine& m, uint16_t segment, uint16_t offset, uint32_t length);

// Sets `length` bytes at segment:0 within the pool to zero; false, changing
// nothing, where they are not all within it. Whole pages are handed back to
// the system, which gives them again zeroed when they are next reached, so
// that a large block cleared and then used only in part costs only the pages
// it uses.
bool dos_memory_clear(Machine& m, uint16_t segment, uint32_t length);

}  // namespace movilex
