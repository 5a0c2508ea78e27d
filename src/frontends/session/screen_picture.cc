#include "frontends/session/screen_picture.h"

#include <optional>

#include "render/screenshot_file.h"

namespace movilex {

std::string ScreenPicture::note() const {
  return saved ? "the screen saved as " + name : "cannot save the screen: " + error;
}

ScreenPicture save_screen_picture(const VideoState& video, const std::filesystem::path& folder,
                                  std::time_t now, const SessionHooks& hooks) {
  ScreenPicture p;
  const std::optional<std::string> stem = write_screenshot(video, folder, now, &p.error);
  if (!stem) return p;
  p.saved = true;
  p.stem = *stem;
  const std::filesystem::path file = folder / (p.stem + ".png");
  p.name = folder == "." ? file.filename().string() : file.string();
  if (hooks.screenshot_taken) hooks.screenshot_taken(p.stem);
  return p;
}

}  // namespace movilex
