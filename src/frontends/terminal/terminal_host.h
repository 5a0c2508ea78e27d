#pragma once
// The machine in a real terminal, for a person at the keys: the screen
// through ncursesw (text modes as characters in the CGA colours; graphics
// modes as sixel or kitty images, or as symbols with the text kept as text),
// the keyboard from the terminal's input, the speaker through SDL2's audio.
//
// Use:
//   TerminalHost host;
//   std::string error;
//   if (!host.open({}, &error)) { report error; return 1; }
//   Machine m(host, Clock::real());
//   ... run the program ...
//   host.finish(m, status);   // or close(); both restore the terminal
//
// The terminal is restored on every way out: finish(), close(), the
// destructor, std::exit (through atexit), SIGINT, SIGTERM and SIGHUP (which
// end the program with 128 + the signal's number, 130 for SIGINT) and a
// crash. SIGTSTP suspends (the terminal given back to the shell until
// SIGCONT), SIGWINCH redraws. Only one TerminalHost can be open at a time.
//
// MOVILEX_GRAPHICS=sixel|kitty|symbols forces how the graphics screen is
// shown (see graphics_probe.h); it changes nothing else.
//
// The terminal's conventions: a terminal that cannot move the cursor (TERM
// unset or dumb) is refused; NO_COLOR shows what a monochrome display
// showed; a locale that is not UTF-8 gets nothing but ASCII, boxes through
// the line-drawing set; a terminal larger than 80x25 shows the screen in
// its middle. F12 saves the screen as a PNG (see render/screenshot_file.h),
// leaving the program's screen as it is: the name goes to the terminal's
// title and is printed again once the terminal is given back. F11 and F12
// are not keys of the PC program and never reach it.

#include <filesystem>
#include <memory>
#include <string>

#include "frontends/session/session_hooks.h"
#include "platform/host.h"
#include "platform/keyboard.h"

namespace movilex {

struct TerminalOptions {
  bool mute = false;  // no tone and no bell; the program waits its tones all the same
  std::filesystem::path screenshot_folder = ".";
  SessionHooks session;
};

class TerminalHost : public Host {
 public:
  TerminalHost();
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Takes over the terminal on standard input and output. False, with the
  // reason in *error, when they are not a terminal or the terminal cannot be
  // driven; the terminal is then left as it was.
  bool open(const TerminalOptions& options, std::string* error);
  // Gives the terminal back as it was. Safe to call more than once.
  void close();

  void wait_for_key(Machine& m) override;
  void idle(Machine& m) override;
  void speaker(Machine& m, int frequency) override;
  void bell(Machine& m) override;
  void finish(Machine& m, int status) override;
  [[noreturn]] void terminate(Machine& m, int status) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace movilex
