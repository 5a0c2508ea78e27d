/*
 * Runs the header, menu and command-bar routines inside scripted sessions and compares the screen
 * with tables of expected cells, characters and attributes alike. Each session calls
 * get_video_mode before its first drawing. Menu expectations are registered with check, and keys
 * typed, before the menu runs, because the picture has to be inspected while the menu waits; the
 * returned key and the cursor are examined after run comes back.
 */
#include "shell/screens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/console.h"
#include "support/session.h"

namespace movilex {
namespace {

using testing::Session;
using testing::SessionOptions;

// A run of cells sharing one attribute, starting at a zero-based row and column. A word drawn in
// two attributes needs two entries.
struct Text {
  int row, col;
  std::string text;
  uint8_t attribute;
};

// Blanks in a text count as cells, so padding is held to its character and attribute too.
// Mismatches don't end the test, and each names its row and column.
void expect_texts(const Session& s, const std::vector<Text>& texts) {
  for (const Text& t : texts) {
    EXPECT_EQ(s.text_at(t.row, t.col, int(t.text.size())), t.text) << t.row << "," << t.col;
    for (int i = 0; i < int(t.text.size()); ++i) {
      EXPECT_EQ(s.attr_at(t.row, t.col + i), t.attribute) << t.row << "," << t.col + i;
    }
  }
}

TEST(ScreenHeader, DrawsTheFrameWithDateAndTime) {
  struct Case {
    DateTime clock;
    std::string date, time;
  };
  // Month and hour are padded with a blank, day, minute and second with a zero, and the year keeps
  // its last two digits: 1987, 3, 5 gives " 3-05-87", and midnight is " 0:00:00".
  const Case cases[] = {
      {{1987, 3, 5, 14, 7, 9, 0}, " 3-05-87", "14:07:09"},
      {{2026, 1, 9, 9, 5, 3, 0}, " 1-09-26", " 9:05:03"},
      {{1999, 12, 31, 0, 0, 0, 0}, "12-31-99", " 0:00:00"},
      {{2000, 10, 1, 23, 59, 59, 0}, "10-01-00", "23:59:59"},
  };
  for (const Case& c : cases) {
    SessionOptions options;
    // The session is constructed from the options, so the clock has to be set first.
    options.clock = c.clock;
    Session s(options);
    s.run([] {
      get_video_mode();
      show_screen_header("Directory Routine");
    });
    expect_texts(s, {{0, 25, "* * *   M O V I L E X   * * *", 0x0F},
                     {1, 20, "Data Fit & Plot Program  <NEB Ver #2.0>", 0x0F},
                     {2, 5, c.date, 0x0C},
                     {2, 65, c.time, 0x0C},
                     {3, 31, "Directory Routine", 0x0E},
                     {4, 2, std::string(75, char(205)), 0x05}});
    EXPECT_EQ(s.text_at(3, 30, 1), " ");
    // The cursor stays just after the rule: 75 cells from column 2 end at column 76, which leaves
    // it at 77.
    EXPECT_EQ(s.cursor_row(), 4);
    EXPECT_EQ(s.cursor_col(), 77);
  }
}

TEST(ScreenHeader, CentresTitlesWithTheExtraColumnOnTheRight) {
  // The column is (80 - length) / 2, rounded down: 23 characters leave 57 cells, 28 on the left
  // and 29 on the right. An even length, such as 18, splits equally at 31.
  const std::pair<const char*, int> titles[] = {
      {"Initial Menu - Start Up", 28},    {"Enter New Data Menu", 30},
      {"Input Data Routine", 31},         {"Operating Level - Menu #2", 27},
      {"Evaluation Routine", 31},         {"Display Array Routine", 29},
      {"Polynomial Fitting Routine", 27}, {"Screen Plotter Module", 29},
  };
  for (auto [title, col] : titles) {
    Session s;
    s.run([&] {
      get_video_mode();
      show_screen_header(title);
    });
    EXPECT_EQ(s.text_at(3, col, int(std::strlen(title))), title);
    EXPECT_EQ(s.char_at(3, col - 1), ' ');
  }
}

TEST(Menus, DrawTheirItemsAndHideTheCursorOnlyWhileWaiting) {
  Session s;
  // The cursor is hidden here but visible after the run, so the menu has to restore it before
  // returning.
  s.check([&] {
    EXPECT_FALSE(s.cursor_visible());
    expect_texts(s, {{7, 33, " M E N U   #1 ", 0x0C},
                     {9, 26, " F1 ", 0x0C},
                     {9, 31, "-  Enter new data ", 0x0B},
                     {11, 31, "-  Retrieve data from disk", 0x0B},
                     {13, 26, " F3 ", 0x0C},
                     {13, 31, "-  Directory of disk", 0x0B},
                     {15, 26, " F10 ", 0x0C},
                     {15, 31, "-  Quit to DOS", 0x0B},
                     {18, 24, "What's your pleasure........", 0x0C}});
    EXPECT_EQ(s.text_at(3, 28, 23), "Initial Menu - Start Up");
  });
  s.type("F2");
  uint8_t key = 0;
  s.run([&] {
    get_video_mode();
    key = show_menu1();
  });
  EXPECT_EQ(key, 211);
  EXPECT_TRUE(s.cursor_visible());

  s.check([&] {
    expect_texts(s, {{7, 33, "N E W - D A T A", 0x0C},
                     {9, 31, "-  Enter X,Y data pairs", 0x0B},
                     {11, 26, " F2 ", 0x0C},
                     {11, 31, "-  Enter user Coefficients", 0x0B},
                     {13, 26, " F10 ", 0x0C},
                     {13, 31, "-  Quit to Menu #1", 0x0B}});
  });
  s.type("x");
  // This menu draws over the first one in the same session. key still holds 211, so only a new
  // return value can pass, and 'x', none of the choices checked above, comes back unchanged.
  s.run([&] { key = show_new_data_menu(); });
  EXPECT_EQ(key, 'x');
  EXPECT_TRUE(s.cursor_visible());
}

TEST(Menus, MenuTwoFoldsCapitalsAndPassesExtendedKeys) {
  // '[' directly follows 'Z' in ASCII, so it catches a fold whose range reaches one too far; 210
  // must pass through unfolded as well.
  const std::pair<const char*, uint8_t> cases[] = {{"A", 'a'},  {"a", 'a'}, {"Q", 'q'},
                                                   {"F1", 210}, {"[", '['}, {"1", '1'}};
  for (auto [key, expected] : cases) {
    Session s;
    s.check([&] {
      expect_texts(s, {{7, 33, " M E N U   #2 ", 0x0C},
                       {9, 26, " A ", 0x0C},
                       {9, 30, "-  Add file to Array #2", 0x0B},
                       {11, 30, "-  Display / Edit Data", 0x0B},
                       {13, 30, "-  Plot Data", 0x0B},
                       {15, 30, "-  Interpolate Data <w/Cubic Fit>", 0x0B},
                       {17, 30, "-  Fit Data         <w/polynomial>", 0x0B},
                       {19, 26, " Q ", 0x0C},
                       {19, 30, "-  Quit to Menu #1", 0x0B}});
      // Menu #1 has its 28-character prompt in these cells; here they must stay blank between the
      // items on rows 17 and 19.
      EXPECT_EQ(s.text_at(18, 24, 28), std::string(28, ' '));
    });
    s.type(key);
    uint8_t got = 0;
    s.run([&] {
      get_video_mode();
      got = show_menu2();
    });
    EXPECT_EQ(got, expected) << key;
  }
}

TEST(CommandBars, WriteTheirPiecesAndLeaveTheRestOfRow24) {
  Session s;
  s.run([] {
    get_video_mode();
    // The filler makes cells that the bar doesn't write recognisable afterwards.
    put_text_at(24, 0, std::string(80, '#').c_str(), 79, 0x07);
    show_curve_fit_bar();
  });
  // The pieces adjoin without gaps: 15 characters from column 1 end at 15, and the next piece
  // starts at 16. Command initials have 0x0C, the remaining letters 0x0E.
  expect_texts(s, {{24, 1, " < Curve fit > ", 0x70},
                   {24, 16, " E", 0x0C},
                   {24, 18, "xpand  ", 0x0E},
                   {24, 25, "F", 0x0C},
                   {24, 26, "ile   ", 0x0E},
                   {24, 32, "M", 0x0C},
                   {24, 33, "enu #2   ", 0x0E},
                   {24, 42, "P", 0x0C},
                   {24, 43, "lot   ", 0x0E},
                   {24, 49, "D", 0x0C},
                   {24, 50, "plot   ", 0x0E},
                   {24, 57, "R", 0x0C},
                   {24, 58, "eview   ", 0x0E},
                   {24, 66, "Q", 0x0C},
                   {24, 67, "uit ", 0x0E}});
  EXPECT_EQ(s.text_at(24, 0, 1), "#");
  EXPECT_EQ(s.text_at(24, 71, 8), "########");

  s.run([] {
    // Filling again removes the first bar, whose remains could otherwise pass for output of the
    // second.
    put_text_at(24, 0, std::string(80, '#').c_str(), 79, 0x07);
    show_interpolation_bar();
  });
  expect_texts(s, {{24, 1, "    < Interpolation >  ", 0x70},
                   {24, 24, " I", 0x0C},
                   {24, 26, "nterpolate   ", 0x0E},
                   {24, 39, "F", 0x0C},
                   {24, 40, "ile    ", 0x0E},
                   {24, 47, "M", 0x0C},
                   {24, 48, "enu #2    ", 0x0E},
                   {24, 58, "P", 0x0C},
                   {24, 59, "lot    ", 0x0E},
                   {24, 66, "Q", 0x0C},
                   {24, 67, "uit  ", 0x0E}});
  // The last piece covers columns 67 to 71, one more than in the curve-fit bar, so the filler
  // resumes at 72.
  EXPECT_EQ(s.text_at(24, 72, 7), "#######");
}

}  // namespace
}  // namespace movilex
