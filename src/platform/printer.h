#pragma once
// The printer ports (PRN, LPT1 to LPT3). A job is what one open of the
// device was given; when the device is closed it goes to the host's print
// command, started without a shell and not waited for (until the session
// ends, and then only for a moment), or, where the host
// has no print command, to the end of a capture file in the current folder,
// one a device (PRN.TXT, LPT1.TXT...), as PC emulators keep a printer's
// output.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/host_files.h"

namespace movilex {

// Where one device's jobs go: a print command with its arguments, or else a
// capture file.
struct PrinterOutput {
  std::vector<std::string> command;
  std::filesystem::path capture;
};

struct PrintJob {
  pid_t pid = -1;
  std::string device;
  std::string command;
};

struct PrinterState {
  // Chosen by the user ("PRN", "LPT1", "LPT2", "LPT3"); a device not named
  // goes to the print command `lpr` when the search path has one, else to
  // its capture file.
  std::map<std::string, PrinterOutput> outputs;
  std::vector<PrintJob> running;
  // Jobs that ended badly after they were handed over, and capture files
  // the disk did not confirm, for the host to tell.
  std::vector<std::string> problems;
};

// The device names as DOS knows them, in any case, with or without a colon:
// "PRN", "LPT1"... or empty for every other name.
std::string printer_device_name(const std::string& name);

// True when `lpr` is found on the search path.
bool host_has_print_command();

// Hands a job over: 0, or the errno of a capture file that could not take it
// whole (it is then as it was) or of a print command that could not be
// started.
int print_job(PrinterState& printers, const PrinterOutput& route, const std::string& device,
              const std::string& bytes, HostFiles& files);

// Collects the print commands that have ended, without waiting for the
// others; with `wait`, waits for them all.
void reap_print_jobs(PrinterState& printers, bool wait);

// At the end of a session: waits up to `patience` for the print commands
// still running, then names each that still runs among the problems.
void finish_print_jobs(PrinterState& printers, std::chrono::milliseconds patience);

}  // namespace movilex
