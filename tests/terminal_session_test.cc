// The real binary in a real terminal: tmux, 80x25, a private server.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/binary_run.h"
#include "support/tmux.h"

namespace {

using movilex::testing::BinaryRun;
using movilex::testing::output_of;
using movilex::testing::Tmux;
using movilex::testing::wait_until;

// Starts the program in a new 80x25 session; its exit status goes to
// `status_file`, and DONE shows when it has ended.
void start_program(const Tmux& t, const std::string& status_file) {
  // Clears what an earlier process with the same number may have left, so that a status read later
  // comes from this run.
  std::remove(status_file.c_str());
  // The backslash keeps `$?` from the shell that std::system runs, as single quotes do not protect
  // it inside double ones; the sh in the pane expands it to the program's status. The sleep holds
  // the pane open, so that DONE can still be read.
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
  // The shell writes the status before it echoes DONE, so after that wait the file is complete.
  EXPECT_NE(output_of("cat " + status_file).find("status=0"), std::string::npos);
  // The program's screen is gone: the shell's own output shows on a normal screen.
  EXPECT_EQ(t.screen().find("What's your pleasure"), std::string::npos);
  // Asks tmux itself whether the alternate screen is still on, since a cleared alternate screen
  // would pass the text check above too.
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
  // Each key is sent only once the screen that takes it has come; F1 means one thing at the first
  // menu and another at the next.
  std::system(t.tmux("send-keys -t t F1").c_str());
  ASSERT_TRUE(t.wait_for("Enter New Data Menu")) << t.screen();
  std::system(t.tmux("send-keys -t t F1").c_str());
  ASSERT_TRUE(t.wait_for("Enter the total number of points")) << t.screen();
  // The keypad in application mode, as the program asks for it: tmux sends
  // its Enter as ESC O M.
  std::system(t.tmux("send-keys -t t 3 KPEnter").c_str());
  // The next prompt appearing shows that the keypad's Enter ended the number 3.
  EXPECT_TRUE(t.wait_for("Enter the X value")) << t.screen();
  std::system(t.tmux("send-keys -t t C-c").c_str());
  ASSERT_TRUE(t.wait_for("DONE")) << t.screen();
  // 130 is the shell's convention for an end by Ctrl+C: 128 + 2, the number of SIGINT.
  EXPECT_NE(output_of("cat " + status_file).find("status=130"), std::string::npos);
  std::remove(status_file.c_str());
}

// movilex started in the fixture's folder, with the examples, in a tmux
// window of the given size; the shell says "status=N" and "DONE" after.
class TerminalRun : public BinaryRun {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, and GoogleTest then does not run the test's body, so the
    // tests of this fixture need no check of their own.
    if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
    BinaryRun::SetUp();
    std::filesystem::copy(std::filesystem::path(MOVILEX_SOURCE_DIR) / "examples",
                          dir_ / "examples");
  }

  // The session starts in dir_, so relative names such as session.keys and examples/quintic.dat
  // are found there. The status goes to the pane instead of a file, and graphics are set to
  // symbols, so that a plot can be read back as text.
  Tmux& start(const std::string& options, int columns = 80, int rows = 25) {
    const std::string command = tmux_.tmux(
        "new-session -d -s t -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
        " -c " + dir_.string() +
        " \"env LANG=C.UTF-8 LC_ALL=C.UTF-8 SDL_AUDIODRIVER=dummy MOVILEX_GRAPHICS=symbols "
        "sh -c '" MOVILEX_BINARY " " +
        options + "; echo status=\\$?; echo DONE; sleep 30'\"");
    EXPECT_EQ(std::system(command.c_str()), 0);
    return tmux_;
  }
  // Takes tmux key names parted by blanks. A word that names no key, such as examples/quintic.dat,
  // is typed letter by letter, so `f 5 Enter` is three keys.
  void keys(const std::string& keys) { std::system(tmux_.tmux("send-keys -t t " + keys).c_str()); }
  std::vector<std::string> pictures() const {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (name.starts_with("movilex-") && name.ends_with(".png")) found.push_back(name);
    }
    // The order of a directory_iterator is unspecified; sorting makes pictures()[0] the same at
    // each call while the files stay the same.
    std::sort(found.begin(), found.end());
    return found;
  }
  bool wait_for_pictures(std::size_t count) const {
    return wait_until([&] { return pictures().size() >= count; });
  }

  Tmux tmux_;
};

TEST_F(TerminalRun, ALargerTerminalShowsTheScreenInItsMiddle) {
  Tmux& t = start("", 100, 31);
  ASSERT_TRUE(t.wait_for("What's your pleasure")) << t.screen();
  std::istringstream lines(t.screen());
  std::vector<std::string> rows;
  for (std::string l; std::getline(lines, l);) rows.push_back(l);
  // Fatal, because rows 3 and 21 are indexed next.
  ASSERT_GE(rows.size(), 22u);
  // Ten columns and three rows in: where 80x25 shows it at column 33 of row 0.
  EXPECT_EQ(rows[3].find("M O V I L E X"), 43u) << t.screen();
  // The margins are (100 - 80) / 2 = 10 columns and (31 - 25) / 2 = 3 rows, so this is column 24
  // of row 18 on an 80x25 screen.
  EXPECT_EQ(rows[21].find("What's your pleasure"), 34u) << t.screen();
  keys("F10");
  EXPECT_TRUE(t.wait_for("DONE"));
}

