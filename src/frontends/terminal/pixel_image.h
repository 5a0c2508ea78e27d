#pragma once
// The graphics screen as a terminal image: sixel (through libsixel, from the
// indexed picture, so every pixel keeps its palette colour) or the kitty
// graphics protocol (RGB, zlib-compressed, base64 in chunks, one image id
// that each redraw replaces).

#include <cstdint>
#include <string>

#include "render/picture.h"

namespace movilex {

struct ImageSize {
  int width = 0;
  int height = 0;
  bool operator==(const ImageSize&) const = default;
};

// The size at which a width x height picture is shown in an area of the
// terminal of area_width x area_height pixels: the largest whole multiple
// that fits, so that pixels stay even; when even the picture itself does not
// fit, shrunk to fit with its shape kept; when the area is not known (0),
// the picture's own size.
ImageSize shown_size(int width, int height, int area_width, int area_height);

// The graphics screen at `size`, made by the renderer where the size is a
// whole multiple of the adapter's resolution, otherwise sampled down from
// the natural 640x400.
IndexedPicture picture_at_size(const VideoState& video, ImageSize size);

// The picture as one sixel sequence (DCS ... ST), its palette the picture's.
// Empty when libsixel fails.
std::string sixel_image(const IndexedPicture& picture);

// The picture as kitty graphics commands: transmit and show at the cursor
// (which does not move) as image `image_id`, replacing an earlier image of
// that id; the terminal sends no answer.
std::string kitty_image(const IndexedPicture& picture, uint32_t image_id);

// Removes image `image_id` from the screen and frees its data.
std::string kitty_delete(uint32_t image_id);

// Base64 of the bytes, with padding.
std::string base64(const uint8_t* data, std::size_t size);

}  // namespace movilex
