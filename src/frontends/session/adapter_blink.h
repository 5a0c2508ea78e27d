#pragma once
// The colour adapter's two blinks, in real time. The adapter counts the
// monitor's fields (14.31818 MHz / (912 x 262), about 59.92 a second) and
// shows the cursor for 8 fields of every 16 and blinking characters for 16
// of every 32, both from the moment it was switched on.

#include <cstdint>

#include "platform/video.h"
#include "render/picture.h"

namespace movilex {

// The phase `milliseconds` after the adapter was switched on.
BlinkPhase blink_phase_at(int64_t milliseconds);

// Milliseconds from `milliseconds` until the next change of the blinks that
// matter (characters, cursor, or both); -1 when neither does.
int64_t next_blink_change(int64_t milliseconds, bool characters, bool cursor);

// The blinks of one screen: which of them it shows (blinking characters, a
// text cursor), worked out again when display memory changes. What does not
// blink on it stays on, so that it never calls for a new frame.
class ScreenBlinks {
 public:
  void look_at(const VideoState& v);
  BlinkPhase phase_at(int64_t milliseconds) const;
  // Milliseconds until the next change it shows; -1 for none.
  int64_t next_change(int64_t milliseconds) const;

 private:
  uint64_t generation_ = UINT64_MAX;
  bool characters_ = false, cursor_ = false;
};

}  // namespace movilex
