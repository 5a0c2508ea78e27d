#pragma once
// A run of the program from a key script (--play), and what every run
// shares: the devices as the options map them, and the file problems
// reported at the end. The native program and the play build for node both
// start here.

#include <cstdio>
#include <string_view>

#include "app/command_line.h"
#include "platform/machine.h"

namespace movilex {

// Messages go out through stdio: the C++ streams would set up their locale
// at every start, which costs a scripted run more than its screens.
void print(std::FILE* to, std::string_view text);

// "movilex: " and the message, a line on standard error.
void complain(std::string_view message);

// Drives and printers as the options say; the rest keep their defaults.
void map_devices(Machine& m, const CommandLine& cl);

// What went wrong after the program had gone on, on standard error: print
// jobs that failed or still run, and saves that the disk did not confirm or
// that could not be put back.
void report_file_problems(Machine& m);

// For the length of a run, its machine's file problems are told also when
// the run ends through exit; a run that returns tells them itself.
class ToldAtExit {
 public:
  explicit ToldAtExit(Machine& m);
  ~ToldAtExit();
  ToldAtExit(const ToldAtExit&) = delete;
  ToldAtExit& operator=(const ToldAtExit&) = delete;
};

// Runs the script of cl.play_script and gives back the exit status.
int run_play(const CommandLine& cl);

}  // namespace movilex
