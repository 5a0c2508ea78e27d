/*
 * Gathers the process's variables and the terminal's size, and turns them into one record whose
 * contents follow from the arguments alone.
 */
#include "frontends/terminal/terminal_environment.h"

#include <sys/ioctl.h>

#include <cstdlib>

#include "frontends/terminal/terminal_colours.h"

namespace movilex {

EnvironmentVariables environment_variables() {
  // getenv() returns pointers into the environment, so they are to be copied before a variable
  // changes.
  return {std::getenv("TERM"), std::getenv("COLORTERM"), std::getenv("NO_COLOR"),
          std::getenv("MOVILEX_GRAPHICS"), std::getenv("TMUX")};
}

TerminalEnvironment terminal_environment(const EnvironmentVariables& variables,
                                         std::string_view codeset, TerminalSize size) {
  // A std::string cannot be built from nullptr; an unset variable becomes an empty one.
  auto text = [](const char* value) { return std::string(value != nullptr ? value : ""); };
  TerminalEnvironment env;
  env.term = text(variables.term);
  env.colorterm = text(variables.colorterm);
  env.forced_graphics = text(variables.forced_graphics);
  env.colours_declined = colours_declined(variables.no_color);
  env.tmux = variables.tmux != nullptr;
  // The comparison is exact: "utf8" would count as narrow.
  env.narrow = codeset != "UTF-8";
  env.size = size;
  return env;
}

TerminalSize terminal_size(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0) return {};
  return {ws.ws_row, ws.ws_col, ws.ws_xpixel, ws.ws_ypixel};
}

}  // namespace movilex
