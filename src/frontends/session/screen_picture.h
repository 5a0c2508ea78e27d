#pragma once
// F12 at the keys: the screen saved as a PNG into the session's folder (see
// render/screenshot_file.h) and a recording told of it, the program's screen
// left as it is. The picture is named by the session's clock, the one the
// program reads (--clock sets it), not by the computer's.

#include <ctime>
#include <filesystem>
#include <string>

#include "frontends/session/session_hooks.h"
#include "platform/clock.h"
#include "platform/video.h"

namespace movilex {

struct ScreenPicture {
  bool saved = false;
  std::string stem;   // the file's name without ".png"
  std::string name;   // the file as the user knows it: its name in the
                      // current folder, its path elsewhere
  std::string error;  // why it was not saved

  // "the screen saved as NAME", or "cannot save the screen: WHY".
  std::string note() const;
};

ScreenPicture save_screen_picture(const VideoState& video, const std::filesystem::path& folder,
                                  const DateTime& now, const SessionHooks& hooks);

// A local date and time as the C library counts time.
std::time_t local_time_of(const DateTime& when);

}  // namespace movilex
