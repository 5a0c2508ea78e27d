#include "frontends/session/adapter_blink.h"

#include <gtest/gtest.h>

namespace movilex {
namespace {

// Fields last 16.688 ms: the cursor changes every 8 (133.5 ms), blinking
// characters every 16 (267.0 ms), each change at the first whole
// millisecond of its field.
TEST(AdapterBlink, PhasesAtTheAdaptersRates) {
  const struct {
    int64_t ms;
    bool characters_on, cursor_on;
  } cases[] = {
      {0, true, true},    {133, true, true},  {134, true, false},  {267, true, false},
      {268, false, true}, {400, false, true}, {401, false, false}, {534, false, false},
      {535, true, true},  {-5, true, true},
  };
  for (const auto& c : cases) {
    const BlinkPhase p = blink_phase_at(c.ms);
    EXPECT_EQ(p.characters_on, c.characters_on) << c.ms;
    EXPECT_EQ(p.cursor_on, c.cursor_on) << c.ms;
  }
}

TEST(AdapterBlink, TheNextChangeOfWhatBlinks) {
  EXPECT_EQ(next_blink_change(0, false, false), -1);
  EXPECT_EQ(next_blink_change(0, false, true), 134);
  EXPECT_EQ(next_blink_change(100, true, true), 34);
  EXPECT_EQ(next_blink_change(0, true, false), 268);
  EXPECT_EQ(next_blink_change(134, true, false), 134);
  // A minute on, field 3595 has begun; the cursor's next change is field
  // 3600's, at 60078 ms: the count has not drifted.
  EXPECT_EQ(next_blink_change(60000, false, true), 78);
  EXPECT_NE(blink_phase_at(60077).cursor_on, blink_phase_at(60078).cursor_on);
}

}  // namespace
}  // namespace movilex
