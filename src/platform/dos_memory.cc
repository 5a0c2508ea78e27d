#include "platform/dos_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "platform/machine.h"

namespace movilex {

namespace {

constexpr uint32_t PARAGRAPH_BYTES = 16;
constexpr uint32_t ADDRESS_SPACE = 0x100000;  // the 8086's 20-bit addresses

// As in DOS, every block is preceded by a one-paragraph control block, so a
// block of n paragraphs takes n + 1 from the pool and a block of 0
// paragraphs still has an address of its own.
uint32_t header_of(const MemoryBlock& b) {
  return uint32_t(b.segment) - 1;
}
uint32_t end_of(const MemoryBlock& b) {
  return uint32_t(b.segment) + b.paragraphs;
}

// A run of free paragraphs, and the place in the block list where a block
// made from it belongs.
struct FreeRun {
  uint32_t start = 0;
  uint32_t length = 0;
  size_t insert_at = 0;
};

std::vector<FreeRun> free_runs(const DosMemoryState& mem) {
  std::vector<FreeRun> runs;
  uint32_t cursor = mem.first_segment;
  for (size_t i = 0; i <= mem.blocks.size(); ++i) {
    uint32_t next = i < mem.blocks.size() ? header_of(mem.blocks[i]) : mem.end_segment;
    if (next > cursor) runs.push_back(FreeRun{cursor, next - cursor, i});
    if (i < mem.blocks.size()) cursor = std::max(cursor, end_of(mem.blocks[i]));
  }
  return runs;
}

// What DOS reports as the largest block it could hand out: the longest free
// run less its control paragraph.
uint16_t largest_free(const std::vector<FreeRun>& runs) {
  uint32_t largest = 0;
  for (const FreeRun& r : runs) largest = std::max(largest, r.length - 1);
  return uint16_t(std::min<uint32_t>(largest, 0xFFFF));
}

std::vector<MemoryBlock>::iterator find_block(DosMemoryState& mem, uint16_t segment) {
  return std::find_if(mem.blocks.begin(), mem.blocks.end(),
                      [segment](const MemoryBlock& b) { return b.segment == segment; });
}

}  // namespace

PoolBytes::PoolBytes(std::size_t size) {
  // Anonymous memory comes zeroed and is only committed where it is written
  // or read.
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  bytes_ = static_cast<uint8_t*>(p);
  size_ = size;
}

PoolBytes::~PoolBytes() {
  if (bytes_ != nullptr) munmap(bytes_, size_);
}

PoolBytes::PoolBytes(PoolBytes&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0)) {}

PoolBytes& PoolBytes::operator=(PoolBytes&& other) noexcept {
  if (this != &other) {
    if (bytes_ != nullptr) munmap(bytes_, size_);
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

DosMemoryResult dos_allocate(Machine& m, uint16_t paragraphs) {
  DosMemoryState& mem = m.memory;
  std::vector<FreeRun> runs = free_runs(mem);
  for (const FreeRun& r : runs) {
    if (r.length >= uint32_t(paragraphs) + 1) {
      MemoryBlock block{uint16_t(r.start + 1), paragraphs};
      mem.blocks.insert(mem.blocks.begin() + std::ptrdiff_t(r.insert_at), block);
      return DosMemoryResult{block.segment, 0, 0};
    }
  }
  return DosMemoryResult{0, DOS_ERROR_INSUFFICIENT_MEMORY, largest_free(runs)};
}

uint16_t dos_free(Machine& m, uint16_t segment) {
  auto it = find_block(m.memory, segment);
  if (it == m.memory.blocks.end()) return DOS_ERROR_INVALID_BLOCK;
  m.memory.blocks.erase(it);
  return 0;
}

DosMemoryResult dos_resize(Machine& m, uint16_t segment, uint16_t paragraphs) {
  DosMemoryState& mem = m.memory;
  auto it = find_block(mem, segment);
  if (it == mem.blocks.end()) return DosMemoryResult{0, DOS_ERROR_INVALID_BLOCK, 0};
  auto next = it + 1;
  uint32_t limit = (next != mem.blocks.end() ? header_of(*next) : mem.end_segment) - segment;
  if (paragraphs > limit) {
    return DosMemoryResult{0, DOS_ERROR_INSUFFICIENT_MEMORY,
                           uint16_t(std::min<uint32_t>(limit, 0xFFFF))};
  }
  it->paragraphs = paragraphs;
  return DosMemoryResult{segment, 0, 0};
}

bool dos_load_program(Machine& m, uint16_t needed_paragraphs, uint16_t stack_paragraph,
                      uint16_t stack_top_offset) {
  DosMemoryState& mem = m.memory;
  // Loading again replaces the program loaded before.
  if (mem.program_segment_prefix != 0) dos_free(m, mem.program_segment_prefix);
  mem.program_segment_prefix = 0;
  mem.stack_segment = 0;
  mem.stack_top = 0;

  // DOS puts the program into the largest free block and gives it all of it.
  std::vector<FreeRun> runs = free_runs(mem);
  auto largest = std::max_element(runs.begin(), runs.end(), [](const FreeRun& a, const FreeRun& b) {
    return a.length < b.length;
  });
  if (largest == runs.end() || largest->length - 1 < needed_paragraphs) return false;
  uint32_t paragraphs = std::min<uint32_t>(largest->length - 1, 0xFFFF);
  MemoryBlock block{uint16_t(largest->start + 1), uint16_t(paragraphs)};
  mem.blocks.insert(mem.blocks.begin() + std::ptrdiff_t(largest->insert_at), block);
  mem.program_segment_prefix = block.segment;
  mem.stack_segment = uint16_t(block.segment + stack_paragraph);
  mem.stack_top = stack_top_offset;
  return true;
}

uint8_t* dos_memory_at(Machine& m, uint16_t segment, uint16_t offset, uint32_t length) {
  DosMemoryState& mem = m.memory;
  uint32_t begin = uint32_t(mem.first_segment) * PARAGRAPH_BYTES;
  uint32_t end = uint32_t(mem.end_segment) * PARAGRAPH_BYTES;
  uint32_t address = uint32_t(segment) * PARAGRAPH_BYTES + offset;
  if (end <= begin || address < begin || address > end || length > end - address) return nullptr;
  // The bytes are made when first reached, for the whole address space at
  // once, so that they never move whatever the pool's bounds and callers may
  // keep pointers into their blocks; the system commits only the pages
  // touched.
  if (mem.ram.empty()) mem.ram = PoolBytes(ADDRESS_SPACE);
  return mem.ram.data() + address;
}

bool dos_memory_clear(Machine& m, uint16_t segment, uint32_t length) {
  uint8_t* bytes = dos_memory_at(m, segment, 0, length);
  if (bytes == nullptr) return false;
#if defined(__linux__)
  // The pool is private anonymous memory, whose pages Linux gives back
  // zeroed after MADV_DONTNEED (elsewhere, a browser's among them, the call
  // may keep the bytes, so they are written); only the part-pages at the
  // ends are written here.
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  uint8_t* first = reinterpret_cast<uint8_t*>((uintptr_t(bytes) + page - 1) & ~(page - 1));
  uint8_t* end = bytes + length;
  uint8_t* last = reinterpret_cast<uint8_t*>(uintptr_t(end) & ~(page - 1));
  if (first < last && madvise(first, size_t(last - first), MADV_DONTNEED) == 0) {
    std::memset(bytes, 0, size_t(first - bytes));
    std::memset(last, 0, size_t(end - last));
    return true;
  }
#endif
  std::memset(bytes, 0, length);
  return true;
}

}  // namespace movilex
