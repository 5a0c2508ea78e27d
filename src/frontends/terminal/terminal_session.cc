#include "frontends/terminal/terminal_session.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>

#include "frontends/terminal/curses_api.h"
#include "frontends/terminal/graphics_probe.h"
#include "frontends/terminal/terminal_output.h"
#include "frontends/terminal/terminal_signals.h"
#include "frontends/terminal/terminal_type.h"

namespace movilex {

namespace {

// xterm's Alt-sends-escape (mode 1036), saved first and put back as it was
// (XTSAVE, XTRESTORE); a terminal that does not keep it is left with it off.
constexpr int COLOUR_QUERY_TIMEOUT_MS = 200;
constexpr std::string_view ALT_SENDS_ESCAPE = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view ALT_AS_IT_WAS = "\x1b[?1036l\x1b[?1036r";

}  // namespace

std::string modes_on(const Capabilities& capability) {
  std::string s(capability("smkx"));
  s += ALT_SENDS_ESCAPE;
  return s;
}

std::string modes_off(const Capabilities& capability) {
  std::string s(capability("rmkx"));
  s += ALT_AS_IT_WAS;
  return s;
}

std::string emergency_sequence(const Capabilities& capability, std::string_view removal,
                               bool redefined_palette, std::string_view colours_back) {
  std::string s(removal);
  s += modes_off(capability);
  for (const char* name : {"sgr0", "op", "oc", "cnorm", "rmcup"}) {
    if (std::string_view(name) == "oc" && !redefined_palette) continue;
    s += capability(name);
  }
  s += colours_back;
  return s;
}

bool TerminalSession::open(std::string* error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    *error = "the terminal front-end needs a terminal on standard input and output";
    return false;
  }
  // The user's character set, which ncursesw needs to write and read UTF-8.
  // Only that: numbers, messages and dates keep the C forms in which the
  // screens and the data files are made. Any other character set, plain
  // ASCII among them, gets ASCII and the line-drawing set only.
  std::setlocale(LC_CTYPE, "");
  env_ = terminal_environment(environment_variables(), nl_langinfo(CODESET),
                              terminal_size(STDOUT_FILENO));
  const char* term = env_.term.c_str();
  if (env_.term.empty()) {
    *error = "TERM is not set, so the terminal's type is not known";
    return false;
  }
  // Whole screens need a cursor that can be put anywhere; a terminal
  // without one (dumb, a printing terminal) would show the program blind.
  switch (terminal_type(term)) {
    case TerminalType::UNKNOWN:
      *error = std::string("the terminal type \"") + term + "\" is not known to terminfo";
      return false;
    case TerminalType::NO_CURSOR:
      *error = std::string("the terminal type \"") + term +
               "\" cannot move the cursor, and the program needs one that can; set TERM to "
               "your terminal's type";
      return false;
    case TerminalType::USABLE: break;
  }

  // Before ncurses starts, so that it leaves these signals to us.
  if (!install_terminal_signals(error)) return false;

  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    *error = std::string("the terminal type \"") + term + "\" is not known to terminfo";
    remove_terminal_signals();
    return false;
  }
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // The keys' sequences are read by the front-end, by their standard
  // meanings rather than only as the terminfo entry has them.
  keypad(stdscr, FALSE);
  nodelay(stdscr, TRUE);  // the wait for input is the front-end's (poll), not ncurses'
  meta(stdscr, TRUE);
  leaveok(stdscr, FALSE);
  cursor_visibility_ = -1;
  set_cursor_visibility(0);
  wrefresh(stdscr);  // into the alternate screen before anything is asked
  set_up_colours();
  return true;
}

void TerminalSession::set_up_colours() {
  if (env_.colours_declined) {
    pairs_.start(ColourDepth::MONOCHROME, 0);
    wbkgdset(stdscr, ' ');
    // Only asked, never set: the pictures are made in them, so that they
    // stand on the same ground as the text rows beside them.
    if (sets_own_colours(ColourDepth::MONOCHROME, env_.term)) {
      const std::optional<std::string> reply = ask_own_colours();
      own_colours_ = reply ? own_colours_answered(*reply) : std::nullopt;
    }
    return;
  }
  TerminalColourTraits traits;
  traits.has_colours = has_colors();
  if (traits.has_colours) {
    start_color();
    // Pair 0, the terminal's own colours, is the PC's normal grey on black
    // (see ColourPairs): the bulk of a screen then needs no colour codes.
    use_default_colors();
  }
  traits.colours = COLORS;
  traits.rgb = tigetflag("RGB") > 0 || tigetnum("RGB") > 0 || !capability("RGB").empty();
  traits.can_change = can_change_color();
  traits.colorterm = env_.colorterm;
  const ColourDepth depth = choose_colour_depth(traits);
  pairs_.start(depth, depth == ColourDepth::NONE ? 0 : COLOR_PAIRS);
  const ColourPairs::Style blank = pairs_.style(7, 0);
  wbkgdset(stdscr, chtype(blank.attributes) | COLOR_PAIR(blank.pair) | ' ');
  if (sets_own_colours(depth, env_.term)) {
    const std::optional<std::string> reply = ask_own_colours();
    colours_back_ = reply ? own_colours_restore(*reply).value_or("") : "";
    if (!colours_back_.empty()) write_all(own_colours_sequence());
  }
}

std::optional<std::string> TerminalSession::ask_own_colours() {
  return ask_terminal(STDIN_FILENO, STDOUT_FILENO, own_colours_query(), COLOUR_QUERY_TIMEOUT_MS);
}

void TerminalSession::enter_modes() {
  write_all(modes_on(capability));
}

void TerminalSession::set_emergency(std::string_view image_removal) {
  set_emergency_restore(emergency_sequence(
      capability, image_removal, pairs_.depth() == ColourDepth::REDEFINED, colours_back_));
}

void TerminalSession::close(std::string_view before_leaving) {
  if (screen_ == nullptr) return;
  write_all(modes_off(capability));
  write_all(before_leaving);
  set_cursor_visibility(1);
  write_all(colours_back_);
  endwin();
  delscreen(screen_);
  screen_ = nullptr;
  remove_terminal_signals();
}

void TerminalSession::suspend() {
  write_all(modes_off(capability));
  set_cursor_visibility(1);
  write_all(colours_back_);
  endwin();
  stop_until_continued();
  resume();
}

void TerminalSession::continued() {
  endwin();
  resume();
}

void TerminalSession::resume() {
  // Back into ncurses' modes and the alternate screen.
  wrefresh(stdscr);
  write_all(modes_on(capability));
  if (!colours_back_.empty()) write_all(own_colours_sequence());
  cursor_visibility_ = -1;
}

void TerminalSession::resize() {
  env_.size = terminal_size(STDOUT_FILENO);
  if (env_.size.rows > 0 && env_.size.columns > 0) resizeterm(env_.size.rows, env_.size.columns);
}

void TerminalSession::set_cursor_visibility(int visibility) {
  if (visibility == cursor_visibility_) return;
  curs_set(visibility);
  cursor_visibility_ = visibility;
}

}  // namespace movilex
