#pragma once
// A run of the program from a key script (--play), and what every run
// shares: the devices as the options map them, and the print jobs' problems
// reported at the end. The native program and the play build for node both
// start here.

#include "app/command_line.h"
#include "platform/machine.h"

namespace movilex {

// Drives and printers as the options say; the rest keep their defaults.
void map_devices(Machine& m, const CommandLine& cl);

// What went wrong after the program had gone on: print jobs that failed,
// on standard error.
void report_print_problems(Machine& m);

// Runs the script of cl.play_script and gives back the exit status.
int run_play(const CommandLine& cl);

}  // namespace movilex
