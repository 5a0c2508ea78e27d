#include "frontends/session/adapter_blink.h"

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

void ScreenBlinks::look_at(const VideoState& v) {
  if (v.generation == generation_) return;
  generation_ = v.generation;
  characters_ = cursor_ = false;
  if (!is_text_mode(v.mode)) return;
  const int columns = columns_of_mode(v.mode);
  cursor_ = !cursor_hidden(v) && v.cursor_row[0] < TEXT_ROWS && v.cursor_col[0] < columns;
  for (int i = 0; i < TEXT_ROWS * columns; ++i) {
    if (v.memory[i * 2 + 1] & 0x80) {
      characters_ = true;
      break;
    }
  }
}

BlinkPhase ScreenBlinks::phase_at(int64_t milliseconds) const {
  BlinkPhase p = blink_phase_at(milliseconds);
  if (!characters_) p.characters_on = true;
  if (!cursor_) p.cursor_on = true;
  return p;
}

int64_t ScreenBlinks::next_change(int64_t milliseconds) const {
  return next_blink_change(milliseconds, characters_, cursor_);
}

}  // namespace movilex
