/*
 * Builds a file name from a local time, tries numbered variants until one is free in the folder,
 * and writes the rendered screen under it.
 */
#include "frontends/window/screenshot.h"

#include <cstdio>
#include <system_error>

#include "render/picture.h"
#include "render/png_writer.h"

namespace movilex {

std::string screenshot_name(const std::tm& t) {
  char name[64];
  std::snprintf(name, sizeof name, "movilex-%04d%02d%02d-%02d%02d%02d.png", t.tm_year + 1900,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return name;
}

std::optional<std::string> save_screenshot(const VideoState& video,
                                           const std::filesystem::path& folder, std::time_t now,
                                           std::string* error) {
  std::tm local{};
  localtime_r(&now, &local);
  const std::string base = screenshot_name(local);
  std::string name = base;
  std::error_code ec;
  // An error from exists() counts as "not there", which ends the loop and leaves the write to
  // report the trouble.
  for (int n = 2; std::filesystem::exists(folder / name, ec); ++n) {
    // Cut from `base`, not `name`, so the third shot ends in "-3", not "-2-3".
    name = base.substr(0, base.size() - 4) + "-" + std::to_string(n) + ".png";
  }
  if (!write_png(render_screen(video), folder / name, error)) return std::nullopt;
  return name;
}

}  // namespace movilex
