/*
 * Drives the array editor through a scripted console session and checks both the screen and the
 * caller's arrays. Keys and check callbacks are queued first, in the order they are to take
 * effect, and nothing runs until show() starts the session. A check therefore sees the screen as
 * it stands between the keys queued around it, while expectations after show() see the final
 * state.
 */
#include "data/display_edit.h"

#include <gtest/gtest.h>

#include <array>

#include "shell/console.h"
#include "support/session.h"

namespace movilex {
namespace {

using testing::Session;

// Value-initialised, so slots a test doesn't set are 0.0. The editor does no bounds check of its
// own, so a count passed with these arrays must not exceed 512.
struct Columns {
  std::array<double, 512> x{}, y{};
};

// The values probe the %13.7lf fields: 12345.6789 prints as 12345.6789000 and fills all 13 places,
// while -64000.0000000 needs 14 and shifts its line by one column.
Columns three_pairs() {
  Columns c;
  c.x[0] = 1.5, c.y[0] = -2.25;
  c.x[1] = -64000.0, c.y[1] = 3.0;
  c.x[2] = 0.0, c.y[2] = 12345.6789;
  return c;
}

// Takes the columns by reference so that edits made during the run can be checked afterwards.
bool show(Session& s, Columns& c, int16_t count) {
  return s.run([&] {
    get_video_mode();
    display_edit_array(c.x.data(), c.y.data(), count);
  });
}

TEST(DisplayEditArray, ListsThePairsAndReturnsOnN) {
  Session s;
  Columns c = three_pairs();
  s.check([&] {
    EXPECT_EQ(s.text_at(3, 29, 21), "Display Array Routine");
    EXPECT_EQ(s.row_text(8),
              "             0   X =     1.5000000       Y =    -2.2500000" + std::string(22, ' '));
    EXPECT_EQ(s.attr_at(8, 13), 0x07);
    // A number wider than its field pushes the rest of its line right.
    EXPECT_EQ(s.text_at(9, 0, 62),
              "             1   X = -64000.0000000       Y =     3.0000000   ");
    EXPECT_EQ(s.text_at(10, 12, 46), " 2   X =     0.0000000       Y = 12345.6789000");
    EXPECT_EQ(s.row_text(11), std::string(80, ' '));
    EXPECT_EQ(s.text_at(21, 0, 53), "                        There are 3 pairs .........  ");
    EXPECT_EQ(s.text_at(23, 0, 55), "                Do you wish to Edit this data  Y or N  ");
  });
  s.type("n");
  EXPECT_TRUE(show(s, c, 3));
  EXPECT_EQ(s.row_text(23), std::string(80, ' '));
  EXPECT_EQ(s.row_text(24), std::string(80, ' '));
}

TEST(DisplayEditArray, EditsElementZeroOnly) {
  Session s;
  Columns c = three_pairs();
  s.type("y");
  s.check([&] {
    EXPECT_EQ(s.text_at(23, 0, 55), "            Enter the index no. of the element to edit ");
  });
  // With three pairs the accepted range is 0 to 2, so 3 is the smallest index that must be
  // refused.
  s.type("\"3\" Enter");  // beyond the last element
  s.check([&] {
    // The complaint on row 24 scrolled the screen; the prompt stands again
    // over it on row 23.
    EXPECT_EQ(s.text_at(22, 0, 56), "            Enter the index no. of the element to edit 3");
    EXPECT_EQ(s.text_at(23, 0, 56), "            Enter the index no. of the element to edit  ");
    EXPECT_EQ(s.take_error_tones(), 1);
  });
  s.type("\"0\" Enter");
  s.check([&] {
    EXPECT_EQ(s.text_at(3, 31, 18), "Edit Array Routine");
    EXPECT_EQ(s.text_at(12, 17, 12), "Array # 0   ");
    // The current value stands where the new one is typed.
    EXPECT_EQ(s.text_at(14, 17, 32), "Enter the X value ....: 1.500000");
    EXPECT_EQ(s.cursor_col(), 41);
  });
  s.type("\"7\" Enter");
  s.check([&] {
    // Only the 1 of 1.500000 is overwritten, so the screen reads 7.500000, yet the value stored is
    // the typed 7.0.
    EXPECT_EQ(s.text_at(14, 41, 8), "7.500000");  // the rest of the reminder stays
    EXPECT_EQ(s.text_at(16, 17, 33), "Enter the Y value ....: -2.250000");
  });
  s.type("\"8\" Enter");
  s.check([&] {
    EXPECT_EQ(s.text_at(19, 0, 54), "               Do you wish to file this data  Y or N  ");
  });
  s.type("n");
  // The copy still holds the original values, because the queued keys have not been played yet.
  Columns before = c;
  EXPECT_TRUE(show(s, c, 3));
  EXPECT_EQ(c.x[0], 7.0);
  EXPECT_EQ(c.y[0], 8.0);
  // Runs past the three listed pairs to catch a stray write anywhere in the arrays.
  for (int i = 1; i < 512; ++i) {
    EXPECT_EQ(c.x[i], before.x[i]);
    EXPECT_EQ(c.y[i], before.y[i]);
  }
}

TEST(DisplayEditArray, AComplaintAboutYStandsOnRow17) {
  Session s;
  Columns c = three_pairs();
  s.type("y \"2\" Enter \"1\" Enter \"99999\" Enter");
  s.check(
      [&] { EXPECT_EQ(s.text_at(17, 0, 48), "                Value out of range, try again..."); });
  s.type("\"9\" Enter y");
  s.check([&] { EXPECT_EQ(s.text_at(3, 31, 17), "File Data Routine"); });
  // Both values are stored before the filing question, so they can be checked although the keys
  // end at the filing screen; the result of the run is not asserted.
  show(s, c, 3);
  EXPECT_EQ(c.x[2], 1.0);
  EXPECT_EQ(c.y[2], 9.0);
}

TEST(DisplayEditArray, NoPairsAskThenReturn) {
  Session s;
  Columns c;
  s.check([&] {
    EXPECT_EQ(s.row_text(8), std::string(80, ' '));
    EXPECT_EQ(s.text_at(21, 0, 53), "                        There are 0 pairs .........  ");
  });
  // Answering y rather than n shows that a count of zero alone ends the routine, since the index
  // range would be 0 to -1.
  s.type("y");
  EXPECT_TRUE(show(s, c, 0));
}

TEST(DisplayEditArray, LongListingsScrollUnderTheCountLine) {
  Session s;
  Columns c;
  // Each X equals its element number, so a row shows which pair it holds. After the last newline
  // pairs 116 to 119 stand on rows 20 to 23, and clearing from row 21 leaves 116 as the last one
  // visible.
  for (int i = 0; i < 120; ++i) c.x[i] = i;
  s.type("n");
  EXPECT_TRUE(show(s, c, 120));
  // 120 pairs: the screen has scrolled, the last three pairs printed are
  // under the cleared rows, and element numbers from 100 take three digits.
  EXPECT_EQ(s.text_at(20, 0, 37), "            116   X =   116.0000000  ");
  EXPECT_EQ(s.text_at(21, 0, 55), "                        There are 120 pairs .........  ");
  EXPECT_EQ(s.row_text(22), std::string(80, ' '));
}

}  // namespace
}  // namespace movilex
