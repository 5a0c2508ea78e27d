// The real binary in a real terminal: tmux, 80x25, a private server.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/tmux.h"

namespace {

using movilex::testing::output_of;
using movilex::testing::Tmux;

// Starts the program in a new 80x25 session; its exit status goes to
// `status_file`, and DONE shows when it has ended.
void start_program(const Tmux& t, const std::string& status_file) {
  std::remove(status_file.c_str());
  const std::string start = t.tmux(
      "new-session -d -s t -x 80 -y 25 \"env LANG=C.UTF-8 LC_ALL=C.UTF-8 SDL_AUDIODRIVER=dummy "
      "sh -c '" MOVILEX_BINARY "; echo status=\\$? >" +
      status_file + "; echo DONE; sleep 30'\"");
  ASSERT_EQ(std::system(start.c_str()), 0);
}

TEST(TerminalSession, StartsAtMenuOneAndF10RestoresTheTerminal) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  Tmux t;
  const std::string status_file = "/tmp/movilex-tmux-status-" + std::to_string(getpid());
  start_program(t, status_file);
  ASSERT_TRUE(t.wait_for("What's your pleasure")) << t.screen();
  const std::string menu = t.screen();
  EXPECT_NE(menu.find("M O V I L E X"), std::string::npos);
  EXPECT_NE(menu.find("F10 "), std::string::npos);
  EXPECT_NE(menu.find("═══════"), std::string::npos);

  std::system(t.tmux("send-keys -t t F10").c_str());
  ASSERT_TRUE(t.wait_for("DONE")) << t.screen();
  EXPECT_NE(output_of("cat " + status_file).find("status=0"), std::string::npos);
  // The program's screen is gone: the shell's own output shows on a normal screen.
  EXPECT_EQ(t.screen().find("What's your pleasure"), std::string::npos);
  const std::string alternate = output_of(t.tmux("display -p -t t '#{alternate_on}'"));
  EXPECT_EQ(alternate, "0\n");
  std::remove(status_file.c_str());
}

TEST(TerminalSession, KeypadEnterEndsAPrompt) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  Tmux t;
  const std::string status_file = "/tmp/movilex-tmux-keypad-" + std::to_string(getpid());
  start_program(t, status_file);
  ASSERT_TRUE(t.wait_for("What's your pleasure")) << t.screen();
  std::system(t.tmux("send-keys -t t F1").c_str());
  ASSERT_TRUE(t.wait_for("Enter New Data Menu")) << t.screen();
  std::system(t.tmux("send-keys -t t F1").c_str());
  ASSERT_TRUE(t.wait_for("Enter the total number of points")) << t.screen();
  // The keypad in application mode, as the program asks for it: tmux sends
  // its Enter as ESC O M.
  std::system(t.tmux("send-keys -t t 3 KPEnter").c_str());
  EXPECT_TRUE(t.wait_for("Enter the X value")) << t.screen();
  std::system(t.tmux("send-keys -t t C-c").c_str());
  ASSERT_TRUE(t.wait_for("DONE")) << t.screen();
  EXPECT_NE(output_of("cat " + status_file).find("status=130"), std::string::npos);
  std::remove(status_file.c_str());
}

}  // namespace
