#include "frontends/terminal/pixel_image.h"

#include <sixel.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

namespace movilex {

namespace {

constexpr int NATURAL_WIDTH = 640;
constexpr int NATURAL_HEIGHT = 400;
constexpr int NATIVE_HEIGHT = 200;
constexpr std::size_t KITTY_CHUNK = 4096;

int native_width(const VideoState& video) {
  return (video.mode == 4 || video.mode == 5) ? 320 : 640;
}

int append_to_string(char* data, int size, void* priv) {
  static_cast<std::string*>(priv)->append(data, std::size_t(size));
  return 0;
}

// Nearest-neighbour sampling, for the one case where pixels cannot all stay.
IndexedPicture sampled(const IndexedPicture& in, ImageSize size) {
  IndexedPicture out;
  out.width = size.width;
  out.height = size.height;
  out.palette = in.palette;
  out.pixels.resize(std::size_t(size.width) * size.height);
  for (int y = 0; y < size.height; ++y) {
    const uint8_t* from = &in.pixels[std::size_t(y) * in.height / size.height * in.width];
    uint8_t* to = &out.pixels[std::size_t(y) * size.width];
    for (int x = 0; x < size.width; ++x) to[x] = from[std::size_t(x) * in.width / size.width];
  }
  return out;
}

}  // namespace

ImageSize shown_size(int width, int height, int area_width, int area_height) {
  if (area_width <= 0 || area_height <= 0 || width <= 0 || height <= 0) return {width, height};
  const int scale = std::min(area_width / width, area_height / height);
  if (scale >= 1) return {width * scale, height * scale};
  // Shrink: the side that is tighter decides.
  if (int64_t(area_width) * height <= int64_t(area_height) * width) {
    return {area_width, std::max(1, int(int64_t(height) * area_width / width))};
  }
  return {std::max(1, int(int64_t(width) * area_height / height)), area_height};
}

IndexedPicture picture_at_size(const VideoState& video, ImageSize size) {
  const int across = native_width(video);
  if (size.width % NATURAL_WIDTH == 0 && size.height % NATURAL_HEIGHT == 0 &&
      size.width / NATURAL_WIDTH == size.height / NATURAL_HEIGHT) {
    const int scale = size.width / NATURAL_WIDTH;
    const int scale_x = size.width / across, scale_y = size.height / NATIVE_HEIGHT;
    if (scale >= 1 && scale_x <= MAX_SCALE && scale_y <= MAX_SCALE) {
      return render_indexed(video, scale_x, scale_y);
    }
  }
  IndexedPicture natural = render_indexed(video, NATURAL_WIDTH / across, 2);
  if (size.width <= 0 || size.height <= 0) return natural;
  return sampled(natural, size);
}

std::string sixel_image(const IndexedPicture& picture) {
  std::string out;
  if (picture.width <= 0 || picture.height <= 0 || picture.palette.empty()) return out;
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  if (SIXEL_FAILED(sixel_output_new(&output, append_to_string, &out, nullptr))) return {};
  const int colours = int(std::min<std::size_t>(picture.palette.size(), 256));
  if (SIXEL_FAILED(sixel_dither_new(&dither, colours, nullptr))) {
    sixel_output_unref(output);
    return {};
  }
  std::vector<unsigned char> palette;
  for (int i = 0; i < colours; ++i) {
    const uint32_t c = picture.palette[std::size_t(i)];
    palette.push_back(uint8_t(c >> 16));
    palette.push_back(uint8_t(c >> 8));
    palette.push_back(uint8_t(c));
  }
  sixel_dither_set_palette(dither, palette.data());
  sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
  sixel_output_set_palette_type(output, SIXEL_PALETTETYPE_RGB);
  sixel_output_set_encode_policy(output, SIXEL_ENCODEPOLICY_FAST);
  std::vector<unsigned char> pixels(picture.pixels.begin(), picture.pixels.end());
  const SIXELSTATUS status =
      sixel_encode(pixels.data(), picture.width, picture.height, 8, dither, output);
  sixel_dither_unref(dither);
  sixel_output_unref(output);
  if (SIXEL_FAILED(status)) return {};
  return out;
}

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

std::string kitty_image(const IndexedPicture& picture, uint32_t image_id) {
  if (picture.width <= 0 || picture.height <= 0) return {};
  std::vector<uint8_t> rgb(std::size_t(picture.width) * picture.height * 3);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    const uint8_t index = picture.pixels[i];
    const uint32_t c = index < picture.palette.size() ? picture.palette[index] : 0;
    rgb[i * 3] = uint8_t(c >> 16);
    rgb[i * 3 + 1] = uint8_t(c >> 8);
    rgb[i * 3 + 2] = uint8_t(c);
  }
  // Run-length deflate: these pictures are long runs of a few colours, and
  // it is several times faster than the general search at a similar size.
  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) return {};
  std::vector<uint8_t> packed(deflateBound(&z, uLong(rgb.size())));
  z.next_in = rgb.data();
  z.avail_in = uInt(rgb.size());
  z.next_out = packed.data();
  z.avail_out = uInt(packed.size());
  const int done = deflate(&z, Z_FINISH);
  const std::size_t packed_size = z.total_out;
  deflateEnd(&z);
  if (done != Z_STREAM_END) return {};
  const std::string payload = base64(packed.data(), packed_size);

  std::string out;
  out.reserve(payload.size() + payload.size() / KITTY_CHUNK * 16 + 128);
  for (std::size_t at = 0; at < payload.size() || at == 0; at += KITTY_CHUNK) {
    const bool last = at + KITTY_CHUNK >= payload.size();
    out += "\x1b_G";
    if (at == 0) {
      // Transmit and show; p=1 makes it replace the earlier placement, C=1
      // keeps the cursor where it is, q=2 keeps the terminal quiet.
      out += "a=T,f=24,o=z,s=" + std::to_string(picture.width) +
             ",v=" + std::to_string(picture.height) + ",i=" + std::to_string(image_id) +
             ",p=1,C=1,q=2,";
    }
    out += last ? "m=0;" : "m=1;";
    out.append(payload, at, KITTY_CHUNK);
    out += "\x1b\\";
    if (last) break;
  }
  return out;
}

std::string kitty_delete(uint32_t image_id) {
  return "\x1b_Ga=d,d=I,i=" + std::to_string(image_id) + ",q=2\x1b\\";
}

}  // namespace movilex
