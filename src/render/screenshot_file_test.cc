/*
 * Checks the stem's digits, the suffix on a taken name and the failure in a missing folder, each
 * test working in a temporary folder that is removed afterwards.
 */
#include "render/screenshot_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "render/picture.h"
#include "render/png_writer.h"
#include "support/video_screens.h"

namespace movilex {
namespace {

namespace fs = std::filesystem;

class ScreenshotFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/movilex-screenshot-XXXXXX";
    // mkdtemp fills in the X's in place, so the pattern is a writable array and dir_ takes it only
    // afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST_F(ScreenshotFile, NamedByTheMinuteAndSecondWithoutOverwriting) {
  std::tm t{};
  t.tm_year = 87, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 9, t.tm_min = 7, t.tm_sec = 9;
  EXPECT_EQ(screenshot_stem(t), "movilex-19870305-090709");

  const VideoState screen = testing::patterned_graphics_screen(6);
  std::tm local = t;
  // A negative tm_isdst lets mktime work out whether daylight time applies, so that localtime_r in
  // write_screenshot arrives at 09:07:09 again.
  local.tm_isdst = -1;
  const std::time_t when = mktime(&local);
  std::string error;
  EXPECT_EQ(write_screenshot(screen, dir_, when, &error), "movilex-19870305-090709") << error;
  EXPECT_EQ(write_screenshot(screen, dir_, when, &error), "movilex-19870305-090709-2") << error;
  // The same picture as a shot's.
  std::vector<uint8_t> expected;
  ASSERT_TRUE(encode_screen_png(screen, &expected, &error));
  const std::string written = read(dir_ / "movilex-19870305-090709-2.png");
  EXPECT_EQ(written, std::string(expected.begin(), expected.end()));
}

TEST_F(ScreenshotFile, AFolderThatCannotBeWrittenGivesItsReason) {
  std::string error;
  // A file in an absent folder counts as not found rather than as a lookup error, so the first
  // name is tried and the failure comes from write_screen_png.
  EXPECT_EQ(write_screenshot(testing::text_screen(3), dir_ / "missing", 0, &error), std::nullopt);
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

}  // namespace
}  // namespace movilex
