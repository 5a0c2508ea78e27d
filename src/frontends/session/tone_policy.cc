/*
 * Passes sounds on to the device, opening it on demand, and tells the caller whether the device
 * took them.
 */
#include "frontends/session/tone_policy.h"

namespace movilex {

bool TonePolicy::ready() {
  if (failed_) return false;
  if (device_.is_open() || device_.open()) return true;
  failed_ = true;
  return false;
}

bool TonePolicy::speaker(int frequency) {
  if (mute_) return false;
  // Stopping never opens a closed device, nor does it ring the fallback.
  if (frequency == 0) {
    if (!device_.is_open()) return false;
    device_.stop();
    return true;
  }
  if (ready()) {
    device_.start(frequency);
    return true;
  }
  if (fallback_) fallback_();
  return false;
}

bool TonePolicy::bell() {
  if (mute_) return false;
  if (ready()) {
    device_.beep(BELL_HZ, BELL_MS);
    return true;
  }
  if (fallback_) fallback_();
  return false;
}

}  // namespace movilex
