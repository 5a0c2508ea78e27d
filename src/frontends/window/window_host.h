#pragma once
// The machine in a desktop window, for a person at the keys: the adapter's
// picture (the one a play script's shot writes) at the monitor's 4:3 shape,
// the keyboard as the PC's, the speaker through SDL's audio.
//
// Use:
//   WindowHost host;
//   std::string error;
//   if (!host.open({}, &error)) { report error; return 1; }
//   Machine m(host, Clock::real());
//   ... run the program ...
//   host.finish(m, status);   // or close()
//
// Nothing is drawn while nothing changes: the key wait sleeps in SDL's event
// wait, waking only for events and for the blinks that the screen shows.
// The window's own keys: F11 and Alt+Enter toggle full screen, F12 saves
// the screen as a PNG (its name shown in the title for a few seconds),
// Ctrl+Shift+V and the middle button type the clipboard's text. Closing the
// window ends the program at once with status 130, as Ctrl+C does.
//
// SDL is loaded when the window opens (see frontends/sdl/sdl_library.h).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "frontends/session/session_hooks.h"
#include "platform/host.h"
#include "platform/keyboard.h"

namespace movilex {

struct WindowOptions {
  bool mute = false;  // no tone and no bell
  // The window's size at the start; 0 for the largest multiple of 640x480
  // that the screen has room for.
  int width = 0;
  int height = 0;
  std::filesystem::path screenshot_folder = ".";
  SessionHooks session;
};

class WindowHost : public Host {
 public:
  WindowHost();
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Opens the window. False, with the reason in *error, when SDL or a
  // display is missing.
  bool open(const WindowOptions& options, std::string* error);
  // Closes the window and the sound. Safe to call more than once.
  void close();

  // Draws the screen into the window if anything shown changed since it was
  // drawn last: display memory, the window's size, a blink.
  void present(const Machine& m);
  // SDL's number for the window, and how often a frame was drawn.
  uint32_t window_id() const;
  uint64_t frames_drawn() const;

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
