#pragma once
// Pictures as PNG files (8-bit RGBA).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "render/picture.h"

namespace movilex {

// Writes the picture to `path`. On failure returns false, puts the reason in
// *error (when error is not null) and leaves no partial file behind.
bool write_png(const Picture& picture, const std::filesystem::path& path, std::string* error);

// The same PNG data in memory, for front-ends that send pictures as PNG.
bool encode_png(const Picture& picture, std::vector<uint8_t>* out, std::string* error);

}  // namespace movilex
