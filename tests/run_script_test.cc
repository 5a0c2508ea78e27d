// scripts/run started from a folder of the user's own: it builds in the
// source tree, and the program reads and writes where it was started, with
// relative paths in its options taken from there. One case, since two at
// once would build in the same folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/binary_run.h"
#include "support/tmux.h"

namespace {

namespace fs = std::filesystem;
using movilex::testing::BinaryRun;
using movilex::testing::run_command;
using movilex::testing::Tmux;

constexpr char LINE_FILE[] =
    "3 \r\n0.000000 1.000000E0\r\n1.000000 3.000000E0\r\n2.000000 5.000000E0\r\n";

class RunScript : public BinaryRun {};

TEST_F(RunScript, WorksInTheCallersFolder) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  const std::string run = (fs::path(MOVILEX_SOURCE_DIR) / "scripts" / "run").string();
  write("line.dat", LINE_FILE);
  fs::create_directory(dir_ / "keys");

  // At the keys, recording: the data file is the folder's, and so is the
  // recording. The first run may have the program to build.
  {
    Tmux t;
    const std::string start =
        t.tmux("new-session -d -s t -x 80 -y 25 -c " + dir_.string() +
               " \"env LANG=C.UTF-8 LC_ALL=C.UTF-8 SDL_AUDIODRIVER=dummy "
               "MOVILEX_GRAPHICS=symbols sh -c '" +
               run + " --record keys/session.keys; echo status=\\$?; echo DONE; sleep 30'\"");
    ASSERT_EQ(std::system(start.c_str()), 0);
    movilex::testing::wait_until(
        [&] {
          const std::string screen = t.screen();
          return screen.find("What's your pleasure") != std::string::npos ||
                 screen.find("DONE") != std::string::npos;
        },
        100);
    ASSERT_NE(t.screen().find("What's your pleasure"), std::string::npos) << t.screen();
    std::system(t.tmux("send-keys -t t F2").c_str());
    ASSERT_TRUE(t.wait_for("Enter the file name to retrieve")) << t.screen();
    t.type("line.dat");
    std::system(t.tmux("send-keys -t t Enter").c_str());
    ASSERT_TRUE(t.wait_for("Operating Level - Menu #2")) << t.screen();
    EXPECT_NE(t.screen().find("Array 1 =  New Data"), std::string::npos) << t.screen();
    std::system(t.tmux("send-keys -t t q F10").c_str());
    ASSERT_TRUE(t.wait_for("DONE")) << t.screen();
    EXPECT_NE(t.screen().find("status=0"), std::string::npos) << t.screen();
  }
  const std::string recorded = read("keys/session.keys");
  EXPECT_NE(recorded.find("\"line.dat\" Enter"), std::string::npos) << recorded;

  // A play run of what was recorded, with its shots and trace.
  write("keys/play.keys", "F2 \"line.dat\" Enter shot menu2 q F10");
  ASSERT_EQ(run_command("cd " + dir_.string() + " && " + run +
                        " --play keys/play.keys --out shots --trace trace.txt >stdout.txt "
                        "2>stderr.txt"),
            0)
      << read("stderr.txt");
  EXPECT_TRUE(fs::exists(dir_ / "shots" / "menu2.png"));
  EXPECT_NE(read("shots/menu2.txt").find("Array 1 =  New Data"), std::string::npos);
  EXPECT_FALSE(read("trace.txt").empty());
  EXPECT_FALSE(fs::exists(fs::path(MOVILEX_SOURCE_DIR) / "shots" / "menu2.png"));
}

}  // namespace
