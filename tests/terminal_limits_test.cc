// The real binary in a terminal played by the test on a pseudo-terminal:
// the test answers the program's questions about graphics as a sixel
// terminal with a small limit on image sizes would, and reads what the
// program draws.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/binary_run.h"
#include "support/pty_run.h"

namespace {

namespace fs = std::filesystem;

// The program on a terminal of 80x25 cells of `cell_width` x `cell_height`
// pixels, in `folder`, that answers the graphics probe as a sixel terminal
// whose largest image is `limit_width` x `limit_height`.
class FakeTerminal {
 public:
  FakeTerminal(const fs::path& folder, int cell_width, int cell_height, int limit_width,
               int limit_height)
      : run_({MOVILEX_BINARY}, {"TERM=xterm-256color", "LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy"},
             folder.string(), 25, 80, cell_width, cell_height) {
    // The colours asked first, and not told; then sixel graphics, the sixel
    // cursor mode known and reset, the limit.
    run_.answer("\x1b]11;?\x1b\\\x1b[c", "\x1b[?62;4;22c");
    run_.answer("\x1b[?2;1;0S\x1b[c", "\x1b[?8452;2$y\x1b[?2;0;" + std::to_string(limit_width) +
                                          ";" + std::to_string(limit_height) + "S\x1b[?62;4;22c");
  }

  // Reads what the program writes until `marker` has come, after what was
  // taken before.
  bool wait_for(const std::string& marker) { return run_.wait_for(marker, 20, mark_); }
  // What came since the last take; the next wait looks only after it.
  std::string take() {
    std::string s = run_.output().substr(mark_);
    mark_ = run_.output().size();
    return s;
  }
  void type(const std::string& bytes) { run_.type(bytes); }
  int status() { return run_.wait_exit(10); }

 private:
  movilex::testing::PtyRun run_;
  std::size_t mark_ = 0;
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
