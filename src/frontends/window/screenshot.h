#pragma once
// F12: the screen as a PNG in a folder, named by the moment it was taken,
// the same picture that a play script's shot writes.

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/video.h"

namespace movilex {

// "movilex-YYYYMMDD-HHMMSS.png" for a local time.
std::string screenshot_name(const std::tm& local_time);

// Writes the screen into `folder` under the name for `now`; should that
// file be there already (two shots in one second), "-2", "-3"... goes
// before ".png", so that no shot is lost. The name written, or nothing with
// the reason in *error.
std::optional<std::string> save_screenshot(const VideoState& video,
                                           const std::filesystem::path& folder, std::time_t now,
                                           std::string* error);

}  // namespace movilex
