// The real binary on a pseudo-terminal of its own, 80x25, TERM=xterm-256color:
// the bytes the terminal is sent, and what the process has loaded.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class Pty {
 public:
  Pty() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&fd_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      unsetenv("COLORTERM");
      unsetenv("TMUX");
      unsetenv("MOVILEX_GRAPHICS");
      execl(MOVILEX_BINARY, MOVILEX_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Pty() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  bool started() const { return pid_ > 0 && fd_ >= 0; }
  pid_t pid() const { return pid_; }

  void send(const std::string& keys) const {
    [[maybe_unused]] const ssize_t n = write(fd_, keys.data(), keys.size());
  }

  // What the terminal is sent until `marker` shows (empty: until it has
  // been quiet for `quiet_ms`), within `seconds`.
  std::string read(const std::string& marker, int quiet_ms = 300, int seconds = 20) const {
    std::string out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      const int ready = poll(&p, 1, quiet_ms);
      if (ready <= 0) {
        if (marker.empty()) break;
        continue;
      }
      char buffer[4096];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, std::size_t(n));
      if (!marker.empty() && out.find(marker) != std::string::npos) break;
    }
    return out;
  }

  std::string maps() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/maps");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
};

constexpr const char* F1 = "\x1bOP";

// The PC's normal light grey on black is the terminal's own pair of colours:
// a typed digit in it is sent as the digit alone, no colour codes around it.
TEST(TerminalPty, ADigitTypedInTheNormalColoursIsSentAsItself) {
  Pty pty;
  ASSERT_TRUE(pty.started());
  ASSERT_NE(pty.read("pleasure").find("pleasure"), std::string::npos);
  pty.send(F1);
  pty.read("");
  pty.send(F1);
  ASSERT_NE(pty.read("number of points").find("number of points"), std::string::npos);
  pty.read("");
  for (int i = 0; i < 3; ++i) {
    pty.send("7");
    const std::string echo = pty.read("");
    EXPECT_EQ(echo, "7");
    pty.send("\x7f");
    pty.read("");
  }
}

// The sound library comes in with the first sound, not at the start.
TEST(TerminalPty, TheSoundDeviceWaitsForTheFirstTone) {
  Pty pty;
  ASSERT_TRUE(pty.started());
  ASSERT_NE(pty.read("pleasure").find("pleasure"), std::string::npos);
  EXPECT_EQ(pty.maps().find("libSDL2"), std::string::npos);
  pty.send("x");  // not on the menu: the error tone
  pty.read("", 600);
  if (access("/usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0", F_OK) != 0 &&
      access("/usr/lib/libSDL2-2.0.so.0", F_OK) != 0) {
    GTEST_SKIP() << "no SDL2 to load";
  }
  EXPECT_NE(pty.maps().find("libSDL2"), std::string::npos);
}

}  // namespace
