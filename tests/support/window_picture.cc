/*
 * Loads a PNG through libpng's simplified API and checks a window capture against the picture it
 * was scaled from. The comparison fits the 4:3 area into the window, then maps each window pixel
 * back to one source pixel, so the scaled picture is never built.
 */
#include "support/window_picture.h"

#include <png.h>

#include <cstdio>
#include <sstream>

namespace movilex::testing {

std::optional<Picture> read_png(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  Picture p;
  p.width = int(image.width);
  p.height = int(image.height);
  p.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return p;
}

WindowComparison compare_window(const Picture& window, const Picture& screen) {
  // The 4:3 area, rounded to the nearest pixel.
  int area_width = window.width, area_height = window.height;
  if (window.width * 3 > window.height * 4) {
    // Adding half the divisor before dividing rounds to nearest: a window of 1000x601 gives (4808
    // + 3) / 6 = 801 columns, for 801.33.
    area_width = (window.height * 8 + 3) / 6;
  } else {
    area_height = (window.width * 6 + 4) / 8;
  }
  const int left = (window.width - area_width) / 2, top = (window.height - area_height) / 2;
  WindowComparison c;
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      uint32_t expected = 0;
      const int ax = x - left, ay = y - top;
      // Outside the area `expected` stays 0, the border's black. Inside, the last column stays in
      // range: at area_width 1280, ax 1279 gives 2559 * 640 / 2560 = 639.
      if (ax >= 0 && ay >= 0 && ax < area_width && ay < area_height) {
        // The pixel under the centre of (ax, ay): (ax + 1/2) * 640 / area_width.
        expected = screen.rgb(int((2 * ax + 1) * 640LL / (2LL * area_width)),
                              int((2 * ay + 1) * 400LL / (2LL * area_height)));
      }
      const uint32_t seen = window.rgb(x, y);
      if (seen == expected) continue;
      if (c.mismatches++ == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d,%d) shows %06X, not %06X", x, y, seen, expected);
        c.first = text;
      }
    }
  }
  return c;
}

}  // namespace movilex::testing
