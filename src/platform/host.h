#pragma once
// What the machine asks of whoever presents it: a terminal, a key script or a
// test. The program runs in one thread in blocking style; the host gets
// control only through these calls.

#include <cstdint>
#include <string>

namespace movilex {

class Machine;

class Host {
 public:
  virtual ~Host() = default;

  // The program waits for a key and the keyboard buffer is empty: show the
  // screen and push at least one keystroke into m.keyboard before returning.
  // A host that has no more keys ends the run from here.
  virtual void wait_for_key(Machine& m) = 0;

  // The program busy-waits on the clock (a tone): keep sound and screen alive.
  virtual void idle(Machine& /*m*/) {}

  // The speaker starts (frequency in Hz) or stops (0).
  virtual void speaker(Machine& /*m*/, int /*frequency*/) {}

  // A sound has ended; it lasted `ticks` clock ticks.
  virtual void tone_finished(Machine& /*m*/, int /*frequency*/, uint32_t /*ticks*/) {}

  // Teletype output rang the bell (character 7).
  virtual void bell(Machine& /*m*/) {}

  // The video mode was set.
  virtual void mode_set(Machine& /*m*/, int /*mode*/) {}

  // A child program is started through DOS.
  virtual void program_run(Machine& /*m*/, const std::string& /*program*/,
                           const std::string& /*tail*/) {}

  // The program ends with `status`, by returning from its top routine or
  // through machine_terminate. Restore whatever the host took over.
  virtual void finish(Machine& /*m*/, int /*status*/) {}

  // Leave the process with `status` after finish(): the way out for the
  // program's fatal errors and for Ctrl+C. A test host may unwind instead.
  [[noreturn]] virtual void terminate(Machine& m, int status);
};

}  // namespace movilex
