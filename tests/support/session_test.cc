/*
 * Tests the harness itself: a run that returns with keys or checks still queued must fail and name
 * the first of them, and a run that uses them all must pass. Both tests use a routine that takes
 * one key per call, so the number of steps left over is known.
 */
#include "support/session.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/machine.h"

namespace movilex::testing {
namespace {

// A routine that takes one key and returns.
void take_one_key() {
  keyboard_wait_key(machine());
}

TEST(Session, ARunThatEndsWithStepsUnusedFails) {
  struct Case {
    const char* what;
    std::function<void(Session&)> queue;
    const char* named;
  };
  // One key is taken in each case: of A B C, two steps remain and B is first. Scan code 0x3B is
  // reported in decimal, 59.
  const Case cases[] = {
      {"a key", [](Session& s) { s.type("A B C"); }, "2 step(s) never used; the first: key B"},
      {"a check",
       [](Session& s) {
         s.type("A");
         s.check([] {});
       },
       "the first: check"},
      {"a pressed key",
       [](Session& s) {
         s.press({'A', 0x1E});
         s.press({0, 0x3B});
       },
       "the first: key with character 0 and scan code 59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    c.queue(s);
    EXPECT_NONFATAL_FAILURE(s.run(take_one_key), c.named);
    // Reported once: the next run starts with nothing queued.
    EXPECT_FALSE(s.run(take_one_key));
  }
}

TEST(Session, ARunThatUsesEveryStepPasses) {
  Session s;
  bool checked = false;
  s.type("A");
  // Runs at the second wait, before B is typed.
  s.check([&] { checked = true; });
  s.type("B");
  EXPECT_TRUE(s.run([] {
    take_one_key();
    take_one_key();
  }));
  EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace movilex::testing
