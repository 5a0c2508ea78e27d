/*
 * Runs list_directory on a simulated machine with its keys scripted beforehand. The check queued
 * ahead of the key sees the screen while the prompt still waits. The assertions after the run see
 * the echo, the child program that was started and what stays in the keyboard.
 */
#include "shell/directory_listing.h"

#include <gtest/gtest.h>

#include <fstream>

#include "shell/console.h"
#include "support/session.h"

namespace movilex {
namespace {

using testing::Session;

TEST(ListDirectory, RunsTheInterpreterOfDriveAForTheChosenDrive) {
  const std::pair<int16_t, std::string> drives[] = {
      {1, "run a:command.com /cdir a:/w"},
      {2, "run a:command.com /cdir b:/w"},
      {3, "run a:command.com /cdir c:/w"},
  };
  for (const auto& [drive, event] : drives) {
    Session s;
    // Drive C gets a folder of its own, so listing C shows ONLY_C.DAT, while A and B show the
    // session folder's DATA.DAT.
    const std::filesystem::path c = s.folder() / "disk_c";
    std::filesystem::create_directory(c);
    std::ofstream(c / "only_c.dat") << "1";
    s.machine().files.drives['C'] = c;
    s.write_file("DATA.DAT", "3 \r\n");
    s.check([&s, drive = drive] {
      EXPECT_EQ(s.text_at(3, 31, 17), "Directory Routine");
      // '@' stands just before 'A', so drive 1 gives A and drive 3 gives C.
      EXPECT_EQ(s.text_at(6, 0, 31),
                std::string(" Volume in drive ") + char('@' + drive) + " has no label");
      EXPECT_EQ(s.text_at(9, 0, 10), drive == 3 ? "ONLY_C.DAT" : "DATA.DAT  ");
      EXPECT_EQ(s.text_at(24, 24, 25), "Press any key to continue");
      EXPECT_EQ(s.attr_at(24, 24), 0x0C);
      EXPECT_EQ(s.take_error_tones(), 1);
    });
    s.type("k");
    EXPECT_TRUE(s.run([&] {
      get_video_mode();
      list_directory(drive);
    }));
    EXPECT_EQ(s.events(), std::vector<std::string>{event});
    EXPECT_EQ(s.text_at(24, 49, 1), "k");  // the key is echoed
  }
}

TEST(ListDirectory, ALongListingScrollsAndAFunctionKeyLeavesItsScanCode) {
  Session s;
  // The wide listing puts five names on a row, so 120 files make 24 rows; counting from 1000 keeps
  // the names equally long.
  for (int i = 0; i < 120; ++i) {
    std::string name = "F";
    name += std::to_string(1000 + i) + ".DAT";
    s.write_file(name, "");
  }
  s.type("F5");
  EXPECT_TRUE(s.run([&] {
    get_video_mode();
    list_directory(1);
  }));
  // 24 rows of names: the header has scrolled away.
  EXPECT_NE(s.text_at(3, 31, 17), "Directory Routine");
  EXPECT_EQ(s.text_at(24, 24, 25), "Press any key to continue");
  EXPECT_TRUE(s.machine().console.scan_pending);
  EXPECT_EQ(s.machine().console.pending_scan, 0x3F);  // F5's, for the next read
}

}  // namespace
}  // namespace movilex
