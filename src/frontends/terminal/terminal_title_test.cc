/*
 * Compares the exact bytes returned for setting and giving back a title, for a terminal that has
 * titles and one without.
 */
#include "frontends/terminal/terminal_title.h"

#include <gtest/gtest.h>

namespace movilex {
namespace {

TEST(TerminalTitle, KeepsTheTerminalsTitleOnceAndPutsItBack) {
  TerminalTitle title;
  EXPECT_EQ(title.give_back(), "");  // never changed: nothing to put back
  EXPECT_EQ(title.set("movilex-19870305-140709.png"),
            "\x1b[22;2t\x1b]2;movilex-19870305-140709.png\a");
  // No push here, as the first title already saved the terminal's own; ESC becomes one '?', and
  // the two UTF-8 bytes of é one each.
  EXPECT_EQ(title.set("a\x1b]b\xc3\xa9"), "\x1b]2;a?]b??\a");
  EXPECT_EQ(title.give_back(), "\x1b[23;2t");
  EXPECT_EQ(title.give_back(), "");
}

TEST(TerminalTitle, TheLinuxConsoleGetsNone) {
  TerminalTitle title(false);
  EXPECT_EQ(title.set("x.png"), "");
  EXPECT_EQ(title.give_back(), "");
}

}  // namespace
}  // namespace movilex
