#pragma once
// The options of the movilex command. They choose only how the machine is
// reached: the terminal (the default) or a key script.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace movilex {

struct CommandLine {
  bool help = false;
  bool version = false;
  std::optional<std::string> play_script;
  std::string out_folder = ".";
  std::optional<DateTime> clock;
  std::optional<std::string> trace_file;
  std::map<char, std::string> drives;
  std::string error;  // set when the command line cannot be used
};

CommandLine parse_command_line(const std::vector<std::string>& args);

// "YYYY-MM-DD HH:MM:SS", a real date and time.
std::optional<DateTime> parse_clock(const std::string& text);

std::string usage_text();

}  // namespace movilex
