#include "platform/video.h"

#include <gtest/gtest.h>

#include "platform/machine.h"
#include "support/session.h"

namespace movilex {
namespace {

using testing::Session;

// Teletype output from one cursor place: the character lands there (or acts
// as a control), and the cursor moves on, wrapping and scrolling.
TEST(VideoTeletype, WritesMovesWrapsAndScrolls) {
  struct Case {
    const char* what;
    uint8_t mode;
    uint8_t row, col, character;
    uint8_t row_after, col_after;
    bool written;   // the character is in the cell it was typed at
    bool scrolled;  // row 24's old text moved up to row 23
  };
  const Case cases[] = {
      {"a character within its row", 3, 5, 10, 'A', 5, 11, true, false},
      {"the last column wraps", 3, 5, 79, 'A', 6, 0, true, false},
      {"the last cell scrolls", 3, 24, 79, 'A', 24, 0, true, true},
      {"a forty-column row wraps at 39", 1, 5, 39, 'A', 6, 0, true, false},
      {"a low character that is no control is written", 3, 5, 10, 9, 5, 11, true, false},
      {"character 0 is written", 3, 5, 10, 0, 5, 11, true, false},
      {"backspace", 3, 5, 10, 8, 5, 9, false, false},
      {"carriage return", 3, 5, 10, 13, 5, 0, false, false},
      {"line feed", 3, 5, 10, 10, 6, 10, false, false},
      {"line feed on the last row scrolls", 3, 24, 10, 10, 24, 10, false, true},
      {"a character in a graphics mode", 6, 5, 10, 'A', 5, 11, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.run([&] {
      Machine& m = s.machine();
      video_set_mode(m, c.mode);
      video_set_cursor(m, 0, 24, 0);
      video_teletype(m, 0, 'z', 7);
      video_set_cursor(m, 0, c.row, c.col);
      video_teletype(m, 0, c.character, 7);
      const CursorPosition at = video_get_cursor(m, 0);
      EXPECT_EQ(at.row, c.row_after);
      EXPECT_EQ(at.col, c.col_after);
      const int typed_row = c.scrolled ? c.row - 1 : c.row;
      if (c.written) {
        EXPECT_EQ(cell_view(m.video, typed_row, c.col).character, c.character);
      }
      EXPECT_EQ(cell_view(m.video, 23, 0).character == 'z', c.scrolled);
    });
  }
}

// Function 09h: one cell, or a run of cells that goes on into the next rows
// in a text mode and stops at the last cell of the screen.
TEST(VideoWriteCharAttr, WritesCountCellsFromTheCursorWhichStays) {
  struct Case {
    uint8_t row, col;
    uint16_t count;
    int first_cell, cells;  // the cells written, by their number from the top left
  };
  const Case cases[] = {
      {5, 10, 1, 5 * 80 + 10, 1},
      {5, 78, 4, 5 * 80 + 78, 4},
      {24, 78, 5, 24 * 80 + 78, 2},
      {24, 79, 1, 24 * 80 + 79, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row << ", " << c.col << " x" << c.count);
    Session s;
    s.run([&] {
      Machine& m = s.machine();
      video_set_mode(m, 3);
      video_set_cursor(m, 0, c.row, c.col);
      video_write_char_attr(m, 0, 'Q', 0x1E, c.count);
      const CursorPosition at = video_get_cursor(m, 0);
      EXPECT_EQ(at.row, c.row);
      EXPECT_EQ(at.col, c.col);
      for (int cell = 0; cell < TEXT_ROWS * 80; ++cell) {
        const bool inside = cell >= c.first_cell && cell < c.first_cell + c.cells;
        const CellView v = cell_view(m.video, cell / 80, cell % 80);
        ASSERT_EQ(v.character, inside ? 'Q' : ' ') << "cell " << cell;
        ASSERT_EQ(v.attribute, inside ? 0x1E : 0x07) << "cell " << cell;
      }
    });
  }
}

}  // namespace
}  // namespace movilex
