/*
 * Builds a name from the broken-down time, probes the folder for the first free variant of it, and
 * leaves the writing and its error text to write_screen_png.
 */
#include "render/screenshot_file.h"

#include <cstdio>

#include "render/png_writer.h"

namespace movilex {

namespace {

// Counts the bare stem too, so the last suffix tried is "-1000".
constexpr int MOST_IN_ONE_SECOND = 1000;

}  // namespace

std::string screenshot_stem(const std::tm& t) {
  char name[48];
  std::snprintf(name, sizeof name, "movilex-%04d%02d%02d-%02d%02d%02d", t.tm_year + 1900,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return name;
}

std::optional<std::string> write_screenshot(const VideoState& video,
                                            const std::filesystem::path& folder, std::time_t now,
                                            std::string* error) {
  std::tm local{};
  localtime_r(&now, &local);
  const std::string first = screenshot_stem(local);
  for (int n = 1; n <= MOST_IN_ONE_SECOND; ++n) {
    const std::string stem = n == 1 ? first : first + "-" + std::to_string(n);
    const std::filesystem::path path = folder / (stem + ".png");
    std::error_code ec;
    // A lookup that fails sets ec and is treated like a taken name, so only names known to be
    // absent are written.
    if (std::filesystem::exists(path, ec) || ec) continue;
    if (!write_screen_png(video, path, error)) return std::nullopt;
    return stem;
  }
  *error = "too many pictures named " + first + " in " + folder.string();
  return std::nullopt;
}

}  // namespace movilex
