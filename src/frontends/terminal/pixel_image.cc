/*
 * Turns a video state into bytes that a terminal can draw. picture_at_size renders the screen at
 * native size and has PictureScaler bring it to the size wanted. The indexed picture then goes to
 * sixel_image, which writes its escape sequence directly, or to kitty_image, which passes it
 * through indexed_png and base64 and cuts the text into commands. A picture with no area, or with
 * fewer pixels than its size needs, gives an empty result on both paths.
 */
#include "frontends/terminal/pixel_image.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>

#include "frontends/terminal/picture_scaler.h"

namespace movilex {

namespace {

constexpr int NATURAL_WIDTH = 640;
constexpr int NATURAL_HEIGHT = 400;
// The most payload the kitty protocol takes in one command. Chunks before the last must also be a
// multiple of 4 long, which 4096 is, so that no Base64 group is split.
constexpr std::size_t KITTY_CHUNK = 4096;
constexpr int SIXEL_BAND = 6;

// Sixel's repeat introducer pays from four equal characters on.
void append_run(std::string& out, int count, char sixel) {
  if (count >= 4) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(std::size_t(count), sixel);
  }
}

// One colour's sixels across a band, runs folded, the trailing empty ones
// left out.
void append_sixels(std::string& out, const uint8_t* bits, int width) {
  int end = width;
  while (end > 0 && bits[end - 1] == 0) --end;
  for (int x = 0; x < end;) {
    int run = 1;
    while (x + run < end && bits[x + run] == bits[x]) ++run;
    // Six bits, 0 to 63, become the characters '?' to '~'; bit 0 is the top row of the band.
    append_run(out, run, char('?' + bits[x]));
    x += run;
  }
}

// Rounds to the nearest percent: 255 gives 100 and 85 gives (8500 + 127) / 255 = 33.
int percent(uint32_t component) {
  return int((component * 100 + 127) / 255);
}

// libpng calls this for each piece of the file in turn; the pointer it hands back is the one given
// to png_set_write_fn.
void write_to_vector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// The state of one PNG being written: `row` is a single packed row, reused for every line, and
// `out` collects the file.
struct PngJob {
  const IndexedPicture* picture = nullptr;
  int depth = 8;
  std::vector<png_color> palette;
  std::vector<uint8_t> row;
  std::vector<uint8_t> out;
};

// libpng reports errors by longjmp; everything that lives across it is in
// the job, made before.
bool write_png_rows(png_structp png, png_infop info, PngJob& job) {
  // A failing libpng call below lands here again with a nonzero value, so this must come before
  // them. The caller destroys the structures in both cases.
  if (setjmp(png_jmpbuf(png))) return false;
  const IndexedPicture& picture = *job.picture;
  png_set_write_fn(png, &job.out, write_to_vector, nullptr);
  png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), job.depth,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, job.palette.data(), int(job.palette.size()));
  // Long runs of a few colours: run-length deflate without filters is both
  // the fastest and about the smallest.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_set_compression_strategy(png, Z_RLE);
  png_write_info(png, info);
  const int depth = job.depth, per_byte = 8 / depth, mask = (1 << depth) - 1;
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* from = &picture.pixels[std::size_t(y) * picture.width];
    // Pixels are ORed into the row, so the bits of the previous one must go first.
    std::fill(job.row.begin(), job.row.end(), 0);
    for (int x = 0; x < picture.width; ++x) {
      // The leftmost pixel takes the highest bits of its byte. At depth 2 the shifts run 6, 4, 2,
      // 0 over four pixels.
      const int shift = 8 - depth * (x % per_byte + 1);
      job.row[std::size_t(x / per_byte)] |= uint8_t((from[x] & mask) << shift);
    }
    png_write_row(png, job.row.data());
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

IndexedPicture picture_at_size(const VideoState& video, ImageSize size) {
  const IndexedPicture native = render_indexed(video, 1, 1);
  // One missing dimension is enough to drop both: 0 x 300 becomes 640x400.
  if (size.width <= 0 || size.height <= 0) size = {NATURAL_WIDTH, NATURAL_HEIGHT};
  return PictureScaler(native.width, native.height, size.width, size.height).scale(native);
}

