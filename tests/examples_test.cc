// The examples a new user tries first: the data files are in the program's
// own format, byte for byte, and the first key script makes its picture.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/binary_run.h"

namespace {

namespace fs = std::filesystem;

class Examples : public movilex::testing::BinaryRun {
 protected:
  void SetUp() override {
    BinaryRun::SetUp();
    fs::copy(fs::path(MOVILEX_SOURCE_DIR) / "examples", dir_ / "examples");
  }
  // Runs a script from the folder that holds examples/, as a user would.
  int play(const std::string& script) { return play_file(script); }
};

TEST_F(Examples, FitAndPlotScriptMakesThePicture) {
  ASSERT_EQ(play("examples/fit-and-plot.keys"), 0) << read("stderr.txt");
  EXPECT_EQ(read("stderr.txt"), "");
  const std::string png = read("fit-and-plot.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\x90", 8));  // 640 x 400
  EXPECT_EQ(line(read("fit-and-plot.state"), 0), "mode 6");
  // The plot of the quintic's range, both point sets with their legends and
  // the command bar.
  const std::string text = read("fit-and-plot.txt");
  EXPECT_EQ(line(text, 2).substr(0, 9), " -2.200E0");
  EXPECT_EQ(line(text, 5).substr(0, 8), " 2.200E0");
  EXPECT_EQ(line(text, 15).substr(0, 8), " # 1 =  ");
  EXPECT_EQ(line(text, 17).substr(0, 6), " # 2 =");
  EXPECT_NE(line(text, 24).find("Redraw   -   Cursor   -    Quit   -   Grid"), std::string::npos);
}

// Each file is read, its first pair typed in again over itself and the
// array filed under a new name: the copy must equal the original.
TEST_F(Examples, DataFilesAreWhatTheProgramWrites) {
  for (const std::string name : {"sine.dat", "quintic.dat", "runge.dat"}) {
    SCOPED_TRACE(name);
    const std::string original = read("examples/" + name);
    const std::string first_pair = line(original, 1);
    ASSERT_EQ(first_pair.back(), '\r');
    const std::size_t blank = first_pair.find(' ');
    const std::string x = first_pair.substr(0, blank);
    const std::string y = first_pair.substr(blank + 1, first_pair.size() - blank - 2);
    std::ofstream(dir_ / "copy.keys")
        << "F2 \"examples/" << name << "\" Enter \"d\" \"y\" \"0\" Enter \"" << x << "\" Enter \""
        << y << "\" Enter \"y\" \"copy.dat\" Enter \"q\" F10\n";
    fs::remove(dir_ / "copy.dat");
    ASSERT_EQ(play("copy.keys"), 0) << read("stderr.txt");
    EXPECT_EQ(read("copy.dat"), original);
  }
}

}  // namespace
