/*
 * Saves one screen several times at one fixed moment, reads a file back, and then tries a folder
 * that does not exist, with the time zone set to UTC meanwhile.
 */
#include "frontends/window/screenshot.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>

#include "render/picture.h"
#include "support/window_picture.h"

namespace movilex {
namespace {

namespace fs = std::filesystem;

TEST(Screenshot, NamedByTheMomentAndNeverOverAnother) {
  char pattern[] = "/tmp/movilex-screenshot-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  const char* zone = std::getenv("TZ");
  // Copied, because setenv may invalidate the pointer that getenv gave.
  const std::string previous_zone = zone ? zone : "";
  setenv("TZ", "UTC", 1);
  tzset();
  const std::time_t moment = 541980429;  // 1987-03-05 22:07:09 UTC
  VideoState video;
  video.memory[0] = 'A';
  video.memory[1] = 0x1E;
  std::string error;
  EXPECT_EQ(save_screenshot(video, folder, moment, &error), "movilex-19870305-220709.png");
  EXPECT_EQ(save_screenshot(video, folder, moment, &error), "movilex-19870305-220709-2.png");
  EXPECT_EQ(save_screenshot(video, folder, moment, &error), "movilex-19870305-220709-3.png");
  // The second file is read back, to show that a numbered name holds the full picture too.
  const std::optional<Picture> saved = testing::read_png(folder / "movilex-19870305-220709-2.png");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->rgba, render_screen(video).rgba);

  // Nothing exists in there, so the plain name is tried and the write itself fails.
  EXPECT_EQ(save_screenshot(video, folder / "missing", moment, &error), std::nullopt);
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
  // A zone that was unset is unset again, since an empty TZ is not the same as none.
  if (zone) {
    setenv("TZ", previous_zone.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  fs::remove_all(folder);
}

}  // namespace
}  // namespace movilex