std::string sixel_image(const IndexedPicture& picture) {
  const int width = picture.width, height = picture.height;
  const std::size_t colours = std::min<std::size_t>(picture.palette.size(), 256);
  if (width <= 0 || height <= 0 || colours == 0 ||
      picture.pixels.size() < std::size_t(width) * height) {
    return {};
  }
  std::array<bool, 256> used{};
  for (const uint8_t p : picture.pixels) used[p] = true;

  // P2 = 1: what the image does not paint stays; it paints everything.
  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
  for (std::size_t c = 0; c < colours; ++c) {
    // Colours that no pixel uses get no definition, which keeps the sequence short.
    if (!used[c]) continue;
    const uint32_t rgb = picture.palette[c];
    out += '#' + std::to_string(c) + ";2;" + std::to_string(percent(rgb >> 16 & 255)) + ";" +
           std::to_string(percent(rgb >> 8 & 255)) + ";" + std::to_string(percent(rgb & 255));
  }

  // One plane of `width` bytes per colour. In a plane, bit r of byte x is set where row r of the
  // band has that colour.
  std::vector<uint8_t> bits(std::size_t(width) * colours);
  std::array<int, 256> count{};
  for (int top = 0; top < height; top += SIXEL_BAND) {
    // The last band may be short: 325 rows are 54 bands of six and one of a single row.
    const int rows = std::min(SIXEL_BAND, height - top);
    std::fill(bits.begin(), bits.end(), 0);
    count.fill(0);
    for (int r = 0; r < rows; ++r) {
      const uint8_t* line = &picture.pixels[std::size_t(top + r) * width];
      for (int x = 0; x < width; ++x) {
        const uint8_t c = line[x] < colours ? line[x] : 0;
        bits[std::size_t(c) * width + x] |= uint8_t(1 << r);
        ++count[c];
      }
    }
    std::size_t base = 0;
    for (std::size_t c = 1; c < colours; ++c) {
      if (count[c] > count[base]) base = c;
    }
    // '-' moves down to the next band, while the '$' below goes back to the left edge of the same
    // band to paint another colour over it.
    if (top > 0) out += '-';
    out += '#' + std::to_string(base);
    // Sets just the rows that exist: '~' for six rows, '@' for one. A full sixel in a short band
    // would make the image taller than the picture.
    append_run(out, width, char('?' + (1 << rows) - 1));
    for (std::size_t c = 0; c < colours; ++c) {
      if (c == base || count[c] == 0) continue;
      out += "$#" + std::to_string(c);
      append_sixels(out, &bits[c * width], width);
    }
  }
  out += "\x1b\\";
  return out;
}

std::vector<uint8_t> indexed_png(const IndexedPicture& picture) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() < std::size_t(picture.width) * picture.height) {
    return {};
  }
  PngJob job;
  job.picture = &picture;
  // A PNG palette needs at least one entry, so a picture without colours gets a black one.
  const std::size_t colours = std::clamp<std::size_t>(picture.palette.size(), 1, 256);
  // PNG allows palette depths of 1, 2, 4 and 8. Four colours with their nine shades make 13 and so
  // take 4 bits.
  job.depth = colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
  for (std::size_t i = 0; i < colours; ++i) {
    const uint32_t c = i < picture.palette.size() ? picture.palette[i] : 0;
    job.palette.push_back({png_byte(c >> 16), png_byte(c >> 8), png_byte(c)});
  }
  // Rounded up to whole bytes: 7 pixels at 4 bits are 28 bits, so 4 bytes.
  job.row.resize(std::size_t(picture.width * job.depth + 7) / 8);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return {};
  png_infop info = png_create_info_struct(png);
  const bool written = info && write_png_rows(png, info, job);
  // Reached after success and failure alike, and also when the info structure could not be made,
  // in which case there is none to pass.
  png_destroy_write_struct(&png, info ? &info : nullptr);
  if (!written) return {};
  // A member is not moved from implicitly on return; without std::move the whole file would be
  // copied.
  return std::move(job.out);
}

// Three bytes make 24 bits and so four digits. One byte left over gives two digits and "==", two
// give three digits and "=": "f" becomes "Zg==".
std::string base64(const uint8_t* data, std::size_t size) {
  static constexpr char DIGITS[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
    out += DIGITS[v >> 18];
    out += DIGITS[(v >> 12) & 63];
    out += DIGITS[(v >> 6) & 63];
    out += DIGITS[v & 63];
  }
  if (size - i == 1) {
    const uint32_t v = uint32_t(data[i]) << 16;
    out += DIGITS[v >> 18];
    out += DIGITS[(v >> 12) & 63];
    out += "==";
  } else if (size - i == 2) {
    const uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8;
    out += DIGITS[v >> 18];
    out += DIGITS[(v >> 12) & 63];
    out += DIGITS[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string kitty_image(const IndexedPicture& picture, uint32_t image_id,
                        KittyPlacement placement) {
  const std::vector<uint8_t> png = indexed_png(picture);
  if (png.empty()) return {};
  const std::string payload = base64(png.data(), png.size());

  std::string out;
  out.reserve(payload.size() + payload.size() / KITTY_CHUNK * 16 + 128);
  for (std::size_t at = 0; at < payload.size(); at += KITTY_CHUNK) {
    // With >= a payload of exactly 8192 ends at its second chunk; otherwise that one would say
    // more follows when nothing does.
    const bool last = at + KITTY_CHUNK >= payload.size();
    out += "\x1b_G";
    if (at == 0) {
      // Transmit and show; p=1 makes it replace the earlier placement, C=1
      // keeps the cursor where it is, q=2 keeps the terminal quiet.
      out += "a=T,f=100,i=" + std::to_string(image_id) + ",p=1,C=1,q=2,";
      if (placement.columns > 0 && placement.rows > 0) {
        out +=
            "c=" + std::to_string(placement.columns) + ",r=" + std::to_string(placement.rows) + ",";
      }
      if (placement.z != 0) out += "z=" + std::to_string(placement.z) + ",";
    }
    // m=1 announces another chunk and m=0 ends the image. The other keys go in the first command
    // alone.
    out += last ? "m=0;" : "m=1;";
    out.append(payload, at, KITTY_CHUNK);
    out += "\x1b\\";
  }
  return out;
}

std::string kitty_delete(uint32_t image_id) {
  return "\x1b_Ga=d,d=I,i=" + std::to_string(image_id) + ",q=2\x1b\\";
}

}  // namespace movilex
