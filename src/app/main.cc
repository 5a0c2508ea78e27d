// movilex: builds the machine and one front-end, runs the program and gives
// back its exit status.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/play_run.h"
#include "app/terminal_loader.h"
#include "frontends/play/key_recorder.h"
#include "frontends/window/window_host.h"
#include "platform/machine.h"
#include "runtime/startup.h"
#include "shell/main_loop.h"

namespace {

using namespace movilex;

// --record: the front-end tells the recorder of each key, each F12 picture
// and the session's end, also when the program ends through std::exit
// (Ctrl+C, a signal, an arithmetic error, the window closed).
SessionHooks recording_into(KeyRecorder& recorder) {
  SessionHooks hooks;
  hooks.key_typed = [&recorder](KeyStroke key) { recorder.key(key); };
  hooks.screenshot_taken = [&recorder](const std::string& name) { recorder.shot(name); };
  hooks.session_ended = [&recorder] {
    recorder.close();
    if (!recorder.failure().empty()) complain(recorder.failure());
  };
  return hooks;
}

// A session at the keys, once its front-end is open: the recording begun
// (only now, so that a refused start leaves no file), the program run.
int run_session(const CommandLine& cl, Host& host, const std::function<void()>& close_host,
                KeyRecorder& recorder, const Clock& clock) {
  std::string error;
  if (cl.record_file && !recorder.open(*cl.record_file, clock.now(), &error)) {
    close_host();
    complain(error);
    return 2;
  }
  Machine m(host, clock);
  map_devices(m, cl);
  MachineScope scope(m);
  ToldAtExit told(m);
  int status = start_program(program_main);
  host.finish(m, status);
  report_file_problems(m);
  // A session whose recording is missing keys has not done all it was asked.
  if (!recorder.failure().empty() && status == 0) status = 1;
  return status;
}

int run_terminal(const CommandLine& cl) {
  KeyRecorder recorder;
  TerminalOptions options;
  options.mute = cl.mute;  // --mute, or MOVILEX_SOUND=off
  if (cl.record_file) options.session = recording_into(recorder);
  std::string error;
  std::unique_ptr<Host> host = open_terminal_front_end(options, &error);
  if (!host) {
    complain(error);
    return 1;
  }
  // Deleting the host gives the terminal back.
  return run_session(
      cl, *host, [&host] { host.reset(); }, recorder, Clock::real());
}

int run_window(const CommandLine& cl) {
  KeyRecorder recorder;
  WindowOptions options;
  options.mute = cl.mute;  // --mute, or MOVILEX_SOUND=off
  if (cl.record_file) options.session = recording_into(recorder);
  WindowHost host;
  std::string error;
  if (!host.open(options, &error)) {
    complain(error);
    return 1;
  }
  return run_session(
      cl, host, [&host] { host.close(); }, recorder,
      cl.clock ? Clock::real_from(*cl.clock) : Clock::real());
}

bool has_display() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

int run(int argc, char** argv) {
  CommandLine cl = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  if (sound_switched_off(std::getenv("MOVILEX_SOUND"))) cl.mute = true;
  if (!cl.error.empty()) {
    complain(cl.error);
    print(stderr, usage_hint() + "\n");
    return 2;
  }
  if (cl.help) {
    print(stdout, usage_text());
    return 0;
  }
  if (cl.version) {
    print(stdout, "movilex " MOVILEX_VERSION " (Data Fit & Plot Program  <NEB Ver #2.0>)\n");
    return 0;
  }
  switch (choose_front_end(cl, isatty(STDIN_FILENO) != 0, has_display())) {
    case FrontEnd::PLAY: return run_play(cl);
    case FrontEnd::WINDOW: return run_window(cl);
    case FrontEnd::TERMINAL: break;
  }
  return run_terminal(cl);
}
}  // namespace

int main(int argc, char** argv) {
  // A file-size limit makes a write fail with EFBIG, which is undone as a
  // full disk is, instead of ending the run; a reader gone from a pipe makes
  // the write fail with EPIPE, which is reported.
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    print(stderr, "movilex: not enough memory\n");  // nothing that takes memory
    return 2;
  }
}
