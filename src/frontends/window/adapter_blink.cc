#include "frontends/window/adapter_blink.h"

namespace movilex {
namespace {

// Fields per millisecond as a fraction: 14318180 Hz / (912 * 262 * 1000).
constexpr int64_t FIELD_NUMERATOR = 14318180;
constexpr int64_t FIELD_DENOMINATOR = 912LL * 262 * 1000;
constexpr int64_t CURSOR_FIELDS = 8;      // on, then off, for this many fields each
constexpr int64_t CHARACTER_FIELDS = 16;  // the same for blinking characters

int64_t field_at(int64_t milliseconds) {
  return milliseconds * FIELD_NUMERATOR / FIELD_DENOMINATOR;
}

// The first millisecond at which `field` has begun.
int64_t start_of_field(int64_t field) {
  return (field * FIELD_DENOMINATOR + FIELD_NUMERATOR - 1) / FIELD_NUMERATOR;
}

}  // namespace

BlinkPhase blink_phase_at(int64_t milliseconds) {
  const int64_t field = field_at(milliseconds < 0 ? 0 : milliseconds);
  return {(field / CHARACTER_FIELDS) % 2 == 0, (field / CURSOR_FIELDS) % 2 == 0};
}

int64_t next_blink_change(int64_t milliseconds, bool characters, bool cursor) {
  if (!characters && !cursor) return -1;
  if (milliseconds < 0) milliseconds = 0;
  // The cursor's period divides the characters', so its changes include theirs.
  const int64_t step = cursor ? CURSOR_FIELDS : CHARACTER_FIELDS;
  const int64_t next_field = (field_at(milliseconds) / step + 1) * step;
  return start_of_field(next_field) - milliseconds;
}

}  // namespace movilex
