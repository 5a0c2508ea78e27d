/*
 * Drives enter_data with scripted keys and compares the screen, the arrays and the count. Keys and
 * checks are queued first, in the order they are to happen; run then starts the routine, and a
 * check sees the screen as the keys queued before it have left it. The arrays start from a marker
 * value, which shows the places that were not written.
 */
#include "data/data_entry.h"

#include <gtest/gtest.h>

#include <array>

#include "shell/console.h"
#include "support/session.h"

namespace movilex {
namespace {

using testing::Session;

// The pair box's frame, cell by cell.
void expect_box(const Session& s) {
  EXPECT_EQ(s.char_at(14, 53), 0xC9);
  EXPECT_EQ(s.char_at(14, 71), 0xBB);
  EXPECT_EQ(s.char_at(18, 53), 0xC8);
  EXPECT_EQ(s.char_at(18, 71), 0xBC);
  for (int col = 54; col < 71; ++col) {
    EXPECT_EQ(s.char_at(14, col), 0xCD) << col;
    EXPECT_EQ(s.char_at(18, col), 0xCD) << col;
  }
  for (int row = 15; row < 18; ++row) {
    EXPECT_EQ(s.char_at(row, 53), 0xBA) << row;
    EXPECT_EQ(s.char_at(row, 71), 0xBA) << row;
  }
  for (int row = 14; row <= 18; ++row) {
    EXPECT_EQ(s.attr_at(row, 53), 0x09);
    EXPECT_EQ(s.attr_at(row, 71), 0x09);
  }
}

// Columns with room for one place beyond the array, to see that it stays.
struct Columns {
  std::array<double, 513> x, y;
  Columns() {
    // No test types -7, so a place that still holds it was not written.
    x.fill(-7.0);
    y.fill(-7.0);
  }
};

TEST(EnterData, OnePairGoesStraightToTheFilingQuestion) {
  Session s;
  Columns c;
  s.type("\"1\" Enter \"1.5\" Enter \"-0.0125\" Enter");
  s.check([&] {
    EXPECT_EQ(s.text_at(3, 31, 18), "Enter Data Routine");
    EXPECT_EQ(s.text_at(7, 1, 58), "         You will be asked for the total number of points ");
    EXPECT_EQ(s.text_at(8, 1, 64),
              "         for data , and then you will enter data in X Y pairs.  ");
    EXPECT_EQ(s.attr_at(7, 20), 0x07);
    EXPECT_EQ(s.text_at(10, 1, 44), "         Enter the total number of points  1");
    EXPECT_EQ(s.text_at(12, 12, 12), "Data pair 1 ");
    EXPECT_EQ(s.text_at(15, 12, 34), "Enter the X value ....: __________");
    EXPECT_EQ(s.text_at(17, 12, 34), "Enter the Y value ....: __________");
    EXPECT_EQ(s.attr_at(15, 36), 0x0E);
    EXPECT_EQ(s.attr_at(17, 45), 0x0E);
    EXPECT_EQ(s.text_at(15, 57, 7), "Pair 1 ");
    EXPECT_EQ(s.text_at(16, 55, 16), "X =  1.50000E0  ");
    EXPECT_EQ(s.text_at(17, 55, 16), "Y =  -1.25000E-2");
    expect_box(s);
    EXPECT_EQ(s.text_at(22, 1, 58), "                   Do you wish to file this data  Y or N  ");
  });
  // Answers the filing question with no, so the run ends without asking for a file name.
  s.type("n");
  int16_t count = 0;
  EXPECT_TRUE(s.run([&] {
    get_video_mode();
    count = enter_data(c.x.data(), c.y.data());
  }));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(c.x[0], 1.5);
  EXPECT_EQ(c.y[0], -0.0125);
  EXPECT_EQ(c.x[1], -7.0);
  EXPECT_EQ(s.take_error_tones(), 0);
}

TEST(EnterData, FullColumnsWithTheBoxRedrawnAfterEveryPair) {
  Session s;
  Columns c;
  s.type("\"512\" Enter");
  for (int k = 1; k <= 512; ++k) {
    std::string keys = "\"";
    // Pair k has X = k and Y = -(100k + 0.5). The last, 512 and -51200.5, still lies within the
    // limit of 64000.
    keys += std::to_string(k) + "\" Enter \"-" + std::to_string(k * 100) + ".5\" Enter";
    s.type(keys);
    s.check([&s, k] {
      // Once pair k is in, row 12 already announces pair k + 1 while the box shows k. After pair
      // 512 nothing follows, so row 12 keeps its number.
      const std::string next = "Data pair " + std::to_string(k < 512 ? k + 1 : k);
      EXPECT_EQ(s.text_at(12, 12, int(next.size())), next);
      const std::string pair = "Pair " + std::to_string(k);
      EXPECT_EQ(s.text_at(15, 57, int(pair.size())), pair);
      expect_box(s);
    });
  }
  s.type("n");
  int16_t count = 0;
  EXPECT_TRUE(s.run([&] {
    get_video_mode();
    count = enter_data(c.x.data(), c.y.data());
  }));
  EXPECT_EQ(count, 512);
  EXPECT_EQ(c.x[0], 1.0);
  EXPECT_EQ(c.y[0], -100.5);
  EXPECT_EQ(c.x[511], 512.0);
  EXPECT_EQ(c.y[511], -51200.5);
  EXPECT_EQ(c.x[512], -7.0);
  EXPECT_EQ(c.y[512], -7.0);
}

TEST(EnterData, TheCountFieldRefusesWhatDoesNotFit) {
  Session s;
  Columns c;
  // 513 and 0 lie just outside the range of 1 to 512. Each is refused with a tone, which the
  // second check counts, and 2 is then taken.
  s.type("\"513\" Enter \"0\" Enter \"2\" Enter \"1\" Enter \"-12345.678\" Enter");
  // Five decimals round -12345.678 to -1.23457E4.
  s.check([&] { EXPECT_EQ(s.text_at(17, 55, 16), "Y =  -1.23457E4 "); });
  s.type("\"2\" Enter \"1\" Enter");
  s.check([&] {
    // A shorter Y leaves nothing of the longer one, and the box edge stands.
    EXPECT_EQ(s.text_at(17, 55, 16), "Y =  1.00000E0  ");
    EXPECT_EQ(s.char_at(17, 71), 0xBA);
    // A refused value's complaint stands on the row below its field.
    EXPECT_EQ(s.take_error_tones(), 2);
  });
  s.type("n");
  int16_t count = 0;
  EXPECT_TRUE(s.run([&] {
    get_video_mode();
    count = enter_data(c.x.data(), c.y.data());
  }));
  EXPECT_EQ(count, 2);
}

TEST(EnterData, AComplaintAboutXStandsOnRow16) {
  Session s;
  Columns c;
  // 70000 exceeds the limit of 64000, so X is asked for again and the check finds its field
  // emptied.
  s.type("\"1\" Enter \"70000\" Enter");
  s.check([&] {
    EXPECT_EQ(s.text_at(16, 0, 48), "                Value out of range, try again...");
    EXPECT_EQ(s.text_at(15, 36, 6), "      ");
  });
  // The y needs no Enter. It leads to the writer's screen, whose question for a name finds the
  // script at its end, so the result of run is not checked. The pair was stored before that.
  s.type("\"3\" Enter \"4\" Enter y");
  s.check([&] { EXPECT_EQ(s.text_at(3, 31, 17), "File Data Routine"); });
  s.run([&] {
    get_video_mode();
    enter_data(c.x.data(), c.y.data());
  });
  EXPECT_EQ(c.x[0], 3.0);
  EXPECT_EQ(c.y[0], 4.0);
}

}  // namespace
}  // namespace movilex
