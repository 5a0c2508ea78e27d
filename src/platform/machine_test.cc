/*
 * Checks that machine() called outside any MachineScope ends the process with its message.
 */
#include "platform/machine.h"

#include <gtest/gtest.h>

namespace movilex {
namespace {

TEST(MachineDeathTest, MachineOutsideAScopeEndsWithAMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(machine(), "no machine in scope");
}

}  // namespace
}  // namespace movilex
