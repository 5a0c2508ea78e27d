#pragma once
// The options of the movilex command. They choose only how the machine is
// reached (a terminal, a window or a key script) and where its devices lead,
// never what the program does.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace movilex {

// Where a printer device's output goes.
struct PrinterRoute {
  enum class Kind { FILE, COMMAND };
  Kind kind = Kind::FILE;
  std::string target;  // the file appended to, or the command line to start
};

struct CommandLine {
  bool help = false;
  bool version = false;
  bool window = false;
  bool mute = false;
  std::optional<std::string> play_script;
  std::string out_folder = ".";
  std::optional<DateTime> clock;
  std::optional<std::string> trace_file;
  std::optional<std::string> record_file;
  std::map<char, std::string> drives;
  std::map<std::string, PrinterRoute> printers;  // by device name: PRN, LPT1, LPT2, LPT3
  std::string error;                             // set when the command line cannot be used
};

// One row of the option table: --help is printed from it and the parser
// takes its options from it, so an option cannot exist in one and not the
// other.
struct OptionSpec {
  const char* name;      // "--play"
  const char* alias;     // "-h", or nullptr
  const char* argument;  // "SCRIPT", or nullptr for an option without one
  const char* help;      // one line of --help
  // Stores the option (with its argument) into the command line; gives back
  // an error message, empty when the argument is sound.
  std::string (*apply)(CommandLine& cl, const std::string& argument);
};

std::span<const OptionSpec> option_table();

CommandLine parse_command_line(const std::vector<std::string>& args);

// MOVILEX_SOUND's value asks for silence, as --mute does: "off", in any case.
bool sound_switched_off(const char* movilex_sound);

// "YYYY-MM-DD HH:MM:SS", a real date and time.
std::optional<DateTime> parse_clock(const std::string& text);

enum class FrontEnd { TERMINAL, WINDOW, PLAY };

// Which front-end a run gets: the options' choice, else a window when there
// is a desktop but no terminal on standard input, else the terminal.
FrontEnd choose_front_end(const CommandLine& cl, bool stdin_is_terminal, bool display_present);

// The text of --help.
std::string usage_text();

// The one line after a usage error that says where to look.
std::string usage_hint();

// The environment variables the program reads, each with one line of help.
struct EnvironmentSpec {
  const char* name;
  const char* help;
};
std::span<const EnvironmentSpec> environment_table();

}  // namespace movilex
