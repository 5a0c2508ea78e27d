// The real binary in a real window: a private X server (Xvfb), keys typed
// through it with xdotool, the window grabbed with ImageMagick's import and
// compared with the shots of a play run of the same keys.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/tmux.h"
#include "support/window_picture.h"

// Xlib's macros (None, Status, True...) stay out of everything above.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using movilex::Picture;
using movilex::testing::compare_window;
using movilex::testing::output_of;
using movilex::testing::read_png;
using Steady = std::chrono::steady_clock;

constexpr const char* CLOCK = "1987-03-05 09:07:09";

bool installed(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts a program with its arguments in `folder`, with `environment` added,
// standard input from /dev/null and its output into `log`.
pid_t start(const std::vector<std::string>& args, const fs::path& folder,
            const std::vector<std::string>& environment, const fs::path& log, int extra_fd = -1) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) env_strings.push_back(*e);
  env_strings.insert(env_strings.end(), environment.begin(), environment.end());
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    if (extra_fd >= 0) dup2(extra_fd, 3);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// The exit status, or nothing when the process has not ended in time.
std::optional<int> wait_for_exit(pid_t pid, int seconds) {
  const auto end = Steady::now() + std::chrono::seconds(seconds);
  while (Steady::now() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// A private X server of 1920x1080, on a display number of its own choosing.
// It does not reset when its last client leaves: a reset drops whoever is
// connecting meanwhile, and the program connects while xdotool comes and goes.
class XServer {
 public:
  bool start(const fs::path& folder) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = ::start({"/usr/bin/env", "Xvfb", "-displayfd", "3", "-screen", "0", "1920x1080x24",
                    "-nolisten", "tcp", "-noreset"},
                   folder, {}, folder / "xvfb.log", fds[1]);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto end = Steady::now() + std::chrono::seconds(20);
    while (Steady::now() < end && number.find('\n') == std::string::npos) {
      if (poll(&p, 1, 100) <= 0) continue;
      char c;
      if (read(fds[0], &c, 1) != 1) break;
      number += c;
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) return false;
    display_ = ":" + number.substr(0, number.find('\n'));
    return true;
  }
  ~XServer() { stop(pid_); }

  const std::string& display() const { return display_; }
  std::string run(const std::string& command) const {
    return output_of("export DISPLAY=" + display_ + "; " + command + " 2>&1");
  }

  // Waits for the window with MOVILEX's title; its id, or 0.
  unsigned long find_window(int seconds = 20) const {
    const auto end = Steady::now() + std::chrono::seconds(seconds);
    while (Steady::now() < end) {
      const std::string found = run("xdotool search --name '^MOVILEX - Data Fit'");
      if (!found.empty() && std::isdigit(static_cast<unsigned char>(found[0]))) {
        return std::stoul(found);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
  }

  // What a window manager does when its close button is pressed.
  bool ask_to_close(unsigned long window) const {
    Display* d = XOpenDisplay(display_.c_str());
    if (d == nullptr) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(d, window, False, NoEventMask, &e) != 0;
    XFlush(d);
    XCloseDisplay(d);
    return sent;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

class WindowSession : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"Xvfb", "xdotool", "import"}) {
      if (!installed(program)) GTEST_SKIP() << program << " is not installed";
    }
    char pattern[] = "/tmp/movilex-window-session-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_TRUE(x_.start(dir_)) << "Xvfb did not start";
  }
  void TearDown() override {
    stop(movilex_);
    if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_);
  }

  void start_movilex(const std::vector<std::string>& options, const fs::path& folder) {
    std::vector<std::string> args = {MOVILEX_BINARY};
    args.insert(args.end(), options.begin(), options.end());
    movilex_ = start(args, folder,
                     {"DISPLAY=" + x_.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"},
                     dir_ / "movilex.log");
  }

  // What the program wrote: Xlib's and SDL's complaints too.
  std::string log() const { return output_of("cat " + (dir_ / "movilex.log").string()); }

  // Grabs the window until it shows the shot, for up to `seconds`.
  void expect_window_shows(unsigned long window, const fs::path& shot, int seconds = 20) {
    const std::optional<Picture> expected = read_png(shot);
    ASSERT_TRUE(expected) << shot;
    const fs::path grab = dir_ / ("grab-" + shot.stem().string() + ".png");
    const auto end = Steady::now() + std::chrono::seconds(seconds);
    movilex::testing::WindowComparison last;
    while (Steady::now() < end) {
      x_.run("import -window " + std::to_string(window) + " png:" + grab.string());
      if (const std::optional<Picture> seen = read_png(grab)) {
        last = compare_window(*seen, *expected);
        if (last.mismatches == 0) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "the window never showed " << shot << ": " << last.mismatches
                  << " pixels differ, the first at " << last.first << " (see " << grab << ")";
  }

  // Runs xdotool with each of the argument lists, the window focused.
  void keys(unsigned long window, const std::vector<std::string>& commands) {
    x_.run("xdotool windowfocus --sync " + std::to_string(window));
    for (const std::string& c : commands) x_.run("xdotool " + c);
  }

  fs::path dir_;
  XServer x_;
  pid_t movilex_ = -1;
};

TEST_F(WindowSession, TypedKeysShowWhatThePlayShotsShowAndF10EndsWith0) {
  const fs::path play = dir_ / "play", window = dir_ / "window";
  fs::create_directories(play);
  fs::create_directories(window);
  const std::string data = "4 \r\n0 0\r\n1 1\r\n2 4\r\n3 9\r\n";
  for (const fs::path& folder : {play, window}) std::ofstream(folder / "square.dat") << data;
  std::ofstream(play / "script.txt") << R"(
    shot menu
    F2 "square.dat" Enter p "2" Enter Space shot plot6
    c Up Up Right shot cross6
    Space q
    p "1" Enter "0" Enter "1" Enter "2" Enter Space shot plot4
    q q F10
  )";
  const std::string run_play = "cd " + play.string() +
                               " && " MOVILEX_BINARY " --play script.txt --clock '" + CLOCK +
                               "' >out.txt 2>&1";
  ASSERT_EQ(std::system(run_play.c_str()), 0) << output_of("cat " + (play / "out.txt").string());

  start_movilex({"--window", "--clock", CLOCK}, window);
  const unsigned long id = x_.find_window();
  ASSERT_NE(id, 0u) << log();
  // The largest multiple of 640x480 that the screen holds.
  EXPECT_NE(x_.run("xdotool getwindowgeometry " + std::to_string(id)).find("1280x960"),
            std::string::npos);
  expect_window_shows(id, play / "menu.png");

  // Full screen with no window manager to answer: the window covers the
  // screen by itself, and is put back as it was.
  const std::string geometry = "xdotool getwindowgeometry " + std::to_string(id);
  keys(id, {"key F11"});
  expect_window_shows(id, play / "menu.png");
  EXPECT_NE(x_.run(geometry).find("1920x1080"), std::string::npos) << x_.run(geometry);
  keys(id, {"key alt+Return"});
  expect_window_shows(id, play / "menu.png");
  EXPECT_NE(x_.run(geometry).find("1280x960"), std::string::npos) << x_.run(geometry);

  keys(id, {"key F2", "type --delay 20 square.dat", "key --delay 20 Return p 2 Return space"});
  expect_window_shows(id, play / "plot6.png");
  keys(id, {"key --delay 20 c Up Up Right"});
  expect_window_shows(id, play / "cross6.png");

  // Another size, not a multiple of the picture's: the same pixels, scaled.
  x_.run("xdotool windowsize --sync " + std::to_string(id) + " 1000 700");
  expect_window_shows(id, play / "cross6.png");

  // F12: the same picture as the shot, named in the title for a while.
  keys(id, {"key F12"});
  std::optional<fs::path> saved;
  for (int i = 0; i < 200 && !saved; ++i) {
    for (const auto& entry : fs::directory_iterator(window)) {
      if (entry.path().filename().string().starts_with("movilex-")) saved = entry.path();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(saved);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // written whole
  const std::optional<Picture> screenshot = read_png(*saved), shot = read_png(play / "cross6.png");
  ASSERT_TRUE(screenshot && shot);
  EXPECT_EQ(screenshot->rgba, shot->rgba);
  EXPECT_NE(x_.run("xdotool getwindowname " + std::to_string(id)).find(saved->filename().string()),
            std::string::npos);

  keys(id, {"key --delay 20 space q p 1 Return 0 Return 1 Return 2 Return space"});
  expect_window_shows(id, play / "plot4.png");
  keys(id, {"key --delay 20 q q F10"});
  EXPECT_EQ(wait_for_exit(movilex_, 20), 0) << log();
  movilex_ = -1;
}

TEST_F(WindowSession, OpensByItselfWithoutATerminalAndClosingItEndsWith130) {
  start_movilex({}, dir_);  // standard input is /dev/null: no terminal
  const unsigned long id = x_.find_window();
  ASSERT_NE(id, 0u) << log();
  ASSERT_TRUE(x_.ask_to_close(id));
  EXPECT_EQ(wait_for_exit(movilex_, 20), 130) << log();
  movilex_ = -1;
}

}  // namespace
