/*
 * Puts small files in a session's folder, types their names to read_data_file and compares the
 * returned count, the arrays and the screen. The arrays begin with a known value in each place,
 * because the reader promises to leave a place alone when its number is missing, when it lies past
 * the count, or when the file is refused. Keys and checks are queued before the run and take
 * effect in that order during it.
 */
#include "data/data_file_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>

#include "shell/console.h"
#include "support/session.h"

namespace movilex {
namespace {

using testing::Session;

// An array's columns, with one place beyond them to see that it stays.
struct Columns {
  std::array<double, 513> x, y;
  Columns() {
    // Each place gets a value of its own, -1003 and -2003 at place 3 for example, so a number kept
    // in the wrong place or column shows up too.
    for (int i = 0; i < 513; ++i) {
      x[i] = -1000.0 - i;
      y[i] = -2000.0 - i;
    }
  }
  double old_x(int i) const { return -1000.0 - i; }
  double old_y(int i) const { return -2000.0 - i; }
};

// The name goes into the script as it is, so it must hold no quote or backslash.
std::string name_keys(const std::string& name) {
  return "\"" + name + "\" Enter";
}

int16_t read_into(Session& s, Columns& c) {
  // The reader gives back 0 to 512, so -1 can only mean that it did not return.
  int16_t count = -1;
  EXPECT_TRUE(s.run([&] {
    get_video_mode();
    count = read_data_file(c.x.data(), c.y.data());
  }));
  return count;
}

TEST(ReadDataFile, ReadsWhatTheWriterWrote) {
  Session s;
  s.write_file("DATA.DAT",
               "3 \r\n1.000000 2.500000E0\r\n-3.250000 -1.250000E-2\r\n100.000000 1.234500E4\r\n");
  // Typed in lower case although the file is DATA.DAT: the name is found in another case, and the
  // screen shows it as typed.
  s.type(name_keys("data.dat"));
  Columns c;
  EXPECT_EQ(read_into(s, c), 3);
  const double x[] = {1.0, -3.25, 100.0}, y[] = {2.5, -0.0125, 12345.0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c.x[i], x[i]);
    EXPECT_EQ(c.y[i], y[i]);
  }
  // Place 3 is the first past the count of 3.
  EXPECT_EQ(c.x[3], c.old_x(3));
  EXPECT_EQ(s.text_at(3, 31, 17), "Read file Routine");
  EXPECT_EQ(s.text_at(9, 16, 34), "Enter the file name to retrieve..:");
  EXPECT_EQ(s.attr_at(9, 16), 0x0B);
  EXPECT_EQ(s.text_at(9, 50, 8), "data.dat");
  EXPECT_EQ(s.text_at(14, 16, 31), "Reading file data.dat from disk");
  // The line changes colour with its parts: "Reading file " takes columns 16 to 28, the
  // eight-character name 29 to 36, and " from disk" starts at 37.
  EXPECT_EQ(s.attr_at(14, 16), 0x0C);
  EXPECT_EQ(s.attr_at(14, 29), 0x0E);
  EXPECT_EQ(s.attr_at(14, 36), 0x0E);
  EXPECT_EQ(s.attr_at(14, 38), 0x0C);
  EXPECT_EQ(s.take_error_tones(), 1);
}

// The count line alone decides what is returned: 5 comes back even when only three pairs follow,
// and the last two places keep their old values.
TEST(ReadDataFile, TheCountLineAgainstTheLinesThatFollow) {
  struct Pair {
    int place;
    double x, y;  // NAN: the old value stays
  };
  struct Case {
    const char* why;
    std::string contents;
    int16_t count;
    std::vector<Pair> pairs;
  };
  const double OLD = NAN;
  // A word is not skipped, so the reads after it stop at it as well. A lone 7 fills X only, since
  // Y is not looked for on the next line. 1e999 is passed over without being stored, so the 2
  // behind it still reaches Y. The literal with Ctrl-Z is split because the 3 would otherwise be
  // read as part of the hex escape.
  const Case cases[] = {
      {"more lines than the count",
       "3\n1 1\n2 2\n3 3\n4 4\n5 5\n",
       3,
       {{0, 1, 1}, {2, 3, 3}, {3, OLD, OLD}}},
      {"fewer lines than the count",
       "5\r\n1 1\r\n2 2\r\n3 3\r\n",
       5,
       {{2, 3, 3}, {3, OLD, OLD}, {4, OLD, OLD}}},
      {"a word stops all later pairs",
       "4\n1 1\nabc 3\n5 6\n7 8\n",
       4,
       {{0, 1, 1}, {1, OLD, OLD}, {2, OLD, OLD}, {3, OLD, OLD}}},
      {"a word in place of Y",
       "3\n1 one\n2 2\n3 3\n",
       3,
       {{0, 1, OLD}, {1, OLD, OLD}, {2, OLD, OLD}}},
      {"a line with a single number", "2\n7\n3 4\n", 2, {{0, 7, OLD}, {1, 3, 4}}},
      {"other number forms",
       "3\n2.5e+00 -.5E1\n+4 5.\n  1e-3\t\t7E0\n",
       3,
       {{0, 2.5, -5}, {1, 4, 5}, {2, 0.001, 7}}},
      {"blank lines are passed over", "\n  \n2 \n\n1 2\n   \n3 4\n", 2, {{0, 1, 2}, {1, 3, 4}}},
      {"Ctrl-Z ends the file",
       "2\r\n1 2\r\n\x1A"
       "3 4\r\n",
       2,
       {{0, 1, 2}, {1, OLD, OLD}}},
      {"too large for a double", "2\n1e999 2\n3 -1e400\n", 2, {{0, OLD, 2}, {1, 3, OLD}}},
      {"no line end at the end", "1\n8 9", 1, {{0, 8, 9}}},
      {"a count of 0", "0 \r\n1 2\r\n", 0, {{0, OLD, OLD}}},
  };
  for (const Case& c : cases) {
    Session s;
    s.write_file("IN.DAT", c.contents);
    s.type(name_keys("IN.DAT"));
    Columns col;
    EXPECT_EQ(read_into(s, col), c.count) << c.why;
    for (const Pair& p : c.pairs) {
      // NaN equals nothing, not even itself, so the mark for an old value has to be found with
      // isnan.
      EXPECT_EQ(col.x[p.place], std::isnan(p.x) ? col.old_x(p.place) : p.x)
          << c.why << " " << p.place;
      EXPECT_EQ(col.y[p.place], std::isnan(p.y) ? col.old_y(p.place) : p.y)
          << c.why << " " << p.place;
    }
  }
}

TEST(ReadDataFile, FillsAll512PlacesAndNoMore) {
  Session s;
  std::string contents = "512 \r\n";
  // Eight lines more than the count. The file comes to 4985 bytes, so the pairs also run across
  // the end of the reader's 4096-byte buffer.
  for (int i = 0; i < 520; ++i) contents += std::to_string(i) + " " + std::to_string(-i) + "\r\n";
  s.write_file("FULL.DAT", contents);
  s.type(name_keys("FULL.DAT"));
  Columns c;
  EXPECT_EQ(read_into(s, c), 512);
  EXPECT_EQ(c.x[511], 511.0);
  EXPECT_EQ(c.y[511], -511.0);
  EXPECT_EQ(c.x[512], c.old_x(512));
  EXPECT_EQ(c.y[512], c.old_y(512));
}

TEST(ReadDataFile, QuitOrRetryAfterAFailedOpen) {
  Session s;
  s.type(name_keys("missing.dat"));
  s.check([&] {
    EXPECT_EQ(s.text_at(12, 16, 26), "You've made a mistake ....");
    // Two blanks precede the name: the 12 characters of "I Cant open " are written with length 13,
    // and the terminating zero shows as a blank cell.
    EXPECT_EQ(s.text_at(14, 16, 24), "I Cant open  missing.dat");
    EXPECT_EQ(s.attr_at(12, 16), 0x0C);
    EXPECT_EQ(s.attr_at(14, 16), 0x0C);
    EXPECT_EQ(s.text_at(16, 16, 36), "Press Q to Quit or any key to retry ");
    EXPECT_EQ(s.attr_at(16, 16), 0x0C);
    EXPECT_EQ(s.take_error_tones(), 1);
  });
  // Any key but Q asks again on a fresh screen.
  s.type("Enter");
  s.check([&] {
    EXPECT_EQ(s.row_text(12), std::string(80, ' '));
    EXPECT_EQ(s.text_at(9, 50, 10), "          ");
    // The cursor waits where the name begins, after the 34 cells of the prompt from column 16.
    EXPECT_EQ(s.cursor_row(), 9);
    EXPECT_EQ(s.cursor_col(), 50);
  });
  s.type(name_keys("gone.dat"));
  s.check([&] { EXPECT_EQ(s.text_at(14, 16, 21), "I Cant open  gone.dat"); });
  s.type("x");
  // The file is made before the run starts, so it is there from the first question on; only the
  // names typed earlier are missing.
  s.write_file("HERE.DAT", "1\n5 6\n");
  s.type(name_keys("here.dat"));
  Columns c;
  EXPECT_EQ(read_into(s, c), 1);
  EXPECT_EQ(c.x[0], 5.0);

  // Either case of Q gives up, which returns 0 and leaves the arrays alone.
  for (const char* quit : {"Q", "q"}) {
    Session t;
    t.type(name_keys("missing.dat") + " " + quit);
    Columns d;
    EXPECT_EQ(read_into(t, d), 0);
    EXPECT_EQ(d.x[0], d.old_x(0));
  }
}

TEST(ReadDataFile, AFileWithoutAUsableCountIsRefused) {
  // -1 and 513 are read as numbers and fail the range test. +1 is not read at all: a count may
  // carry only a minus sign, although the numbers of a pair may carry a plus.
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"a word", "three\r\n1 2\r\n"},
      {"below 0", "-1 \r\n1 2\r\n"},
      {"above 512", "513 \r\n1 2\r\n"},
      {"far above", "99999999999999999999999 \r\n1 2\r\n"},
      {"a plus sign", "+1\r\n1 2\r\n"},
  };
  for (const auto& [why, contents] : cases) {
    Session s;
    s.write_file("BAD.DAT", contents);
    s.type(name_keys("BAD.DAT"));
    // The capture is spelled out because C++17 does not let a lambda capture a structured binding
    // by its plain name.
    s.check([&s, why = why] {
      EXPECT_EQ(s.text_at(14, 16, 40), "No count of 0 to 512 pairs in BAD.DAT   ") << why;
      EXPECT_EQ(s.attr_at(14, 16), 0x0C);
      EXPECT_EQ(s.text_at(16, 16, 36), "Press Q to Quit or any key to retry ") << why;
      EXPECT_EQ(s.take_error_tones(), 1) << why;
    });
    s.type("q");
    Columns c;
    EXPECT_EQ(read_into(s, c), 0) << why;
    EXPECT_EQ(c.x[0], c.old_x(0)) << why;
    EXPECT_EQ(c.y[0], c.old_y(0)) << why;
  }
}

