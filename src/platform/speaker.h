#pragma once
// The PC speaker: timer channel 2 (ports 42h and 43h) makes a square wave of
// TIMER_INPUT_HZ / divisor Hz; bits 0 and 1 of port 61h open the timer's gate and
// connect the speaker. The machine tells the front-end when the sound starts
// and stops.

#include <cstdint>

namespace movilex {

struct SpeakerState {
  uint8_t port61 = 0;
  uint8_t control = 0;        // last control word written to port 43h
  uint16_t divisor = 0;       // channel 2 count
  bool low_byte_next = true;  // channel 2 takes the count low byte, then high byte
  bool sounding = false;
  uint32_t started_at = 0;  // tick counter when the sound started
  int frequency = 0;        // of the sound in progress, rounded to whole Hz
};

}  // namespace movilex