TEST_F(TerminalRun, F12SavesAPictureAndLeavesTheScreenAlone) {
  Tmux& t = start("");
  ASSERT_TRUE(t.wait_for("What's your pleasure")) << t.screen();
  const std::string before = t.screen();
  keys("F11 F12");
  ASSERT_TRUE(wait_for_pictures(1));
  const std::string name = pictures()[0];
  // A PNG file begins with the byte 0x89 and then the letters PNG, hence the start at 1.
  EXPECT_EQ(read(name).substr(1, 3), "PNG");
  // The name is told in the window's title while the program runs, and on the normal screen once
  // it has ended.
  EXPECT_EQ(t.pane("#{pane_title}"), name);
  EXPECT_EQ(t.screen(), before);  // neither F11 nor F12 reached the program
  keys("F10");
  ASSERT_TRUE(t.wait_for("DONE")) << t.screen();
  EXPECT_NE(t.screen().find("movilex: the screen saved as " + name), std::string::npos)
      << t.screen();
  EXPECT_NE(t.screen().find("status=0"), std::string::npos);
}

TEST_F(TerminalRun, ARecordedSessionPlaysBackToTheSameScreens) {
  Tmux& t = start("--record session.keys");
  ASSERT_TRUE(t.wait_for("What's your pleasure")) << t.screen();
  keys("F2");
  ASSERT_TRUE(t.wait_for("retrieve"));
  keys("examples/quintic.dat Enter");
  ASSERT_TRUE(t.wait_for("Fit Data"));
  keys("f 5 Enter");
  ASSERT_TRUE(t.wait_for("percent true"));
  keys("p 2 Enter");
  ASSERT_TRUE(t.wait_for("Space Bar"));
  keys("Space g c Right Right Right Down Down Insert Right Down");
  // The cross-hair's readout has to be up before F12, so that the saved picture holds the state
  // the replay is compared with.
  ASSERT_TRUE(t.wait_for("Y @"));
  keys("F12");
  ASSERT_TRUE(wait_for_pictures(1));
  keys("Space q q F10");
  ASSERT_TRUE(t.wait_for("DONE")) << t.screen();
  const std::string picture = pictures()[0];
  const std::string script = read("session.keys");
  // Drops the four characters of ".png", as the script's shot line names the picture without them.
  const std::string stem = picture.substr(0, picture.size() - 4);
  EXPECT_NE(script.find("shot " + stem + "\n"), std::string::npos) << script;
  EXPECT_NE(script.find("\"examples/quintic.dat\" Enter"), std::string::npos) << script;

  // Replays without tmux, from the same folder, so that the recorded relative data file name still
  // resolves. The pictures go to replay/, which keeps the original apart for the comparison.
  const std::string play = "cd " + dir_.string() +
                           " && " MOVILEX_BINARY
                           " --play session.keys --out replay --trace trace.txt";
  ASSERT_EQ(std::system(play.c_str()), 0) << script;
  // The cross-hair screen, pixel for pixel; the session ended as it did.
  EXPECT_EQ(read("replay/" + picture), read(picture));
  const std::string trace = read("trace.txt");
  // The two lines must follow each other: F10 was the last key, and the program ended with status
  // 0 right after it.
  EXPECT_NE(trace.find("key F10\nexit 0\n"), std::string::npos) << trace;
}

TEST_F(TerminalRun, TheSymbolsPlotShowsItsCrossHairMarkersAndGrid) {
  Tmux& t = start("");
  ASSERT_TRUE(t.wait_for("What's your pleasure")) << t.screen();
  keys("F2");
  ASSERT_TRUE(t.wait_for("retrieve"));
  keys("examples/runge.dat Enter");
  ASSERT_TRUE(t.wait_for("Fit Data"));
  keys("f 4 Enter");
  ASSERT_TRUE(t.wait_for("percent true"));
  keys("p 2 Enter");
  ASSERT_TRUE(t.wait_for("Space Bar"));
  keys("Space");
  ASSERT_TRUE(t.wait_for("Redraw"));
  // Captured before the grid and the cross-hair are turned on, so the marker checks look at the
  // plot without them.
  const std::string plot = t.screen();
  EXPECT_NE(plot.find("+"), std::string::npos);       // the first set's markers
  EXPECT_NE(plot.find("\u25A1"), std::string::npos);  // the second's
  keys("g c Right Down");
  ASSERT_TRUE(t.wait_for("Y @"));
  // With -e, capture-pane keeps attributes as escape sequences; the reverse video looked for next
  // would be lost in plain text.
  const std::string shown = output_of(t.tmux("capture-pane -e -p -t t"));
  EXPECT_NE(shown.find("\x1b[7m"), std::string::npos) << shown;  // the cross-hair's centre
  // The grid's lines, every other dot of them.
  int thin = 0;
  // U+2805 is the braille cell with dots 1 and 3, the first and third of its left column of four.
  // Stepping one byte past a match cannot count it twice, as the character's lead byte does not
  // recur within its three UTF-8 bytes.
  for (std::size_t at = 0; (at = shown.find("\u2805", at)) != std::string::npos; ++at) ++thin;
  EXPECT_GT(thin, 20) << t.screen();
  keys("Space q q F10");
  EXPECT_TRUE(t.wait_for("DONE"));
}

}  // namespace
