#pragma once
// When and how a front-end at the keys sounds the speaker and the bell.
//
// The sound device is opened at the first sound, not at the start: opening
// it can take a tenth of a second or more, and most sessions never sound.
// The first tone starts that much later; its length, timed on the clock, is
// the same. A device that fails to open is not tried again until forget();
// the front-end's own bell (the terminal's) stands in for it meanwhile, if
// it has one. Muted, nothing sounds, and the program waits its tones all the
// same.

#include <functional>
#include <utility>

#include "frontends/session/tone_device.h"

namespace movilex {

// The bell of teletype output (character 7).
inline constexpr int BELL_HZ = 800;
inline constexpr int BELL_MS = 250;

class TonePolicy {
 public:
  // `fallback` rings when a sound is asked for and there is no device.
  explicit TonePolicy(ToneDevice& device, std::function<void()> fallback = {})
      : device_(device), fallback_(std::move(fallback)) {}

  void set_mute(bool mute) { mute_ = mute; }

  // The speaker starts (frequency in Hz) or stops (0). True when the device
  // took it.
  bool speaker(int frequency);
  bool bell();

  // The device was closed: the next sound opens it again, and one that
  // failed is tried again.
  void forget() { failed_ = false; }

 private:
  bool ready();

  ToneDevice& device_;
  bool mute_ = false;
  std::function<void()> fallback_;
  bool failed_ = false;
};

}  // namespace movilex