// The reader opens with read access only, so mode 0444 is enough, and the contents are compared
// afterwards.
TEST(ReadDataFile, AReadOnlyFileIsReadAndLeftAlone) {
  Session s;
  s.write_file("RO.DAT", "1\n2 3\n");
  ::chmod((s.folder() / "RO.DAT").c_str(), 0444);
  s.type(name_keys("RO.DAT"));
  Columns c;
  EXPECT_EQ(read_into(s, c), 1);
  EXPECT_EQ(c.y[0], 3.0);
  EXPECT_EQ(s.read_file("RO.DAT"), "1\n2 3\n");
}

// A terminal would deliver the user's keys as the file's bytes, a pipe
// would wait for a writer and /dev/zero never ends: only regular files are
// read, the rest gets the complaint of a name that cannot be opened.
TEST(ReadDataFile, NothingButARegularFileIsRead) {
  Session s;
  ASSERT_EQ(::mkfifo((s.folder() / "PIPE.DAT").c_str(), 0600), 0);
  std::vector<std::string> names = {"PIPE.DAT", "/dev/null", "/dev/zero"};
  // Tried only where the host has such a device.
  if (::access("/dev/tty", F_OK) == 0) names.push_back("/dev/tty");
  for (const std::string& name : names) {
    s.type(name_keys(name));
    s.check([&s, name] {
      EXPECT_EQ(s.text_at(14, 16, 13 + int(name.size())), "I Cant open  " + name);
      EXPECT_EQ(s.text_at(16, 16, 36), "Press Q to Quit or any key to retry ");
    });
    // Any key but Q retries, so a single run goes through the whole list; the Q after the last
    // name ends it with a count of 0.
    s.type("x");
  }
  s.type(name_keys("PIPE.DAT") + " q");
  Columns c;
  EXPECT_EQ(read_into(s, c), 0);
}

}  // namespace
}  // namespace movilex
