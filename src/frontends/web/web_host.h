#pragma once
// The browser front-end: the PC's screen on the page's canvas, its keys from
// the page's key events, its speaker through Web Audio, F12 pictures as
// downloads. The page (web_page.js) mounts the drive's folder, kept in the
// browser's storage, before the program starts; web_library.js is what this
// host calls in the page.
//
// The program runs on the page's one thread. When it waits for a key and
// the page has none queued, it suspends (Asyncify) until a key event comes
// or the screen's blink next changes; keys already queued are taken at
// once. A tone's ticks and a file's storing suspend it the same way, so
// that the page stays live.

#include <memory>
#include <optional>
#include <string>

#include "frontends/session/adapter_blink.h"
#include "frontends/session/tone_policy.h"
#include "frontends/session/typed_queue.h"
#include "frontends/web/page_keys.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "render/picture.h"

namespace movilex {

class WebHost : public Host {
 public:
  WebHost();
  ~WebHost() override;

  // The page's clock: the real one, waiting by suspending rather than by
  // the C library's sleep, which would spin and stall the page; or, where
  // the page's address sets the date and time (#clock=YYYY-MM-DD HH:MM:SS,
  // given as `start`), a virtual clock started there, as a play run's --clock, so that every
  // picture comes out the same. Its ticks still take their real time here,
  // so that tones sound as long as ever.
  static Clock clock(const std::optional<DateTime>& start);
  // What the page's address says after #clock=, or an empty string.
  static std::string clock_setting();

  void wait_for_key(Machine& m) override;
  void idle(Machine& m) override;
  void speaker(Machine& m, int frequency) override;
  void bell(Machine& m) override;
  void finish(Machine& m, int status) override;

 private:
  // The page's queued key events into the typed queue, in order.
  void take_page_events();
  void present(Machine& m);
  void take_picture(Machine& m);

  PageKeys keys_;
  TypedQueue typed_;
  SessionHooks hooks_;  // no recording in a page
  ScreenBlinks blinks_;
  std::unique_ptr<ToneDevice> tone_device_;
  TonePolicy tones_;
  double switched_on_ms_ = 0;
  // What the canvas shows, so that an unchanged screen is not drawn again.
  uint64_t shown_generation_ = UINT64_MAX;
  BlinkPhase shown_phase_;
  std::optional<Picture> phases_[4];  // by characters on, cursor on
  Picture shown_;
  bool finished_ = false;
};

}  // namespace movilex
