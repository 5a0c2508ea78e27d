// The real binary on a pseudo-terminal of its own, 80x25, TERM=xterm-256color:
// the bytes the terminal is sent, and what the process has loaded.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/pty_run.h"

namespace {

using movilex::testing::PtyRun;

constexpr const char* F1 = "\x1bOP";

PtyRun start() {
  return PtyRun({MOVILEX_BINARY},
                {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "SDL_AUDIODRIVER=dummy"},
                std::filesystem::temp_directory_path().string());
}

// The PC's normal light grey on black is the terminal's own pair of colours:
// a typed digit in it is sent as the digit alone, no colour codes around it.
TEST(TerminalPty, ADigitTypedInTheNormalColoursIsSentAsItself) {
  PtyRun run = start();
  ASSERT_TRUE(run.wait_for("pleasure"));
  run.type(F1);
  run.read_until_quiet(0.3);
  run.type(F1);
  ASSERT_TRUE(run.wait_for("number of points"));
  run.read_until_quiet(0.3);
  for (int i = 0; i < 3; ++i) {
    const std::size_t before = run.output().size();
    run.type("7");
    run.read_until_quiet(0.3);
    EXPECT_EQ(run.output().substr(before), "7");
    run.type("\x7f");
    run.read_until_quiet(0.3);
  }
}

// The sound library comes in with the first sound, not at the start.
TEST(TerminalPty, TheSoundDeviceWaitsForTheFirstTone) {
  PtyRun run = start();
  ASSERT_TRUE(run.wait_for("pleasure"));
  EXPECT_EQ(run.memory_maps().find("libSDL2"), std::string::npos);
  run.type("x");  // not on the menu: the error tone
  run.read_until_quiet(0.6);
  if (access("/usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0", F_OK) != 0 &&
      access("/usr/lib/libSDL2-2.0.so.0", F_OK) != 0) {
    GTEST_SKIP() << "no SDL2 to load";
  }
  EXPECT_NE(run.memory_maps().find("libSDL2"), std::string::npos);
}

}  // namespace
