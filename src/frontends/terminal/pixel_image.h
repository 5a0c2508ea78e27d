#pragma once
// The graphics screen, or a part of it, as a terminal image: sixel, or the
// kitty graphics protocol with the picture as a palette PNG. Both keep every
// pixel in its palette colour.

#include <cstdint>
#include <string>
#include <vector>

#include "render/picture.h"

namespace movilex {

struct ImageSize {
  int width = 0;
  int height = 0;
  bool operator==(const ImageSize&) const = default;
};

// The graphics screen at exactly `size` (see picture_scaler.h); the natural
// 640x400 when the size is 0.
IndexedPicture picture_at_size(const VideoState& video, ImageSize size);

// The picture as one sixel sequence (DCS ... ST), its palette the picture's.
// Every pixel is painted, so the image covers whatever was under it. Each
// band of six rows is first painted whole in its commonest colour and then
// overpainted with the others, which keeps plots small.
std::string sixel_image(const IndexedPicture& picture);

// Where kitty shows an image: over `columns` x `rows` cells from the cursor
// (scaled to fit them, 0 for the image's own size), stacked at `z`.
struct KittyPlacement {
  int columns = 0;
  int rows = 0;
  int z = 0;
};

// The picture as kitty graphics commands: transmit as PNG and show at the
// cursor (which does not move) as image `image_id`, replacing an earlier
// image of that id; the terminal sends no answer.
std::string kitty_image(const IndexedPicture& picture, uint32_t image_id,
                        KittyPlacement placement = {});

// Removes image `image_id` from the screen and frees its data.
std::string kitty_delete(uint32_t image_id);

// The picture as a PNG with its palette, at the smallest depth that holds
// it. Empty when libpng fails.
std::vector<uint8_t> indexed_png(const IndexedPicture& picture);

// Base64 of the bytes, with padding.
std::string base64(const uint8_t* data, std::size_t size);

}  // namespace movilex
