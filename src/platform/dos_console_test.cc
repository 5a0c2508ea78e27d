/*
 * Feeds typed keys to the DOS console calls and checks both what they return and what they echo.
 * Keys are queued with type before run starts the code that reads them; the screen and cursor are
 * compared afterwards.
 */
#include "platform/dos_console.h"

#include <gtest/gtest.h>

#include "platform/machine.h"
#include "support/session.h"

namespace movilex {
namespace {

using testing::Session;

TEST(DosLineInput, EditsAndEchoesTheLine) {
  struct Case {
    const char* keys;
    std::string line;
    std::string echo;  // row 3 from column 0 after the line is taken
  };
  // The blanks in the expected echo prove that erased cells are cleared. In the Tab and Backspace
  // case the tab runs from column 1 to 8, so Backspace takes back seven cells and the 2 lands in
  // column 1.
  const Case cases[] = {
      {"\"12\" Enter", "12", "12      "},
      {"\"1\" Backspace \"2\" Enter", "2", "2       "},
      {"\"abc\" Esc \"d\" Enter", "d", "d       "},
      {"Backspace Backspace \"x\" Enter", "x", "x       "},
      {"\"1\" Tab \"2\" Enter", "1\t2", "1       2"},
      {"\"1\" Tab Backspace \"2\" Enter", "12", "12      "},
      {"Ctrl+A \"5\" Enter",
       "\x01"
       "5",
       "^A5     "},
      {"Ctrl+A Backspace \"5\" Enter", "5", "5       "},
      {"Enter", "", "        "},
      {"F1 Up \"7\" Enter", "7", "7       "},
  };
  for (const Case& c : cases) {
    Session s;
    s.type(c.keys);
    std::string got;
    s.run([&] {
      video_set_cursor(s.machine(), 0, 3, 0);
      got = dos_read_line(s.machine(), 79);
    });
    EXPECT_EQ(got, c.line) << c.keys;
    EXPECT_EQ(s.text_at(3, 0, int(c.echo.size())), c.echo) << c.keys;
    // Enter is echoed as carriage return and line feed, so the cursor leaves row 3 for the start
    // of row 4.
    EXPECT_EQ(s.cursor_row(), 4) << c.keys;
    EXPECT_EQ(s.cursor_col(), 0) << c.keys;
  }
}

TEST(DosLineInput, TakesNoMoreThanItsLimitAndRingsTheBell) {
  Session s;
  s.type("\"" + std::string(81, '9') + "\" Enter");
  std::string got;
  s.run([&] { got = dos_read_line(s.machine(), 79); });
  EXPECT_EQ(got, std::string(79, '9'));
  // Of 81 characters two are beyond the limit of 79, and each rings once; Enter is still taken
  // when the line is full.
  EXPECT_EQ(s.bells(), 2);
}

TEST(DosConsoleInput, KeysWithoutACharacterComeAsZeroThenTheScanCode) {
  Session s;
  s.type("F10 \"a\" Down");
  std::vector<uint8_t> got;
  s.run([&] {
    // Three keys need five reads, since F10 and Down take two each.
    for (int i = 0; i < 5; ++i) got.push_back(dos_read_char_no_echo(s.machine()));
  });
  EXPECT_EQ(got, (std::vector<uint8_t>{0, 0x44, 'a', 0, 0x50}));
  EXPECT_EQ(s.text_at(0, 0, 3), "   ");  // no echo
}

TEST(DosConsoleOutput, TabsAndLineFeeds) {
  Session s;
  // The third tab is met at column 24, already a stop, and runs on to 32.
  s.run([&] { dos_write_text(s.machine(), "ab\tc\tdefghijk\tl\nm"); });
  // A tab at a tab stop still advances to the next one.
  EXPECT_EQ(s.text_at(0, 0, 33), "ab      c       defghijk        l");
  EXPECT_EQ(s.text_at(1, 0, 1), "m");
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_EQ(s.cursor_col(), 1);
}

}  // namespace
}  // namespace movilex
