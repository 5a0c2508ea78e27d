#pragma once
// Pictures as PNG files: indexed pictures as palette PNGs with the fewest
// bits a pixel their palette needs (1 for two colours, 2 for four, 4 for
// sixteen), full-colour pictures as 8-bit RGBA. Both are made for speed
// rather than the smallest file: no row filters and the quickest deflate,
// which for the adapter's flat colours costs little in size.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/video.h"
#include "render/picture.h"

namespace movilex {

// Writes the picture to `path`. On failure returns false, puts the reason in
// *error (when error is not null) and leaves no partial file behind.
bool write_png(const Picture& picture, const std::filesystem::path& path, std::string* error);

// The same PNG data in memory, for front-ends that send pictures as PNG.
bool encode_png(const Picture& picture, std::vector<uint8_t>* out, std::string* error);
// An indexed picture with each pixel repeated `scale_x` times across and
// `scale_y` times down (1 to MAX_SCALE), as render_indexed scales: encoding
// the adapter's own resolution this way spares making the large picture.
bool encode_png(const IndexedPicture& picture, std::vector<uint8_t>* out, std::string* error,
                int scale_x = 1, int scale_y = 1);

// What a person sees, the 640x400 picture of render_screen, as a palette
// PNG: 1 bit a pixel in mode 6, 2 in mode 4, 4 in the text modes.
bool write_screen_png(const VideoState& video, const std::filesystem::path& path,
                      std::string* error);
bool encode_screen_png(const VideoState& video, std::vector<uint8_t>* out, std::string* error);

}  // namespace movilex
