#include "app/command_line.h"

#include <cctype>
#include <cstdio>

namespace movilex {

std::optional<DateTime> parse_clock(const std::string& text) {
  DateTime t;
  char tail = 0;
  if (text.size() != 19 || std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month,
                                       &t.day, &t.hour, &t.minute, &t.second, &tail) != 6) {
    return std::nullopt;
  }
  static constexpr int DAYS[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  if (t.year < 1980 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > DAYS[t.month - 1] - (t.month == 2 && !leap ? 1 : 0) || t.hour > 23 || t.minute > 59 ||
      t.second > 59) {
    return std::nullopt;
  }
  return t;
}

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine cl;
  auto fail = [&](const std::string& message) {
    cl.error = message;
    return cl;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) return false;
      *out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a == "--version") {
      cl.version = true;
    } else if (a == "--play") {
      if (!value(&v)) return fail("--play needs a script file");
      cl.play_script = v;
    } else if (a == "--out") {
      if (!value(&v)) return fail("--out needs a folder");
      cl.out_folder = v;
    } else if (a == "--clock") {
      if (!value(&v)) return fail("--clock needs \"YYYY-MM-DD HH:MM:SS\"");
      cl.clock = parse_clock(v);
      if (!cl.clock) return fail("--clock: not a date and time \"YYYY-MM-DD HH:MM:SS\": " + v);
    } else if (a == "--trace") {
      if (!value(&v)) return fail("--trace needs a file");
      cl.trace_file = v;
    } else if (a == "--drive") {
      if (!value(&v)) return fail("--drive needs X=FOLDER");
      if (v.size() < 3 || v[1] != '=' || !std::isalpha(static_cast<unsigned char>(v[0]))) {
        return fail("--drive: expected X=FOLDER, got " + v);
      }
      const char drive = char(std::toupper(static_cast<unsigned char>(v[0])));
      if (drive < 'A' || drive > 'C') return fail("--drive: the drives are A, B and C");
      cl.drives[drive] = v.substr(2);
    } else {
      return fail("unknown option " + a);
    }
  }
  if (!cl.play_script && (cl.clock || cl.trace_file || cl.out_folder != ".")) {
    return fail("--out, --clock and --trace belong to --play");
  }
  return cl;
}

std::string usage_text() {
  return "Usage: movilex [--drive X=FOLDER]...\n"
         "       movilex --play SCRIPT [--out FOLDER] [--clock \"YYYY-MM-DD HH:MM:SS\"]\n"
         "               [--trace FILE] [--drive X=FOLDER]...\n"
         "\n"
         "The Data Fit & Plot Program. Without --play it runs in this terminal\n"
         "(at least 80x25).\n"
         "\n"
         "  --play SCRIPT   run headless, taking the keys from SCRIPT: tokens separated by\n"
         "                  blanks; \"text\" types its characters; key names such as Enter,\n"
         "                  Esc, F1..F10, Up, PgDn, Ctrl+Home, Alt+X, Ctrl+C; shot NAME writes\n"
         "                  NAME.txt, .attr, .state, .vram and .png; # starts a comment\n"
         "  --out FOLDER    where shots go (default: the current folder)\n"
         "  --clock TIME    the date and time at the start (default: now)\n"
         "  --trace FILE    write one line per key, tone, mode change, program run and exit\n"
         "  --drive X=DIR   let drive A:, B: or C: stand for DIR (default: the current folder)\n"
         "  --help          show this text\n"
         "  --version       show the version\n";
}

}  // namespace movilex
