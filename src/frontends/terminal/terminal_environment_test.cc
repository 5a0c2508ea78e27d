/*
 * Checks how the record is derived from made-up variables, without touching the real environment,
 * and how cell sizes follow from the window's size. Each case of the first test states the whole
 * record it wants, and its fields are compared one by one.
 */
#include "frontends/terminal/terminal_environment.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace movilex {
namespace {

TEST(TerminalEnvironment, ReadsTheVariablesAndTheCharacterSet) {
  struct Case {
    // A name missing from the map stands for an unset variable, which differs from one mapped to
    // an empty string.
    std::map<std::string, std::string> variables;
    const char* codeset;
    TerminalEnvironment want;
  };
  // Starts from the default record, so a case names only the fields that differ from it.
  auto with = [](auto change) {
    TerminalEnvironment e;
    change(e);
    return e;
  };
  const Case cases[] = {
      {{}, "UTF-8", {}},
      {{{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}, {"MOVILEX_GRAPHICS", "sixel"}},
       "UTF-8",
       with([](TerminalEnvironment& e) {
         e.term = "xterm-256color";
         e.colorterm = "truecolor";
         e.forced_graphics = "sixel";
       })},
      // NO_COLOR counts when it is not empty; TMUX when it is set at all.
      {{{"NO_COLOR", ""}, {"TMUX", ""}}, "UTF-8", with([](TerminalEnvironment& e) {
         e.tmux = true;
       })},
      {{{"NO_COLOR", "1"}}, "ANSI_X3.4-1968", with([](TerminalEnvironment& e) {
         e.colours_declined = e.narrow = true;
       })},
  };
  for (const Case& c : cases) {
    auto variable = [&](const char* name) {
      const auto found = c.variables.find(name);
      // The pointer leads into the case's own map, which outlives the call it is passed to.
      return found == c.variables.end() ? nullptr : found->second.c_str();
    };
    const TerminalEnvironment got =
        terminal_environment({variable("TERM"), variable("COLORTERM"), variable("NO_COLOR"),
                              variable("MOVILEX_GRAPHICS"), variable("TMUX")},
                             c.codeset, {});
    EXPECT_EQ(got.term, c.want.term);
    EXPECT_EQ(got.colorterm, c.want.colorterm);
    EXPECT_EQ(got.forced_graphics, c.want.forced_graphics);
    EXPECT_EQ(got.colours_declined, c.want.colours_declined);
    EXPECT_EQ(got.tmux, c.want.tmux);
    EXPECT_EQ(got.narrow, c.want.narrow);
  }
}

TEST(TerminalEnvironment, CellsInPixelsOnlyWhereTheTerminalTellsThem) {
  // 800 pixels over 80 columns make 10, and 500 over 25 rows make 20.
  EXPECT_EQ((TerminalSize{25, 80, 800, 500}.cell_width()), 10);
  EXPECT_EQ((TerminalSize{25, 80, 800, 500}.cell_height()), 20);
  // One missing measure is enough to give 0; with no columns the division itself must not be
  // reached.
  for (const TerminalSize& s :
       {TerminalSize{25, 80, 0, 0}, TerminalSize{25, 80, 800, 0}, TerminalSize{0, 0, 800, 500}}) {
    EXPECT_FALSE(s.tells_pixels());
    EXPECT_EQ(s.cell_width(), 0);
  }
  TerminalEnvironment env;
  env.term = "linux-16color";
  EXPECT_TRUE(env.linux_console());
  env.term = "xterm";
  EXPECT_FALSE(env.linux_console());
}

}  // namespace
}  // namespace movilex
