// movilex: builds the machine and one front-end, runs the program and gives
// back its exit status.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/command_line.h"
#include "frontends/play/play_host.h"
#include "frontends/terminal/terminal_host.h"
#include "platform/machine.h"
#include "runtime/startup.h"
#include "shell/main_loop.h"

namespace {

using namespace movilex;

void map_drives(Machine& m, const CommandLine& cl) {
  for (const auto& [drive, folder] : cl.drives) m.files.drives[drive] = folder;
}

int run_play(const CommandLine& cl) {
  // A folder opens like a file here but reads as nothing, which would pass
  // for an empty script.
  std::ifstream in(*cl.play_script, std::ios::binary);
  if (!in || std::filesystem::is_directory(*cl.play_script)) {
    std::cerr << "movilex: cannot read the script " << *cl.play_script << "\n";
    return 2;
  }
  std::ostringstream text;
  text << in.rdbuf();
  ScriptParse parsed = parse_key_script(text.str());
  if (!parsed.error.empty()) {
    std::cerr << "movilex: " << *cl.play_script << ":" << parsed.error_line << ": " << parsed.error
              << "\n";
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(cl.out_folder, ec);
  if (!std::filesystem::is_directory(cl.out_folder)) {
    std::cerr << "movilex: cannot make the folder " << cl.out_folder << " for the shots\n";
    return 2;
  }
  PlayHost host(std::move(parsed.steps), cl.out_folder);
  std::string error;
  if (cl.trace_file && !host.open_trace(*cl.trace_file, &error)) {
    std::cerr << "movilex: " << error << "\n";
    return 2;
  }
  Clock clock =
      cl.clock ? Clock::virtual_from(*cl.clock) : Clock::virtual_from(Clock::real().now());
  Machine m(host, clock);
  map_drives(m, cl);
  MachineScope scope(m);
  int status = 0;
  try {
    status = start_program(program_main);
    host.finish(m, status);
  } catch (const PlayHost::RunEnded& end) {
    status = end.status;
    if (end.script_used_up) {
      std::cerr << "movilex: the script is used up and the program waits for a key\n";
    }
  }
  for (const std::string& problem : host.problems()) std::cerr << "movilex: " << problem << "\n";
  return status;
}

int run_terminal(const CommandLine& cl) {
  TerminalHost host;
  std::string error;
  if (!host.open(&error)) {
    std::cerr << "movilex: " << error << "\n";
    return 1;
  }
  Machine m(host, Clock::real());
  map_drives(m, cl);
  MachineScope scope(m);
  const int status = start_program(program_main);
  host.finish(m, status);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine cl = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  if (!cl.error.empty()) {
    std::cerr << "movilex: " << cl.error << "\n" << usage_hint() << "\n";
    return 2;
  }
  if (cl.help) {
    std::cout << usage_text();
    return 0;
  }
  if (cl.version) {
    std::cout << "movilex " MOVILEX_VERSION " (Data Fit & Plot Program  <NEB Ver #2.0>)\n";
    return 0;
  }
  return cl.play_script ? run_play(cl) : run_terminal(cl);
}
