#include "render/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>

namespace movilex {
namespace {

constexpr size_t DEFLATE_BUFFER = 1 << 16;
constexpr size_t FIRST_RESERVE = 1 << 14;
constexpr int SCREEN_WIDTH = 640;

bool fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

// libpng reports errors through a callback that must not return: the message
// is kept here and the encoder jumps back to its setjmp.
struct Failure {
  char message[160] = "";
};

void on_error(png_structp png, png_const_charp message) {
  auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void append(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void no_flush(png_structp) {}

// libpng's and zlib's working memory (zlib alone takes a quarter of a
// megabyte), from one block kept for the thread's life and used again by each
// picture. Taken piecemeal from the heap, or as a block of its own each
// time, the memory goes back to the system when freed and faults in afresh
// for the next picture, which costs more than the compression.
struct Arena {
  static constexpr size_t SIZE = 384 * 1024;
  std::unique_ptr<uint8_t[]> block;  // null when it could not be had: all from the heap
  size_t used = 0;

  bool owns(const void* p) const {
    const auto* b = static_cast<const uint8_t*>(p);
    return block && b >= block.get() && b < block.get() + SIZE;
  }

  // The thread's arena, empty for a new picture.
  static Arena& for_this_thread() {
    thread_local Arena arena;
    if (!arena.block) arena.block.reset(new (std::nothrow) uint8_t[SIZE]);
    arena.used = 0;
    return arena;
  }
};

png_voidp arena_malloc(png_structp png, png_alloc_size_t size) {
  auto* arena = static_cast<Arena*>(png_get_mem_ptr(png));
  const size_t at =
      (arena->used + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
  if (arena->block && at <= Arena::SIZE && size <= Arena::SIZE - at) {
    arena->used = at + size;
    return arena->block.get() + at;
  }
  return std::malloc(size);
}

void arena_free(png_structp png, png_voidp p) {
  auto* arena = static_cast<Arena*>(png_get_mem_ptr(png));
  if (!arena->owns(p)) std::free(p);
}

// Full-colour rows go to libpng as they are.
struct RgbaRows {
  const Picture& picture;
  const uint8_t* row(png_structp, int y) { return &picture.rgba[size_t(y) * picture.width * 4]; }
};

// Indexed rows, each pixel repeated `scale_x` times, packed to `depth` bits
// a pixel with the leftmost in the high bits, as PNG has them. The rows that
// repeat a row (`scale_y` of them) reuse its packed form.
struct IndexedRows {
  const IndexedPicture& picture;
  int depth;
  int scale_x, scale_y;
  std::vector<uint8_t> widened;  // one row at the output width, when scale_x > 1
  std::vector<uint8_t> packed;
  int packed_row = -1;

  const uint8_t* row(png_structp png, int y) {
    const int source_row = y / scale_y;
    if (source_row == packed_row) return packed.data();
    packed_row = source_row;
    const uint8_t* in = &picture.pixels[size_t(source_row) * picture.width];
    int width = picture.width;
    if (scale_x > 1) {
      uint8_t* out = widened.data();
      if (scale_x == 2) {
        for (int x = 0; x < width; ++x) out[2 * x] = out[2 * x + 1] = in[x];
      } else {
        for (int x = 0; x < width; ++x) {
          for (int i = 0; i < scale_x; ++i) *out++ = in[x];
        }
      }
      in = widened.data();
      width *= scale_x;
    }
    bool fits = false;
    switch (depth) {
      case 1: fits = pack<1>(in, width); break;
      case 2: fits = pack<2>(in, width); break;
      case 4: fits = pack<4>(in, width); break;
      default:
        std::memcpy(packed.data(), in, size_t(width));
        fits = true;
        break;
    }
    // A pixel that names no colour of the palette makes a file that readers
    // refuse.
    const size_t colours = picture.palette.size();
    if (!fits || (colours < (size_t(1) << depth) && *std::max_element(in, in + width) >= colours)) {
      png_error(png, "a pixel is not in the picture's palette");
    }
    return packed.data();
  }

  // Eight pixels at a time: the bits of each byte are gathered with one
  // multiplication, whose partial products fall on distinct bits. False when
  // a pixel does not fit in DEPTH bits.
  template <int DEPTH>
  bool pack(const uint8_t* in, int width) {
    constexpr uint64_t EVERY_BYTE = 0x0101010101010101ULL;
    constexpr uint64_t TOO_BIG = ~(EVERY_BYTE * ((1u << DEPTH) - 1));
    uint8_t* out = packed.data();
    uint64_t seen = 0;
    int x = 0;
    for (; x + 8 <= width; x += 8) {
      uint64_t eight;
      std::memcpy(&eight, in + x, 8);
      seen |= eight;
      if constexpr (DEPTH == 1) {
        *out++ = uint8_t((eight * 0x8040201008040201ULL) >> 56);
      } else if constexpr (DEPTH == 2) {
        constexpr uint64_t GATHER = 0x40100401ULL;
        *out++ = uint8_t(((eight & 0xFFFFFFFF) * GATHER) >> 24);
        *out++ = uint8_t(((eight >> 32) * GATHER) >> 24);
      } else {
        // Each pair of bytes meets in the low byte of its 16 bits.
        const uint64_t pairs = eight << 4 | eight >> 8;
        for (int i = 0; i < 4; ++i) *out++ = uint8_t(pairs >> (16 * i));
      }
    }
    // The last pixels of a row whose width is not a multiple of eight.
    constexpr int PER_BYTE = 8 / DEPTH;
    for (; x < width; x += PER_BYTE) {
      unsigned byte = 0;
      for (int i = 0; i < PER_BYTE; ++i) {
        const uint8_t value = x + i < width ? in[x + i] : 0;
        seen |= value;
        byte = byte << DEPTH | value;
      }
      *out++ = uint8_t(byte);
    }
    return (seen & TOO_BIG) == 0;
  }
};

// The screen's scan lines, each twice down, straight from display memory.
struct ScreenRows {
  const PackedScreen& screen;
  std::vector<uint8_t> line = std::vector<uint8_t>(size_t(screen.line_bytes()));
  int packed_line = -1;

  const uint8_t* row(png_structp, int y) {
    if (y / 2 != packed_line) {
      packed_line = y / 2;
      screen.line(packed_line, line.data());
    }
    return line.data();
  }
};

// One pass: libpng hands the compressed data to `append` as it goes.
template <class Rows>
bool encode(int width, int height, int colour_type, int depth,
            const std::vector<png_color>& palette, Rows& rows, std::vector<uint8_t>* out,
            Failure* failure) {
  Arena& arena = Arena::for_this_thread();
  png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, failure, on_error, on_warning,
                                              &arena, arena_malloc, arena_free);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(failure->message, sizeof failure->message, "out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, append, no_flush);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, colour_type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
  // No filter choice and the quickest deflate: the adapter's few flat
  // colours compress well enough without either.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_set_compression_buffer_size(png, DEFLATE_BUFFER);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, rows.row(png, y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::vector<png_color> png_palette(const std::vector<uint32_t>& colours) {
  std::vector<png_color> palette(colours.size());
  for (size_t i = 0; i < colours.size(); ++i) {
    const uint32_t c = colours[i];
    palette[i] = png_color{png_byte(c >> 16), png_byte(c >> 8), png_byte(c)};
  }
  return palette;
}

bool write_file(const std::vector<uint8_t>& data, const std::filesystem::path& path,
                std::string* error) {
  // "e": closed on exec, so that no program started later inherits it.
  std::FILE* file = std::fopen(path.c_str(), "wbe");
  if (!file) return fail(error, path.string() + ": " + std::strerror(errno));
  bool ok = std::fwrite(data.data(), 1, data.size(), file) == data.size();
  int saved = errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return fail(error, path.string() + ": " + std::strerror(saved));
  }
  return true;
}

}  // namespace

bool encode_png(const Picture& picture, std::vector<uint8_t>* out, std::string* error) {
  if (picture.width <= 0 || picture.height <= 0) return fail(error, "the picture is empty");
  if (picture.rgba.size() != size_t(picture.width) * picture.height * 4) {
    return fail(error, "the picture's pixels do not match its size");
  }
  out->clear();
  out->reserve(FIRST_RESERVE);
  RgbaRows rows{picture};
  Failure failure;
  if (!encode(picture.width, picture.height, PNG_COLOR_TYPE_RGBA, 8, {}, rows, out, &failure)) {
    out->clear();
    return fail(error, failure.message);
  }
  return true;
}

bool encode_png(const IndexedPicture& picture, std::vector<uint8_t>* out, std::string* error,
                int scale_x, int scale_y) {
  if (picture.width <= 0 || picture.height <= 0) return fail(error, "the picture is empty");
  if (picture.pixels.size() != size_t(picture.width) * picture.height) {
    return fail(error, "the picture's pixels do not match its size");
  }
  if (picture.palette.empty() || picture.palette.size() > 256) {
    return fail(error, "the picture's palette is empty or too large for a PNG");
  }
  if (scale_x < 1 || scale_y < 1 || scale_x > MAX_SCALE || scale_y > MAX_SCALE) {
    return fail(error, "the picture's scale is out of range");
  }
  const size_t colours = picture.palette.size();
  const int depth = colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
  const std::vector<png_color> palette = png_palette(picture.palette);
  const int width = picture.width * scale_x;
  IndexedRows rows{picture,
                   depth,
                   scale_x,
                   scale_y,
                   std::vector<uint8_t>(scale_x > 1 ? size_t(width) : 0),
                   std::vector<uint8_t>((size_t(width) * depth + 7) / 8)};
  out->clear();
  out->reserve(FIRST_RESERVE);
  Failure failure;
  if (!encode(width, picture.height * scale_y, PNG_COLOR_TYPE_PALETTE, depth, palette, rows, out,
              &failure)) {
    out->clear();
    return fail(error, failure.message);
  }
  return true;
}

bool write_png(const Picture& picture, const std::filesystem::path& path, std::string* error) {
  std::vector<uint8_t> data;
  return encode_png(picture, &data, error) && write_file(data, path, error);
}

bool encode_screen_png(const VideoState& video, std::vector<uint8_t>* out, std::string* error) {
  const PackedScreen screen(video);
  ScreenRows rows{screen};
  out->clear();
  out->reserve(FIRST_RESERVE);
  Failure failure;
  if (!encode(SCREEN_WIDTH, 2 * GRAPHICS_LINES, PNG_COLOR_TYPE_PALETTE, screen.bits(),
              png_palette(screen.palette()), rows, out, &failure)) {
    out->clear();
    return fail(error, failure.message);
  }
  return true;
}

bool write_screen_png(const VideoState& video, const std::filesystem::path& path,
                      std::string* error) {
  std::vector<uint8_t> data;
  return encode_screen_png(video, &data, error) && write_file(data, path, error);
}

}  // namespace movilex
