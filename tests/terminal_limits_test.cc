// The real binary in a terminal played by the test on a pseudo-terminal:
// the test answers the program's questions about graphics as a sixel
// terminal with a small limit on image sizes would, and reads what the
// program draws.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/binary_run.h"

namespace {

namespace fs = std::filesystem;

class FakeTerminal {
 public:
  // Starts the program on a terminal of 80x25 cells of `cell_width` x
  // `cell_height` pixels, in `folder`; it answers the graphics probe with
  // the largest image `limit_width` x `limit_height`.
  FakeTerminal(const fs::path& folder, int cell_width, int cell_height, int limit_width,
               int limit_height)
      : limit_reply_("\x1b[?2;0;" + std::to_string(limit_width) + ";" +
                     std::to_string(limit_height) + "S") {
    winsize size{25, 80, uint16_t(80 * cell_width), uint16_t(25 * cell_height)};
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      unsetenv("TMUX");
      unsetenv("MOVILEX_GRAPHICS");
      execl(MOVILEX_BINARY, MOVILEX_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~FakeTerminal() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  bool started() const { return pid_ > 0; }

  // Reads what the program writes until `marker` has come (after what was
  // read before), answering the probe on the way.
  bool wait_for(const std::string& marker, int seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (output_.find(marker, mark_) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[65536];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return false;
      output_.append(buffer, std::size_t(n));
      if (!answered_ && output_.find("\x1b[c") != std::string::npos) {
        // Sixel graphics, the sixel cursor mode known and reset, the limit.
        type("\x1b[?8452;2$y" + limit_reply_ + "\x1b[?62;4;22c");
        answered_ = true;
      }
    }
    return true;
  }
  // What came since the last mark; the next wait looks only after it.
  std::string take() {
    std::string s = output_.substr(mark_);
    mark_ = output_.size();
    return s;
  }
  void type(const std::string& bytes) {
    [[maybe_unused]] const ssize_t n = write(master_, bytes.data(), bytes.size());
  }
  // The program's exit status once it ends within a few seconds, or -1.
  int status() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      char buffer[4096];
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 50) > 0 && read(master_, buffer, sizeof buffer) <= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // gone: no more to read
      }
      int raw = 0;
      if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      }
    }
    return -1;
  }

 private:
  std::string limit_reply_;
  int master_ = -1;
  pid_t pid_ = -1;
  std::string output_;
  std::size_t mark_ = 0;
  bool answered_ = false;
};

class TerminalLimits : public movilex::testing::BinaryRun {
 protected:
  void SetUp() override {
    BinaryRun::SetUp();
    std::string data = "40 \r\n";
    for (int i = 0; i < 40; ++i)
      data += std::to_string(i) + " " + std::to_string(i % 7 * 1.5) + "\r\n";
    write("wave.dat", data);
  }

  // Reads the data file and starts its plot in mode 6.
  void plot(FakeTerminal& t) {
    EXPECT_TRUE(t.started());
    EXPECT_TRUE(t.wait_for("pleasure"));
    t.take();
    t.type("\x1bOQ");  // F2
    EXPECT_TRUE(t.wait_for("retrieve"));
    t.type("wave.dat\r");
    EXPECT_TRUE(t.wait_for("Plot Data"));
    t.type("p");
    EXPECT_TRUE(t.wait_for("graphics mode"));
    t.type("2\r");
    EXPECT_TRUE(t.wait_for("Space Bar"));
    t.take();
    t.type(" ");
  }
};

TEST_F(TerminalLimits, APictureTooLargeForTheTerminalIsShrunkAndCentred) {
  // 17x33 cells make the grid 1360x825 pixels; the terminal takes 600x400.
  FakeTerminal t(dir_, 17, 33, 600, 400);
  plot(t);
  ASSERT_TRUE(t.wait_for("\x1b\\")) << "no image";
  const std::string out = t.take();
  const std::size_t image = out.find("\x1bP");
  ASSERT_NE(image, std::string::npos);
  // 600 pixels across keeps the shape at 363 down; centred, that is from
  // cell (7, 22) counted from 0.
  const std::string raster = "\x1bP0;1;0q\"1;1;600;363#";
  EXPECT_EQ(out.substr(image, raster.size()), raster);
  const std::string place = "\x1b[8;23H";
  ASSERT_GE(image, place.size());
  EXPECT_EQ(out.substr(image - place.size(), place.size()), place);
  t.type("\x03");  // Ctrl+C
  EXPECT_EQ(t.status(), 130);
}

TEST_F(TerminalLimits, WhereThePictureWouldBeTooSmallSymbolsShowIt) {
  FakeTerminal t(dir_, 17, 33, 300, 200);
  plot(t);
  // The command bar is text among the symbols.
  ASSERT_TRUE(t.wait_for("Redraw")) << "no symbols";
  const std::string out = t.take();
  EXPECT_EQ(out.find("\x1bP"), std::string::npos);
  EXPECT_NE(out.find("\xe2\xa0"), std::string::npos);  // braille, U+2800 to U+283F
  t.type("\x03");
  EXPECT_EQ(t.status(), 130);
}

}  // namespace
