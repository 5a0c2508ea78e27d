#include "shell/console.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/machine.h"
#include "support/session.h"

namespace movilex {
namespace {

using testing::Session;

// Where put_text leaves its text and the cursor; "top" stands at (0, 0)
// beforehand, to show whether the screen scrolled.
TEST(PutText, WrapsNewlinesAndScrolls) {
  struct Shown {
    int row, col;
    std::string text;
  };
  struct Case {
    const char* what;
    int16_t mode;  // -1: the mode as it is
    int16_t row, col;
    const char* text;
    uint8_t attr;
    std::vector<Shown> shown;  // each in `attr`
    int cursor_row, cursor_col;
    bool scrolled;
  };
  const Case cases[] = {
      // "ab" fills the last two cells of row 24; the screen scrolls and "cd"
      // goes on at row 24, column 0.
      {"wraps at column 80 and scrolls after the last cell",
       -1,
       24,
       78,
       "abcd",
       0x0E,
       {{23, 78, "ab"}, {24, 0, "cd"}},
       24,
       2,
       true},
      {"a leading newline starts the next row",
       -1,
       3,
       40,
       "\nxy",
       0x0C,
       {{4, 0, "xy"}},
       4,
       2,
       false},
      // Column 40 of a 40-column screen runs on into the next row's cells.
      {"wraps at the fixed width even in forty columns",
       1,
       2,
       38,
       "abc",
       0x07,
       {{2, 38, "ab"}, {3, 0, "c"}},
       2,
       41,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.run([&] {
      if (c.mode < 0) {
        get_video_mode();
      } else {
        set_video_mode(uint8_t(c.mode));
      }
      put_text_at(0, 0, "top", 3, 0x07);
      set_cursor(c.row, c.col);
      put_text(c.text, c.attr);
    });
    for (const Shown& shown : c.shown) {
      EXPECT_EQ(s.text_at(shown.row, shown.col, int(shown.text.size())), shown.text);
      for (int k = 0; k < int(shown.text.size()); ++k) {
        EXPECT_EQ(s.attr_at(shown.row, shown.col + k), c.attr);
      }
    }
    EXPECT_EQ(s.text_at(0, 0, 3) != "top", c.scrolled);
    EXPECT_EQ(s.cursor_row(), c.cursor_row);
    EXPECT_EQ(s.cursor_col(), c.cursor_col);
  }
}

TEST(PutTextAt, Row255WritesAtTheCursorAndLengthLimitsTheText) {
  Session s;
  s.run([] {
    get_video_mode();
    set_cursor(5, 10);
    put_text_at(255, 70, "Hello", 5, 0x0B);
    put_text_at(6, 0, "truncated", 4, 0x70);
  });
  EXPECT_EQ(s.text_at(5, 10, 5), "Hello");
  EXPECT_EQ(s.attr_at(5, 14), 0x0B);
  EXPECT_EQ(s.text_at(6, 0, 9), "trun     ");
  EXPECT_EQ(s.attr_at(6, 3), 0x70);
  EXPECT_EQ(s.attr_at(6, 4), 0x07);
  EXPECT_EQ(s.cursor_row(), 6);
  EXPECT_EQ(s.cursor_col(), 4);
}

TEST(ClearOperations, LeaveTheCursorWhereItWas) {
  Session s;
  s.run([] {
    get_video_mode();
    for (int16_t r = 0; r < 25; ++r) put_text_at(r, 0, "xxxxxxxxxx", 10, 0x0E);
    set_cursor(24, 3);
    clear_to_eos();
  });
  EXPECT_EQ(s.text_at(24, 0, 10), "xxx       ");
  EXPECT_EQ(s.text_at(23, 0, 10), "xxxxxxxxxx");
  EXPECT_EQ(s.attr_at(24, 5), 0x07);
  s.run([] {
    set_cursor(10, 5);
    clear_to_eos();
  });
  EXPECT_EQ(s.text_at(10, 0, 10), "xxxxx     ");
  EXPECT_EQ(s.text_at(11, 0, 10), "          ");
  EXPECT_EQ(s.text_at(9, 0, 10), "xxxxxxxxxx");
  s.run([] {
    set_cursor(7, 7);
    clear_screen();
  });
  EXPECT_EQ(s.text_at(0, 0, 10), "          ");
  EXPECT_EQ(s.cursor_row(), 7);
  EXPECT_EQ(s.cursor_col(), 7);
}

TEST(ReadKey, TranslatesThroughTheKeyTable) {
  struct Case {
    const char* key;
    KeyCode expected;
  };
  const Case cases[] = {
      {"Up", 30},      {"Down", 31},   {"Left", 29},       {"Right", 28},       {"Home", 200},
      {"End", 201},    {"PgUp", 202},  {"PgDn", 203},      {"Ctrl+Home", 204},  {"Ctrl+End", 205},
      {"Ins", 206},    {"Del", 207},   {"Ctrl+Left", 209}, {"Ctrl+Right", 208}, {"F1", 210},
      {"F9", 218},     {"F10", 219},   {"Alt+X", 255},     {"a", 'a'},          {"Enter", 13},
      {"Ctrl+\\", 28}, {"Ctrl+]", 29}, {"Ctrl+^", 30},     {"Ctrl+_", 31},
  };
  for (const Case& c : cases) {
    Session s;
    s.type(c.key);
    KeyCode got = 0;
    s.run([&] { got = read_key(); });
    EXPECT_EQ(got, c.expected) << c.key;
  }
  // Keys without a character that the table does not list: Ctrl+PgUp (84h).
  Session s;
  s.press({0, 0x84});
  KeyCode got = 0;
  s.run([&] { got = read_key(); });
  EXPECT_EQ(got, 255);
}

TEST(Tone, ProgramsTheTimerAndWaitsItsTicks) {
  Session s;
  s.run([] { tone(800, 5); });
  ASSERT_EQ(s.tones().size(), 1u);
  EXPECT_EQ(s.tones()[0].frequency, 800);
  EXPECT_EQ(s.tones()[0].ticks, 5u);
  EXPECT_EQ(s.machine().speaker.divisor, 1491);  // 1193180 / 800
  EXPECT_EQ(s.machine().speaker.control, 0xB6);
  EXPECT_EQ(s.machine().speaker.port61 & 3, 0);

  // Frequency 0 is a silent pause of its ticks; 0 ticks only clicks.
  const uint32_t before = s.machine().clock.ticks();
  s.run([] { tone(0, 3); });
  EXPECT_EQ(s.tones().size(), 1u);
  EXPECT_EQ(s.machine().clock.ticks() - before, 3u);
  s.run([] { tone(800, 0); });
  ASSERT_EQ(s.tones().size(), 2u);
  EXPECT_EQ(s.tones()[1].ticks, 0u);

  // Over midnight the counter starts again from 0, which differs from every
  // reference that follows: as on the PC the wait ends early, here two ticks
  // after the start, and the tone is logged with the two ticks it lasted.
  testing::SessionOptions options;
  options.clock = {1987, 3, 5, 23, 59, 59, 90};
  Session late(options);
  late.run([] { tone(800, 5); });
  ASSERT_EQ(late.tones().size(), 1u);
  EXPECT_EQ(late.tones()[0].ticks, 2u);
}

TEST(Cursor, ShapeFollowsTheModeAndGraphicsModesAreLeftAlone) {
  struct Case {
    uint8_t mode;
    uint8_t on_start, on_end;
    bool changes;
  };
  const Case cases[] = {
      {3, 6, 7, true}, {2, 6, 7, true}, {7, 12, 13, true}, {4, 0, 0, false}, {6, 0, 0, false}};
  for (const Case& c : cases) {
    Session s;
    s.run([&] { set_video_mode(uint8_t(c.mode)); });
    const uint8_t start = s.machine().video.cursor_start;
    s.run([] { cursor_off(); });
    if (c.changes) {
      EXPECT_EQ(s.machine().video.cursor_start, 15) << int(c.mode);
      EXPECT_FALSE(s.cursor_visible());
      s.run([] { cursor_on(); });
      EXPECT_EQ(s.machine().video.cursor_start, c.on_start);
      EXPECT_EQ(s.machine().video.cursor_end, c.on_end);
    } else {
      EXPECT_EQ(s.machine().video.cursor_start, start) << int(c.mode);
    }
  }
}

TEST(GetVideoMode, SetsTheBlankAttributeByMode) {
  for (auto [mode, blank, columns] : {std::tuple{7, 7, 80}, {6, 0, 80}, {4, 0, 40}, {2, 7, 80}}) {
    Session s;
    s.run([&] { set_video_mode(uint8_t(mode)); });
    EXPECT_EQ(screen_state().blank_attribute, blank) << mode;
    EXPECT_EQ(screen_state().columns, columns) << mode;
    EXPECT_EQ(screen_state().mode, mode);
  }
}

}  // namespace
}  // namespace movilex
