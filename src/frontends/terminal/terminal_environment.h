#pragma once
// What the terminal front-end goes by, read once when it opens the terminal:
// the environment's words on the terminal and the user's wishes, the
// locale's character set, and the terminal's size (again after a resize).

#include <string>
#include <string_view>

namespace movilex {

struct TerminalSize {
  int rows = 0, columns = 0;  // 0 when the terminal does not say
  int pixel_width = 0, pixel_height = 0;

  // The terminal tells its window's size in pixels, and so its cells'.
  bool tells_pixels() const {
    return pixel_width > 0 && pixel_height > 0 && columns > 0 && rows > 0;
  }
  int cell_width() const { return tells_pixels() ? pixel_width / columns : 0; }
  int cell_height() const { return tells_pixels() ? pixel_height / rows : 0; }
};

struct TerminalEnvironment {
  std::string term;               // $TERM
  std::string colorterm;          // $COLORTERM
  std::string forced_graphics;    // $MOVILEX_GRAPHICS
  bool colours_declined = false;  // $NO_COLOR, set and not empty
  bool tmux = false;              // $TMUX set
  bool narrow = false;            // the locale's character set is not UTF-8: ASCII only
  TerminalSize size;

  // The Linux console, which has no title and would show the text of one.
  bool linux_console() const { return term.starts_with("linux"); }
};

// The variables as the environment has them, nullptr where unset.
struct EnvironmentVariables {
  const char* term = nullptr;
  const char* colorterm = nullptr;
  const char* no_color = nullptr;
  const char* forced_graphics = nullptr;  // MOVILEX_GRAPHICS
  const char* tmux = nullptr;
};

// This process's environment.
EnvironmentVariables environment_variables();

// The record of the variables, the locale's character set as
// nl_langinfo(CODESET) names it, and the size as the terminal gives it.
TerminalEnvironment terminal_environment(const EnvironmentVariables& variables,
                                         std::string_view codeset, TerminalSize size);

// The size of the terminal on `fd`; zeros when it does not say.
TerminalSize terminal_size(int fd);

}  // namespace movilex
