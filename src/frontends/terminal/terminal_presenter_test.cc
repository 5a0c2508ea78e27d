/*
 * Checks how too_small_notice() wraps its text, which needs no terminal. One test holds a sweep of
 * sizes to general rules; the other fixes the exact lines at two widths.
 */
#include "frontends/terminal/terminal_presenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace movilex {
namespace {

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += (all.empty() ? "" : " ") + l;
  return all;
}

TEST(TooSmallNotice, WholeAtEveryWidthDownToTwentyColumns) {
  for (const int rows : {3, 20, 24, 100}) {
    for (int columns = 20; columns <= 200; ++columns) {
      // No notice is due at this size. With 100 rows the widths from 20 to 79 are therefore tried,
      // with fewer than 25 rows all up to 200.
      if (columns >= 80 && rows >= 25) continue;
      SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
      const std::vector<std::string> lines = too_small_notice(columns, rows);
      const std::string size = std::to_string(columns) + " x " + std::to_string(rows) + ":";
      // Joined by blanks, the lines must give the whole sentence back, so wrapping loses and
      // repeats nothing.
      EXPECT_EQ(joined(lines), "MOVILEX needs a terminal of at least 80 x 25. This one is " + size +
                                   " please make it larger.");
      bool size_whole = false, minimum_whole = false;
      for (const std::string& line : lines) {
        EXPECT_LE(int(line.size()), columns) << line;
        size_whole |= line.find(size) != std::string::npos;
        minimum_whole |= line.find("80 x 25.") != std::string::npos;
      }
      EXPECT_TRUE(size_whole);
      EXPECT_TRUE(minimum_whole);
    }
  }
}

TEST(TooSmallNotice, BreaksBetweenPhrases) {
  EXPECT_EQ(too_small_notice(60, 20),
            (std::vector<std::string>{"MOVILEX needs a terminal of at least 80 x 25.",
                                      "This one is 60 x 20: please make it larger."}));
  // The first phrase has 24 characters and is split by words: "MOVILEX needs a" takes 15, and "
  // terminal" would make 24. The second has exactly 20 and fits a line of its own.
  EXPECT_EQ(too_small_notice(20, 20),
            (std::vector<std::string>{"MOVILEX needs a", "terminal", "of at least 80 x 25.",
                                      "This one is 20 x 20:", "please make it", "larger."}));
}

}  // namespace
}  // namespace movilex
