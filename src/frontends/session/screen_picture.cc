/*
 * Saves the screen as a picture named by the time it is handed, tells the hook, and gives back the
 * outcome with a line for the user.
 */
#include "frontends/session/screen_picture.h"

#include <optional>

#include "render/screenshot_file.h"

namespace movilex {

std::string ScreenPicture::note() const {
  return saved ? "the screen saved as " + name : "cannot save the screen: " + error;
}

std::time_t local_time_of(const DateTime& when) {
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0: March 1987 is year 87, month 2.
  tm.tm_year = when.year - 1900;
  tm.tm_mon = when.month - 1;
  tm.tm_mday = when.day;
  tm.tm_hour = when.hour;
  tm.tm_min = when.minute;
  tm.tm_sec = when.second;
  tm.tm_isdst = -1;  // as it is on that day
  return std::mktime(&tm);
}

ScreenPicture save_screen_picture(const VideoState& video, const std::filesystem::path& folder,
                                  const DateTime& now, const SessionHooks& hooks) {
  ScreenPicture p;
  const std::optional<std::string> stem =
      write_screenshot(video, folder, local_time_of(now), &p.error);
  // `saved` is still false and the hook is not called: a recording hears only of pictures that
  // were written.
  if (!stem) return p;
  p.saved = true;
  p.stem = *stem;
  const std::filesystem::path file = folder / (p.stem + ".png");
  p.name = folder == "." ? file.filename().string() : file.string();
  if (hooks.screenshot_taken) hooks.screenshot_taken(p.stem);
  return p;
}

}  // namespace movilex
