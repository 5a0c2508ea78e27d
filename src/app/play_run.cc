#include "app/play_run.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frontends/play/escaped_text.h"
#include "frontends/play/play_host.h"
#include "runtime/startup.h"
#include "shell/main_loop.h"

namespace movilex {

void print(std::FILE* to, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), to);
}

void complain(std::string_view message) {
  std::string line = "movilex: ";
  line += message;
  line += '\n';
  print(stderr, line);
}

namespace {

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

}  // namespace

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

namespace {

// Print commands still running at the end are waited for this long.
constexpr std::chrono::milliseconds PRINT_PATIENCE{3000};

}  // namespace

void report_file_problems(Machine& m) {
  finish_print_jobs(m.files.printers, PRINT_PATIENCE);
  for (const std::string& problem : m.files.printers.problems)
    complain(escaped_text(problem, 4096));
  for (const std::string& warning : m.files.warnings) complain(escaped_text(warning, 4096));
  m.files.printers.problems.clear();
  m.files.warnings.clear();
}

namespace {

// The machine whose problems are still to be told should the program end
// through exit (Ctrl+C, an arithmetic error), which leaves it in place.
Machine* untold = nullptr;

void report_at_exit() {
  if (untold != nullptr) report_file_problems(*untold);
}

}  // namespace

ToldAtExit::ToldAtExit(Machine& m) {
  static const bool registered = std::atexit(report_at_exit) == 0;
  (void)registered;
  untold = &m;
}

ToldAtExit::~ToldAtExit() {
  untold = nullptr;
}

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

}  // namespace movilex
