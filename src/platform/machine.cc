#include "platform/machine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace movilex {

namespace machine_detail {

Machine* current = nullptr;

void no_machine() {
  std::fputs("movilex: machine() called with no machine in scope\n", stderr);
  std::abort();
}

}  // namespace machine_detail

Machine::Machine(Host& h, Clock c) : host(h), clock(c) {
  // The PC comes up in 80-column colour text with a blank screen.
  for (int i = 0; i < VIDEO_MEMORY_SIZE; i += 2) {
    video.memory[i] = ' ';
    video.memory[i + 1] = 0x07;
  }
}

size_t Machine::next_program_data_index() {
  static size_t count = 0;
  return count++;
}

void Machine::keep(size_t index, std::unique_ptr<Slot> slot) {
  if (index >= by_index_.size()) by_index_.resize(index + 1, nullptr);
  by_index_[index] = slot.get();
  statics_.push_back(std::move(slot));
}

MachineScope::MachineScope(Machine& m) : previous_(machine_detail::current) {
  machine_detail::current = &m;
}
MachineScope::~MachineScope() {
  machine_detail::current = previous_;
}

KeyStroke keyboard_wait_key(Machine& m) {
  // Print commands that have ended while the user worked are collected here.
  if (!m.files.printers.running.empty()) reap_print_jobs(m.files.printers, false);
  while (m.keyboard.empty()) m.host.wait_for_key(m);
  return m.keyboard.pop();
}

void keyboard_type(Machine& m, KeyStroke key) {
  if (key.character == 3) machine_terminate(m, 130);
  m.keyboard.push(key);
}

uint32_t clock_ticks(Machine& m) {
  return m.clock.ticks();
}

void clock_wait_step(Machine& m) {
  m.host.idle(m);
  m.clock.pass_time();
}

void port_out(Machine& m, uint16_t port, uint8_t value) {
  SpeakerState& s = m.speaker;
  switch (port) {
    case 0x43:
      s.control = value;
      s.low_byte_next = true;
      break;
    case 0x42:
      if (s.low_byte_next) {
        s.divisor = uint16_t((s.divisor & 0xFF00) | value);
      } else {
        s.divisor = uint16_t((s.divisor & 0x00FF) | (value << 8));
      }
      s.low_byte_next = !s.low_byte_next;
      break;
    case 0x61: s.port61 = value; break;
    default: return;
  }
  // The speaker sounds while both the timer gate and the speaker data bit
  // are on.
  const bool on = (s.port61 & 3) == 3;
  if (on && !s.sounding) {
    s.sounding = true;
    s.started_at = clock_ticks(m);
    const double divisor = s.divisor == 0 ? 65536.0 : s.divisor;
    s.frequency = int(std::lround(TIMER_INPUT_HZ / divisor));
    m.host.speaker(m, s.frequency);
  } else if (!on && s.sounding) {
    s.sounding = false;
    // The counter starts again from 0 at midnight.
    const uint32_t now = clock_ticks(m);
    const uint32_t ticks =
        now >= s.started_at ? now - s.started_at : now + TICKS_PER_DAY - s.started_at;
    m.host.speaker(m, 0);
    m.host.tone_finished(m, s.frequency, ticks);
  }
}

uint8_t port_in(Machine& m, uint16_t port) {
  if (port == 0x61) return m.speaker.port61;
  return 0xFF;
}

void machine_terminate(Machine& m, int status) {
  m.host.finish(m, status);
  m.host.terminate(m, status);
  std::exit(status);  // a host's terminate never returns; this keeps the promise if one did
}

void Host::terminate(Machine&, int status) {
  std::exit(status);
}

}  // namespace movilex
