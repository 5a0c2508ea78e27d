#pragma once
// A picture of the screen taken at the keys (F12): the 640x400 PNG that a
// play script's shot writes, named by the moment it was taken,
// movilex-YYYYMMDD-HHMMSS.png, in a folder.

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/video.h"

namespace movilex {

// "movilex-YYYYMMDD-HHMMSS" for a local time: the file's name without
// ".png", which is also the name a play script's shot gives it.
std::string screenshot_stem(const std::tm& local_time);

// Writes the screen into `folder` as the stem for `now` (local time) and
// ".png". Should that file be there already (two pictures in one second),
// "-2", "-3"... goes after the stem, so that no picture is lost. Gives back
// the stem written, or nothing with the reason in *error.
std::optional<std::string> write_screenshot(const VideoState& video,
                                            const std::filesystem::path& folder, std::time_t now,
                                            std::string* error);

}  // namespace movilex
