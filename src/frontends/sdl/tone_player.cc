/*
 * Plays square-wave tones through an SDL audio device, whose callback pulls samples on a thread of
 * SDL's own. That thread and the caller share the wave, so the tone calls change or read it only
 * under the device lock. The device is unpaused when a tone begins and paused again by stop or
 * settle, so no callbacks run during long silences. Until open succeeds, the tone calls do
 * nothing.
 */
#include "frontends/sdl/tone_player.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "frontends/sdl/sdl_library.h"

namespace movilex {

namespace {

// A square wave is loud at full scale; a fifth of it is near the speaker's
// place among other sounds.
constexpr int16_t AMPLITUDE = 6000;
constexpr int WANTED_RATE = 48000;
constexpr int BUFFER_SAMPLES = 512;  // about 10 ms: the tone starts when asked

// Keeps standard error away from the screen while a library may write to it
// (ALSA complains on a machine without a sound card).
class QuietStandardError {
 public:
  QuietStandardError() {
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Redirected only when the original was saved, since the destructor could not put it back
    // otherwise.
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

TonePlayer::TonePlayer() = default;

TonePlayer::~TonePlayer() {
  close();
}

void SquareWave::set(int frequency, int64_t samples) {
  frequency_ = frequency > 0 ? frequency : 0;
  samples_left_ = frequency_ > 0 ? samples : 0;
}

// At 48000 samples a second, 800 Hz adds 800 to the phase per sample: 30 samples high, 30 low,
// then it wraps to 0.
void SquareWave::fill(int16_t* out, int count) {
  for (int i = 0; i < count; ++i) {
    if (frequency_ == 0) {
      out[i] = 0;
      continue;
    }
    // The phase counts in 1/(sample rate) of a period, so it never drifts.
    out[i] = 2 * phase_ < sample_rate_ ? AMPLITUDE : int16_t(-AMPLITUDE);
    phase_ += frequency_;
    if (phase_ >= sample_rate_) phase_ -= sample_rate_;
    // A count of 0 is never decremented, so such a tone has no end; a counted one silences itself
    // here, possibly in mid-buffer.
    if (samples_left_ > 0 && --samples_left_ == 0) frequency_ = 0;
  }
}

void TonePlayer::callback(void* self, uint8_t* stream, int length) {
  auto* player = static_cast<TonePlayer*>(self);
  player->wave_.fill(reinterpret_cast<int16_t*>(stream), length / int(sizeof(int16_t)));
}

bool TonePlayer::open() {
  if (device_) return true;
  std::string error;
  if (!sdl_ && !(sdl_ = SdlLibrary::load(&error))) {
    failure_ = "no sound library";
    return false;
  }
  QuietStandardError quiet;
  if (!sdl_->init(SDL_INIT_AUDIO)) {
    failure_ = "no sound system";
    return false;
  }
  sdl_started_ = true;
  SDL_AudioSpec want{};
  want.freq = WANTED_RATE;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = BUFFER_SAMPLES;
  want.callback = &TonePlayer::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID device =
      sdl_->OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    failure_ = "no sound device";
    sdl_->quit(SDL_INIT_AUDIO);
    sdl_started_ = false;
    return false;
  }
  // SDL may have granted another rate than the one wanted, and pitch and beep lengths depend on
  // the real one. The device opens paused, so no callback reads the wave while it is replaced.
  sample_rate_ = have.freq;
  wave_ = SquareWave(sample_rate_);
  device_ = device;
  paused_ = true;
  return true;
}

// The order matters: the device goes before its subsystem, and the function table last, as both
// calls go through it.
void TonePlayer::close() {
  if (device_) {
    sdl_->CloseAudioDevice(device_);
    device_ = 0;
  }
  if (sdl_started_) {
    sdl_->quit(SDL_INIT_AUDIO);
    sdl_started_ = false;
  }
  sdl_.reset();
}

void TonePlayer::start(int frequency) {
  if (!device_) return;
  sdl_->LockAudioDevice(device_);
  wave_.set(frequency);
  sdl_->UnlockAudioDevice(device_);
  if (paused_ && frequency > 0) {
    sdl_->PauseAudioDevice(device_, 0);
    paused_ = false;
  }
}

void TonePlayer::stop() {
  if (!device_) return;
  sdl_->LockAudioDevice(device_);
  wave_.set(0);
  sdl_->UnlockAudioDevice(device_);
  if (!paused_) {
    sdl_->PauseAudioDevice(device_, 1);
    paused_ = true;
  }
}

void TonePlayer::beep(int frequency, int milliseconds) {
  if (!device_) return;
  sdl_->LockAudioDevice(device_);
  // Widened before multiplying, as 48000 times 50000 ms would overflow 32 bits; 250 ms gives 12000
  // samples.
  wave_.set(frequency, int64_t(sample_rate_) * milliseconds / 1000);
  sdl_->UnlockAudioDevice(device_);
  if (paused_) {
    sdl_->PauseAudioDevice(device_, 0);
    paused_ = false;
  }
}

// A beep runs out inside the callback, which leaves the device playing silence until a call here
// pauses it.
bool TonePlayer::settle() {
  if (!device_ || paused_) return true;
  sdl_->LockAudioDevice(device_);
  const bool sounding = wave_.sounding();
  sdl_->UnlockAudioDevice(device_);
  if (!sounding) {
    sdl_->PauseAudioDevice(device_, 1);
    paused_ = true;
  }
  return !sounding;
}

}  // namespace movilex
