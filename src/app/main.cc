// movilex: builds the machine and one front-end, runs the program and gives
// back its exit status.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/terminal_loader.h"
#include "frontends/play/escaped_text.h"
#include "frontends/play/key_recorder.h"
#include "frontends/play/play_host.h"
#include "frontends/window/window_host.h"
#include "platform/machine.h"
#include "runtime/startup.h"
#include "shell/main_loop.h"

namespace {

using namespace movilex;

// Messages go out through stdio: the C++ streams would set up their locale
// at every start, which costs a scripted run more than its screens.
void print(std::FILE* to, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), to);
}

// "movilex: " and the message, a line on standard error.
void complain(std::string_view message) {
  std::string line = "movilex: ";
  line += message;
  line += '\n';
  print(stderr, line);
}

// A command's words, split at blanks as a shell without quoting would.
std::vector<std::string> words_of(std::string_view command) {
  std::vector<std::string> words;
  constexpr std::string_view BLANKS = " \t\n\v\f\r";
  for (std::size_t at = command.find_first_not_of(BLANKS); at != std::string_view::npos;) {
    const std::size_t end = std::min(command.find_first_of(BLANKS, at), command.size());
    words.emplace_back(command.substr(at, end - at));
    at = command.find_first_not_of(BLANKS, end);
  }
  return words;
}

// Drives and printers as the options say; the rest keep their defaults.
void map_devices(Machine& m, const CommandLine& cl) {
  for (const auto& [drive, folder] : cl.drives) m.files.drives[drive] = folder;
  for (const auto& [device, route] : cl.printers) {
    PrinterOutput& output = m.files.printers.outputs[device];
    if (route.kind == PrinterRoute::Kind::COMMAND) {
      // A command and its arguments, split at blanks; no shell sees them.
      for (std::string& word : words_of(route.target)) output.command.push_back(std::move(word));
    } else {
      output.capture = route.target;
    }
  }
}

// Print commands still running at the end are waited for this long.
constexpr std::chrono::milliseconds PRINT_PATIENCE{3000};

// What went wrong after the program had gone on: print jobs that failed or
// still run, and saves that the disk did not confirm or that could not be
// put back.
void report_file_problems(Machine& m) {
  finish_print_jobs(m.files.printers, PRINT_PATIENCE);
  for (const std::string& problem : m.files.printers.problems)
    complain(escaped_text(problem, 4096));
  for (const std::string& warning : m.files.warnings) complain(escaped_text(warning, 4096));
  m.files.printers.problems.clear();
  m.files.warnings.clear();
}

// The machine whose problems are still to be told should the program end
// through exit (Ctrl+C, an arithmetic error), which leaves it in place.
Machine* untold = nullptr;

void report_at_exit() {
  if (untold != nullptr) report_file_problems(*untold);
}

// For the length of a run, its machine's file problems are told also when
// the run ends through exit; a run that returns tells them itself.
class ToldAtExit {
 public:
  explicit ToldAtExit(Machine& m) {
    static const bool registered = std::atexit(report_at_exit) == 0;
    (void)registered;
    untold = &m;
  }
  ~ToldAtExit() { untold = nullptr; }
  ToldAtExit(const ToldAtExit&) = delete;
  ToldAtExit& operator=(const ToldAtExit&) = delete;
};

int run_play(const CommandLine& cl) {
  std::string text, error;
  if (!read_key_script_file(*cl.play_script, &text, &error)) {
    complain(error);
    return 2;
  }
  ScriptParse parsed = parse_key_script(text);
  std::string().swap(text);  // a long script's text is not needed for the run
  if (!parsed.error.empty()) {
    complain(escaped_text(*cl.play_script, 4096) + ":" + std::to_string(parsed.error_line) + ": " +
             parsed.error);
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(cl.out_folder, ec);
  if (!std::filesystem::is_directory(cl.out_folder)) {
    complain("cannot make the folder " + escaped_text(cl.out_folder, 4096) + " for the shots");
    return 2;
  }
  PlayHost host(std::move(parsed.steps), cl.out_folder);
  if (cl.trace_file && !host.open_trace(*cl.trace_file, &error)) {
    complain(error);
    return 2;
  }
  Clock clock =
      cl.clock ? Clock::virtual_from(*cl.clock) : Clock::virtual_from(Clock::real().now());
  Machine m(host, clock);
  map_devices(m, cl);
  MachineScope scope(m);
  ToldAtExit told(m);
  int status = 0;
  try {
    status = start_program(program_main);
    host.finish(m, status);
  } catch (const PlayHost::RunEnded& end) {
    status = end.status;
    if (end.script_used_up) {
      complain("the script is used up and the program waits for a key");
    }
  }
  host.close_trace();
  for (const std::string& problem : host.problems()) complain(problem);
  report_file_problems(m);
  // A run whose shots or trace are missing has not done its work.
  if (host.output_failed() && status == 0) status = 1;
  return status;
}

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
