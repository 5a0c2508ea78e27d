/*
 * Checks the three possible answers against the terminfo database of the machine, which must
 * therefore know xterm and dumb.
 */
#include "frontends/terminal/terminal_type.h"

#include <gtest/gtest.h>

namespace movilex {
namespace {

TEST(TerminalType, TerminalsThatCannotMoveTheCursorAreToldApart) {
  EXPECT_EQ(terminal_type("xterm"), TerminalType::USABLE);
  EXPECT_EQ(terminal_type("dumb"), TerminalType::NO_CURSOR);
  EXPECT_EQ(terminal_type("no-such-terminal-anywhere"), TerminalType::UNKNOWN);
}

}  // namespace
}  // namespace movilex
