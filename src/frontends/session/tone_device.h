#pragma once
// Whatever sounds the PC's speaker for a front-end: the computer's sound
// device through SDL, or a browser's audio. The program times every tone on
// its clock; a device only starts and stops the wave.

namespace movilex {

class ToneDevice {
 public:
  virtual ~ToneDevice() = default;

  // Opens the device. False when there is none.
  virtual bool open() = 0;
  virtual bool is_open() const = 0;

  virtual void start(int frequency) = 0;
  virtual void stop() = 0;
  // A sound that ends by itself, as the bell of teletype output.
  virtual void beep(int frequency, int milliseconds) = 0;
};

}  // namespace movilex
