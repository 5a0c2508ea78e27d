#pragma once
// The PC speaker on the computer's sound device: a square wave at the
// frequency the timer was set to, made in SDL2's audio callback. Only SDL's
// audio subsystem is used here; the window front-end starts its video beside
// it. The program itself times the tone on the clock; this only starts and
// stops it.

#include <cstdint>
#include <memory>

#include "frontends/session/tone_device.h"

namespace movilex {

struct SdlLibrary;

// The speaker's square wave, sample by sample. The phase carries over from
// one buffer to the next so the wave has no seams.
class SquareWave {
 public:
  explicit SquareWave(int sample_rate = 48000) : sample_rate_(sample_rate) {}

  // A frequency of 0 is silence. `samples` > 0 stops the sound by itself
  // after that many samples; 0 lets it go on until the next call.
  void set(int frequency, int64_t samples = 0);
  bool sounding() const { return frequency_ > 0; }

  void fill(int16_t* out, int count);

 private:
  int sample_rate_;
  int frequency_ = 0;
  int64_t samples_left_ = 0;  // 0: no end set
  int64_t phase_ = 0;         // 0 to sample_rate_: one period of the wave
};

class TonePlayer : public ToneDevice {
 public:
  TonePlayer();
  ~TonePlayer() override;
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;

  // Opens the default sound device. False when there is none; the
  // reason is kept for whoever wants to tell it.
  bool open() override;
  void close();
  bool is_open() const override { return device_ != 0; }
  const char* failure() const { return failure_; }

  void start(int frequency) override;
  void stop() override;
  void beep(int frequency, int milliseconds) override;
  // Stops the device's callbacks when nothing sounds any more; true then,
  // and when there is no device.
  bool settle();

 private:
  static void callback(void* self, uint8_t* stream, int length);

  std::unique_ptr<SdlLibrary> sdl_;
  uint32_t device_ = 0;  // SDL_AudioDeviceID
  SquareWave wave_;
  int sample_rate_ = 0;
  bool paused_ = true;
  bool sdl_started_ = false;
  const char* failure_ = "";
};

}  // namespace movilex
