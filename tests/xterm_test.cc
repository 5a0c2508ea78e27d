// The real binary in a real xterm emulating a VT340 (sixel graphics), on a
// virtual X display: the plot must fill the 80x25 grid at each font size.
// Skipped where Xvfb, xterm, xdotool or ImageMagick's import is missing.

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/binary_run.h"

namespace {

namespace fs = std::filesystem;
using movilex::testing::read_file;

bool installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

void pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

struct Capture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  bool bright(int x, int y) const {
    const uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
    return p[0] + p[1] + p[2] > 3 * 128;
  }
};

Capture read_png(const fs::path& path) {
  Capture c;
  const std::string bytes = read_file(path);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return c;
  image.format = PNG_FORMAT_RGB;
  c.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, c.rgb.data(), 0, nullptr)) return {};
  c.width = int(image.width);
  c.height = int(image.height);
  return c;
}

class XtermRun : public movilex::testing::BinaryRun {
 protected:
  void SetUp() override {
    for (const char* p : {"Xvfb", "xterm", "xdotool", "import"}) {
      if (!installed(p)) GTEST_SKIP() << p << " is not installed";
    }
    BinaryRun::SetUp();
    std::string data = "128 \r\n";
    for (int i = 0; i < 128; ++i) {
      data += std::to_string(i * 0.1) + " " + std::to_string((i % 40 - 20) * 0.5) + "\r\n";
    }
    write("wave.dat", data);
    // The program needs no display of its own; with one, SDL's audio would
    // also reach for the desktop's message bus.
    std::ofstream(dir_ / "run.sh")
        << "#!/bin/sh\ncd " << dir_.string()
        << "\nenv -u DISPLAY LANG=C.UTF-8 SDL_AUDIODRIVER=dummy " MOVILEX_BINARY
           "\necho status=$? >status.txt\n";
    fs::permissions(dir_ / "run.sh", fs::perms::owner_all);
    // The server says which display it took. It must not reset when xdotool,
    // its only client for a while, leaves: a reset drops xterm as it connects.
    const std::string start = "Xvfb -displayfd 7 -screen 0 1400x900x24 -nolisten tcp -noreset 7>" +
                              (dir_ / "display").string() + " 2>/dev/null & echo $! >" +
                              (dir_ / "xvfb.pid").string();
    ASSERT_EQ(std::system(start.c_str()), 0);
    for (int i = 0; i < 100 && display_.empty(); ++i) {
      pause(50);
      const std::string d = read_file(dir_ / "display");
      if (!d.empty() && d.back() == '\n') display_ = ":" + d.substr(0, d.size() - 1);
    }
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
  }

  void TearDown() override {
    if (dir_.empty()) return;  // skipped
    for (const char* pid : {"xterm.pid", "xvfb.pid"}) {
      const std::string p = read_file(dir_ / pid);
      if (!p.empty()) std::system(("kill " + p + " 2>/dev/null").c_str());
    }
    BinaryRun::TearDown();
  }

  std::string x(const std::string& command) const { return "DISPLAY=" + display_ + " " + command; }

  void keys(const std::string& names) const {
    pause(400);
    std::system(x("xdotool key --delay 60 " + names).c_str());
  }

  // Starts xterm with `font`; false if its window does not appear.
  bool start_xterm(const std::string& font) {
    const std::string start =
        x("xterm -ti vt340 -fn " + font + " -geometry 80x25+0+0 -e " + (dir_ / "run.sh").string() +
          " & echo $! >" + (dir_ / "xterm.pid").string());
    if (std::system(start.c_str()) != 0) return false;
    const std::string pid = read_file(dir_ / "xterm.pid");
    for (int i = 0; i < 100 && window_.empty(); ++i) {
      pause(100);
      FILE* p = popen(x("xdotool search --onlyvisible --pid " + pid + " 2>/dev/null").c_str(), "r");
      char line[64] = {};
      if (p && std::fgets(line, sizeof line, p)) window_ = std::string(line, std::strlen(line) - 1);
      if (p) pclose(p);
    }
    if (window_.empty()) return false;
    std::system(x("xdotool windowfocus " + window_).c_str());
    pause(1000);  // the program starts and asks the terminal about graphics
    return true;
  }

  Capture capture() const {
    const fs::path shot = dir_ / "shot.png";
    std::system(x("import -window " + window_ + " " + shot.string()).c_str());
    return read_png(shot);
  }

  std::string display_;
  std::string window_;
};

// The box around the bright pixels of a picture's area.
struct Box {
  int lit = 0, x0 = 0, y0 = 0, x1 = -1, y1 = -1;
};
Box bright_box(const Capture& c, int left, int top, int width, int height) {
  Box b;
  b.x0 = c.width;
  b.y0 = c.height;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      if (!c.bright(x, y)) continue;
      ++b.lit;
      b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
      b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
    }
  }
  return b;
}

TEST_F(XtermRun, ThePlotFillsTheGridAtTwoFontSizes) {
  // The same plot as the program's own shot shows it, 640x400.
  std::ofstream(dir_ / "plot.keys")
      << "F2 \"wave.dat\" Enter p \"2\" Enter Space shot plot q q F10";
  ASSERT_EQ(
      std::system(("cd " + dir_.string() + " && " MOVILEX_BINARY " --play plot.keys").c_str()), 0);
  const Capture shot = read_png(dir_ / "plot.png");
  ASSERT_EQ(shot.width, 640);
  const Box expected = bright_box(shot, 0, 0, 640, 400);

  struct Font {
    const char* name;
    int cell_width, cell_height;
  };
  for (const Font font : {Font{"6x13", 6, 13}, Font{"10x20", 10, 20}}) {
    SCOPED_TRACE(font.name);
    window_.clear();
    fs::remove(dir_ / "status.txt");
    ASSERT_TRUE(start_xterm(font.name));
    keys("F2");
    std::system(x("xdotool type --delay 60 wave.dat").c_str());
    keys("Return p 2 Return");
    keys("space");
    // xterm's border is 2 pixels wide; the grid lies within it.
    const int left = 2, top = 2;
    const int width = 80 * font.cell_width, height = 25 * font.cell_height;
    Box got;
    for (int attempt = 0; attempt < 20; ++attempt) {
      pause(250);
      const Capture c = capture();
      ASSERT_GE(c.width, left + width);
      ASSERT_GE(c.height, top + height);
      // Only within the grid: xterm's border has its own colour.
      got = bright_box(c, left, top, width, height);
      if (got.lit > 2000 && got.x1 - got.x0 > width / 2) break;
    }
    // Not blank: the frame, the curve, the labels and the bar.
    EXPECT_GT(got.lit, 2000);
    // Across the grid as the shot is across the PC's screen, to a cell.
    EXPECT_NEAR(got.x0 - left, expected.x0 * font.cell_width / 8, font.cell_width);
    EXPECT_NEAR(got.x1 - left, expected.x1 * font.cell_width / 8, font.cell_width);
    EXPECT_NEAR(got.y0 - top, expected.y0 * font.cell_height / 16, font.cell_height);
    EXPECT_NEAR(got.y1 - top, expected.y1 * font.cell_height / 16, font.cell_height);
    keys("q q F10");
    for (int i = 0; i < 50 && read_file(dir_ / "status.txt").empty(); ++i) pause(100);
    EXPECT_EQ(read_file(dir_ / "status.txt"), "status=0\n");
  }
}

}  // namespace
