#pragma once
// Checks that a window shows the screen as the render layer draws it: the
// 640x400 picture of a shot, scaled without smoothing into the largest 4:3
// area of the window, in its middle, with black around it.

#include <filesystem>
#include <optional>
#include <string>

#include "render/picture.h"

namespace movilex::testing {

// A PNG file as RGBA pixels; nothing when it cannot be read.
std::optional<Picture> read_png(const std::filesystem::path& path);

struct WindowComparison {
  long mismatches = 0;  // window pixels that differ from what they should show
  std::string first;    // where the first one is, and what it shows and should
};

// Compares each pixel of `window` with the pixel of `screen` (640x400) under
// its centre, and the border with black.
WindowComparison compare_window(const Picture& window, const Picture& screen);

}  // namespace movilex::testing
