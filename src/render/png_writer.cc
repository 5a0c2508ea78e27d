#include "render/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace movilex {
namespace {

bool fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

}  // namespace

bool encode_png(const Picture& picture, std::vector<uint8_t>* out, std::string* error) {
  if (picture.width <= 0 || picture.height <= 0) return fail(error, "the picture is empty");
  if (picture.rgba.size() != size_t(picture.width) * picture.height * 4) {
    return fail(error, "the picture's pixels do not match its size");
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(picture.width);
  image.height = png_uint_32(picture.height);
  image.format = PNG_FORMAT_RGBA;
  // The first call measures, the second writes.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.rgba.data(), 0, nullptr)) {
    return fail(error, image.message);
  }
  out->resize(size);
  if (!png_image_write_to_memory(&image, out->data(), &size, 0, picture.rgba.data(), 0, nullptr)) {
    out->clear();
    return fail(error, image.message);
  }
  out->resize(size);
  return true;
}

bool write_png(const Picture& picture, const std::filesystem::path& path, std::string* error) {
  std::vector<uint8_t> data;
  if (!encode_png(picture, &data, error)) return false;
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

}  // namespace movilex
