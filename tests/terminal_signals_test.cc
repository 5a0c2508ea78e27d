// The real binary in tmux, started from an interactive shell with job
// control as a person starts it, and signalled from outside: the ending
// signals give the shell its terminal back as it was, and a stop does so for
// as long as it lasts, the program coming back where it was on `fg`.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "support/binary_run.h"
#include "support/tmux.h"

namespace {

using movilex::testing::BinaryRun;
using movilex::testing::read_file;
using movilex::testing::Tmux;
using movilex::testing::wait_until;

// A whole line written, not one being written.
bool written(const std::filesystem::path& path) {
  const std::string text = read_file(path);
  return !text.empty() && text.back() == '\n';
}

char process_state(pid_t pid) {
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t end = stat.rfind(')');  // past the program's name, which may hold blanks
  return end == std::string::npos || end + 2 >= stat.size() ? '?' : stat[end + 2];
}

bool gone(pid_t pid) {
  return kill(pid, 0) != 0 && errno == ESRCH;
}

// An interactive sh in the window; the program started from it as a job,
// with the notes this test takes kept in `folder`.
class ShellSession {
 public:
  explicit ShellSession(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~ShellSession() {
    if (pid_ > 0 && !gone(pid_)) kill(pid_, SIGKILL);
  }
  ShellSession(const ShellSession&) = delete;
  ShellSession& operator=(const ShellSession&) = delete;

  const Tmux& tmux() const { return tmux_; }
  pid_t pid() const { return pid_; }

  // The shell's terminal modes go to `before`, then the program runs; it
  // writes its process number first, from the shell that it replaces.
  ::testing::AssertionResult start() {
    const std::string dir = folder_.string();
    std::ofstream(folder_ / "start")
        << "stty -g >" << dir << "/before\n"
        << "sh -c 'echo $$ >" << dir << "/pid; exec " MOVILEX_BINARY << "'\n";
    const std::string shell = tmux_.tmux(
        "new-session -d -s t -x 80 -y 25 \"env LANG=C.UTF-8 LC_ALL=C.UTF-8 "
        "SDL_AUDIODRIVER=dummy PS1='$ ' sh -i\"");
    if (std::system(shell.c_str()) != 0) return ::testing::AssertionFailure() << "no tmux";
    if (!tmux_.wait_for("$"))
      return ::testing::AssertionFailure() << "no prompt:\n" << tmux_.screen();
    tmux_.type(". " + dir + "/start\n");
    if (!wait_until([&] { return written(folder_ / "pid"); }))
      return ::testing::AssertionFailure() << "not started:\n" << tmux_.screen();
    pid_ = std::stoi(read_file(folder_ / "pid"));
    if (!tmux_.wait_for("What's your pleasure"))
      return ::testing::AssertionFailure() << "no menu:\n" << tmux_.screen();
    return ::testing::AssertionSuccess();
  }

  std::string modes_before() const { return read_file(folder_ / "before"); }
  std::string modes_now() const {
    return movilex::testing::output_of("stty -g -F " + tmux_.pane("#{pane_tty}"));
  }

  // Once the program has ended: its exit status, and the terminal modes it
  // left, as the shell sees them.
  int finish(std::string& modes) {
    if (!wait_until([&] { return gone(pid_); })) return -1;
    const std::string dir = folder_.string();
    tmux_.type("echo $? >" + dir + "/status; stty -g >" + dir + "/after\n");
    if (!wait_until([&] { return written(folder_ / "after"); })) return -1;
    modes = read_file(folder_ / "after");
    return std::stoi(read_file(folder_ / "status"));
  }

 private:
  Tmux tmux_;
  std::filesystem::path folder_;
  pid_t pid_ = 0;
};

// The terminal as the shell had it: the normal screen, the cursor shown,
// the shell's modes.
void expect_restored(const ShellSession& s, const std::string& modes) {
  EXPECT_EQ(s.tmux().pane("#{alternate_on}"), "0");
  EXPECT_EQ(s.tmux().pane("#{cursor_flag}"), "1");
  EXPECT_EQ(modes, s.modes_before());
  EXPECT_EQ(s.tmux().screen().find("What's your pleasure"), std::string::npos);
}

struct EndingSignal {
  const char* name;
  int number;
};

class TerminalSignals : public BinaryRun, public ::testing::WithParamInterface<EndingSignal> {};
class TerminalStop : public BinaryRun {};

TEST_P(TerminalSignals, EndTheProgramAndRestoreTheTerminal) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  ShellSession s(dir_);
  ASSERT_TRUE(s.start());
  kill(s.pid(), GetParam().number);
  std::string modes;
  EXPECT_EQ(s.finish(modes), 128 + GetParam().number) << s.tmux().screen();
  expect_restored(s, modes);
}

INSTANTIATE_TEST_SUITE_P(Each, TerminalSignals,
                         ::testing::Values(EndingSignal{"INT", SIGINT},
                                           EndingSignal{"TERM", SIGTERM},
                                           EndingSignal{"HUP", SIGHUP}),
                         [](const auto& each) { return std::string(each.param.name); });

// Stopped from outside (SIGTSTP) or by Ctrl+Z typed at the program, which
// reads its keys raw and so gets it as a character.
TEST_F(TerminalStop, GivesTheShellItsTerminalUntilFgRedraws) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "Ctrl+Z typed" : "SIGTSTP");
    const std::filesystem::path folder = dir_ / (typed ? "typed" : "signalled");
    std::filesystem::create_directory(folder);
    ShellSession s(folder);
    ASSERT_TRUE(s.start());
    if (typed) {
      std::system(s.tmux().tmux("send-keys -t t C-z").c_str());
    } else {
      kill(s.pid(), SIGTSTP);
    }
    ASSERT_TRUE(wait_until([&] { return process_state(s.pid()) == 'T'; })) << s.tmux().screen();
    ASSERT_TRUE(s.tmux().wait_for("Stopped")) << s.tmux().screen();
    expect_restored(s, s.modes_now());

    s.tmux().type("fg\n");
    ASSERT_TRUE(s.tmux().wait_for("What's your pleasure")) << s.tmux().screen();
    EXPECT_EQ(s.tmux().pane("#{alternate_on}"), "1");
    EXPECT_NE(s.modes_now(), s.modes_before());  // the program's own modes again
    // It goes on where it was: F10 at the first menu ends it.
    std::system(s.tmux().tmux("send-keys -t t F10").c_str());
    std::string modes;
    EXPECT_EQ(s.finish(modes), 0) << s.tmux().screen();
    expect_restored(s, modes);
  }
}

}  // namespace
