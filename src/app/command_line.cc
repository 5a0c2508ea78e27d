/*
 * Turns the arguments into a CommandLine and builds the help text, both from the OPTIONS table.
 * parse_command_line finds the row of an argument and calls its apply function, which stores into
 * the CommandLine or gives back a message; the first message ends the parse. Which options may
 * stand together is judged only after the loop, so their order does not matter. choose_front_end
 * works on the finished result, and usage_text prints the same rows between passages written by
 * hand.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

#include "frontends/play/key_script.h"
#include "platform/ascii_case.h"

namespace movilex {

namespace {

// Stores under the upper-case letter, so b=/data sets drives['B'] to /data. When a drive is given
// twice, the later folder replaces the earlier one.
std::string set_drive(CommandLine& cl, const std::string& v) {
  // The size is tested first, so that v[0] and v[1] exist; it also refuses "A=", which names no
  // folder. The cast is needed because isalpha is undefined for a negative char.
  if (v.size() < 3 || v[1] != '=' || !std::isalpha(static_cast<unsigned char>(v[0]))) {
    return "--drive: expected X=FOLDER, got " + v;
  }
  const char drive = ascii_upper(v[0]);
  // Any letter gets this far, so Q=. is told which drives there are instead of being told the
  // form.
  if (drive < 'A' || drive > 'C') return "--drive: the drives are A, B and C";
  cl.drives[drive] = v.substr(2);
  return "";
}

// DEVICE=FILE appends to FILE; DEVICE=|COMMAND starts COMMAND (without a
// shell) and writes into it. The device may carry DOS's colon (LPT1:).
std::string set_printer(CommandLine& cl, const std::string& v) {
  // The first '=' divides the argument, so a later one belongs to the target: PRN=a=b leads to
  // a=b.
  const std::size_t equals = v.find('=');
  if (equals == std::string::npos) return "--printer: expected DEVICE=FILE or DEVICE=|COMMAND";
  std::string device = ascii_upper(v.substr(0, equals));
  // One colon is taken off, so "lpt2:" becomes LPT2. An empty name is left for the list below to
  // refuse.
  if (!device.empty() && device.back() == ':') device.pop_back();
  if (device != "PRN" && device != "LPT1" && device != "LPT2" && device != "LPT3") {
    return "--printer: the printers are PRN, LPT1, LPT2 and LPT3, not " + v.substr(0, equals);
  }
  PrinterRoute route;
  std::string target = v.substr(equals + 1);
  if (!target.empty() && target.front() == '|') {
    route.kind = PrinterRoute::Kind::COMMAND;
    target.erase(0, 1);
  }
  // Refuses an empty target as well as one of blanks alone, also after the '|' is gone. This is
  // only a test: blanks around a real target are kept.
  if (target.find_first_not_of(" \t") == std::string::npos) {
    return "--printer: " + device + " needs a file or a |command";
  }
  route.target = target;
  // The key is upper case and has no colon, so lpt1: and LPT1 share one entry, and the last route
  // given for a device holds.
  cl.printers[device] = route;
  return "";
}

// The order here is the order in --help. The lambdas capture nothing, which lets them become plain
// function pointers in a constexpr table; each returns an empty string for success. A row with a
// null argument is applied with an empty value.
constexpr OptionSpec OPTIONS[] = {
    {"--window", nullptr, nullptr, "run in a window of its own instead of this terminal",
     [](CommandLine& cl, const std::string&) {
       cl.window = true;
       return std::string();
     }},
    {"--mute", nullptr, nullptr, "no tone and no bell; the program's timing stays as it is",
     [](CommandLine& cl, const std::string&) {
       cl.mute = true;
       return std::string();
     }},
    {"--record", nullptr, "FILE", "write the keys of this session into FILE as a play script",
     [](CommandLine& cl, const std::string& v) {
       cl.record_file = v;
       return std::string();
     }},
    {"--drive", nullptr, "X=FOLDER", "let drive A:, B: or C: stand for FOLDER (default: .)",
     set_drive},
    {"--printer", nullptr, "DEV=TO", "send PRN or LPT1..LPT3 to the file TO or to |COMMAND",
     set_printer},
    {"--play", nullptr, "SCRIPT", "run headless, taking the keys from SCRIPT",
     [](CommandLine& cl, const std::string& v) {
       cl.play_script = v;
       return std::string();
     }},
    {"--out", nullptr, "FOLDER", "with --play: where the shots go (default: .)",
     [](CommandLine& cl, const std::string& v) {
       cl.out_folder = v;
       return std::string();
     }},
    {"--clock", nullptr, "TIME", "with --play or --window: the clock starts at TIME",
     [](CommandLine& cl, const std::string& v) {
       // A bad time leaves the optional empty, and that is what the next line tests.
       cl.clock = parse_clock(v);
       if (!cl.clock) return "--clock: not a date and time \"YYYY-MM-DD HH:MM:SS\": " + v;
       return std::string();
     }},
    {"--trace", nullptr, "FILE", "with --play: log each key, tone, mode change, run and exit",
     [](CommandLine& cl, const std::string& v) {
       cl.trace_file = v;
       return std::string();
     }},
    {"--help", "-h", nullptr, "show this text",
     [](CommandLine& cl, const std::string&) {
       cl.help = true;
       return std::string();
     }},
    {"--version", nullptr, nullptr, "show the version",
     [](CommandLine& cl, const std::string&) {
       cl.version = true;
       return std::string();
     }},
};

// Used for the help only; nothing is looked up by these names, so one row may list several
// variables.
constexpr EnvironmentSpec ENVIRONMENT[] = {
    {"MOVILEX_GRAPHICS", "sixel, kitty or symbols: how plots show (default: probed)"},
    {"MOVILEX_SOUND", "off: no tone and no bell, as --mute"},
    {"NO_COLOR", "set and not empty: no colours, as on a monochrome display"},
    {"TERM", "the terminal's type; dumb or unset is refused"},
    {"COLORTERM", "truecolor or 24bit: the exact colours of the PC"},
    {"TMUX", "set inside tmux: plots are shown as symbols"},
    {"LANG, LC_ALL, LC_CTYPE", "the terminal's character set"},
    {"PATH", "where the print command lpr is looked for"},
    {"DISPLAY, WAYLAND_DISPLAY", "a desktop: without a terminal, the window opens there"},
    {"SDL_VIDEODRIVER", "x11 or wayland: how the window reaches the desktop"},
};

// The limit on scripts, in the words of the message that enforces it.
const std::string PLAY_SCRIPT_SIZE =
    "A script may be up to " + std::to_string(KEY_SCRIPT_LIMIT >> 20) + " MiB long.";

}  // namespace

std::span<const OptionSpec> option_table() {
  return OPTIONS;
}

std::span<const EnvironmentSpec> environment_table() {
  return ENVIRONMENT;
}

// The null test must come first, as getenv gives null for an unset variable. The whole value is
// compared, so "offf" does not mute.
bool sound_switched_off(const char* movilex_sound) {
  return movilex_sound != nullptr && equal_ignoring_ascii_case(movilex_sound, "off");
}

// The text must be 19 characters long and fill exactly six fields. The final %c catches a
// leftover: in "2000-2-29 23:59:59x" the length is right, but the x makes a seventh field and the
// text is refused.
std::optional<DateTime> parse_clock(const std::string& text) {
  DateTime t;
  char tail = 0;
  if (text.size() != 19 || std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month,
                                       &t.day, &t.hour, &t.minute, &t.second, &tail) != 6) {
    return std::nullopt;
  }
  // February stands at 29 and loses a day outside leap years. For 2001-02-29 the limit is 29 - 1 =
  // 28, so it is refused; 2000 divides by 400 and keeps the 29.
  static constexpr int DAYS[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  // The month's range has to be tested before the month indexes DAYS; the short circuit keeps the
  // index within 0 to 11.
  if (t.year < 1980 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > DAYS[t.month - 1] - (t.month == 2 && !leap ? 1 : 0) || t.hour > 23 || t.minute > 59 ||
      t.second > 59) {
    return std::nullopt;
  }
  return t;
}

// Expects the arguments without the program's name. After a failure the options stored so far are
// still in the result, so callers look at error first: "--help --colour" is an error, not a
// request for help.
CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine cl;
  auto fail = [&](const std::string& message) {
    cl.error = message;
    return cl;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The whole argument must match, so --play=FILE is not taken for --play. The alias is tested
    // for null first, since comparing a string with a null pointer is undefined.
    const auto option = std::find_if(
        std::begin(OPTIONS), std::end(OPTIONS),
        [&](const OptionSpec& o) { return a == o.name || (o.alias != nullptr && a == o.alias); });
    if (option == std::end(OPTIONS)) {
      return fail(a.starts_with("-") ? "unknown option " + a : "unexpected argument " + a);
    }
    std::string value;
    if (option->argument != nullptr) {
      if (i + 1 >= args.size()) {
        return fail(std::string(option->name) + " needs " + option->argument);
      }
      // The next argument is taken as the value whatever it looks like, even with a leading dash.
      // Moving i here keeps the loop from reading the value as an option.
      value = args[++i];
    }
    const std::string problem = option->apply(cl, value);
    if (!problem.empty()) return fail(problem);
  }
  // out_folder has no unset state, so its default "." counts as not given.
  if (!cl.play_script && (cl.trace_file || cl.out_folder != ".")) {
    return fail("--out and --trace belong to --play");
  }
  // Only an explicit --window counts. A window that choose_front_end would pick for want of a
  // terminal is not known yet.
  if (cl.clock && !cl.play_script && !cl.window) {
    return fail("--clock belongs to --play and --window");
  }
  if (cl.play_script && (cl.window || cl.record_file)) {
    return fail("--window and --record belong to a session at the keys, not to --play");
  }
  return cl;
}

namespace {

// "  --name ARG" and its help in the column after it, or on the next line
// when the name reaches into that column.
std::string help_row(const std::string& left, const char* help) {
  constexpr std::size_t HELP_COLUMN = 22;
  // With 22 or more characters there would be no blank before the help, and the subtraction below
  // would wrap. "  --mute" has 8 and gets 14 blanks; "  LANG, LC_ALL, LC_CTYPE" has 24, so its
  // help goes on the next line.
  if (left.size() >= HELP_COLUMN) return left + "\n" + std::string(HELP_COLUMN, ' ') + help + "\n";
  return left + std::string(HELP_COLUMN - left.size(), ' ') + help + "\n";
}

}  // namespace

// The surroundings come in as two flags instead of being read here, so the choice can be tested
// without a terminal or a desktop.
FrontEnd choose_front_end(const CommandLine& cl, bool stdin_is_terminal, bool display_present) {
  if (cl.play_script) return FrontEnd::PLAY;
  // An explicit --window holds even without a display; the failure then shows when the window is
  // opened.
  if (cl.window) return FrontEnd::WINDOW;
  // Started from a desktop's launcher rather than a shell, there is no
  // terminal to run in, but there is a screen to open a window on.
  if (!stdin_is_terminal && display_present) return FrontEnd::WINDOW;
  // Also the answer when there is neither terminal nor display.
  return FrontEnd::TERMINAL;
}

// Has no line break at its end; the callers add it.
std::string usage_hint() {
  return "Try 'movilex --help' for more information.";
}

// The synopsis and the notes are written by hand, so a new option's row appears by itself but its
// place in the synopsis does not. Lines must stay within 80 columns, which a test checks.
std::string usage_text() {
  std::string text =
      "Usage: movilex [--window] [--mute] [--record FILE] [--drive X=FOLDER]...\n"
      "               [--printer DEV=TO]...\n"
      "       movilex --play SCRIPT [--out FOLDER] [--clock TIME] [--trace FILE]\n"
      "               [--drive X=FOLDER]... [--printer DEV=TO]...\n"
      "\n"
      "The Data Fit & Plot Program: X-Y data typed or read from files, least-squares\n"
      "polynomials, cubic interpolation, tables and plots. It runs in this terminal\n"
      "(at least 80x25), in a window with --window, or headless with --play.\n"
      "\n"
      "Options:\n";
  // An alias goes before the name, as in "  -h, --help".
  for (const OptionSpec& o : OPTIONS) {
    std::string left = "  ";
    if (o.alias != nullptr) left += std::string(o.alias) + ", ";
    left += o.name;
    if (o.argument != nullptr) left += std::string(" ") + o.argument;
    text += help_row(left, o.help);
  }
  text +=
      "\n"
      "Printers: PRN and LPT1 to LPT3 go to the print command lpr where there is one,\n"
      "else they are appended to PRN.TXT, LPT1.TXT... in the current folder.\n"
      "--printer LPT1=out.txt appends to out.txt; --printer PRN='|lpr -P lab' gives\n"
      "the output to that command, started without a shell.\n"
      "\n"
      "Play scripts: tokens separated by blanks or line breaks; \"text\" types its\n"
      "characters (\\\" and \\\\ escape); a token of one character types it; key names in\n"
      "any case: Enter Esc Space Tab Backspace Up Down Left Right Home End PgUp PgDn\n"
      "Ins Del Ctrl+Left Ctrl+Right Ctrl+Home Ctrl+End F1..F10 Alt+A..Alt+Z\n"
      "Ctrl+A..Ctrl+Z, and with Shift, Ctrl or Alt: Shift+F1.. Ctrl+F1.. Alt+F1..\n"
      "Ctrl+PgUp Ctrl+PgDn Shift+Tab Ctrl+Enter Ctrl+Backspace Ctrl+2 Ctrl+[ Centre\n"
      "Pad0..Pad9 Pad. Pad* Pad- Pad+ Alt+0..Alt+9 Alt+- Alt+=; shot NAME writes\n"
      "NAME.txt, .attr, .state, .vram and .png once the keys before it are taken; #\n"
      "starts a comment.\n";
  // The shift by 20 turns bytes into whole MiB, so this sentence follows KEY_SCRIPT_LIMIT.
  text += PLAY_SCRIPT_SIZE;
  text +=
      "\n"
      "\n"
      "Environment:\n";
  for (const EnvironmentSpec& e : ENVIRONMENT) {
    text += help_row(std::string("  ") + e.name, e.help);
  }
  // Nothing ties these exit statuses to the code that returns them, such as run_play, so a change
  // there needs one here.
  text +=
      "\n"
      "TIME is \"YYYY-MM-DD HH:MM:SS\" (default: now). In the window, F11 or Alt+Enter\n"
      "switches to full screen and back, F12 saves the screen as a PNG, and\n"
      "Ctrl+Shift+V or the middle button types the clipboard's text.\n"
      "\n"
      "Exit status: 0 after F10 at the first menu, or when a script is used up;\n"
      "1 when the terminal or the window cannot be used, or a play run cannot write\n"
      "its shots or trace, or a session its recording (the message names the file);\n"
      "2 for a bad command line, script, record file or trace target, and when the\n"
      "program stops on an arithmetic error (errno=30, errno=32) or for want of\n"
      "memory; 130 after Ctrl+C or when the window is closed; 128 + N after another\n"
      "signal N.\n";
  return text;
}

}  // namespace movilex
