#pragma once
// How the terminal can show the graphics screen: pixels through sixel or the
// kitty graphics protocol, or character symbols. Terminals are asked at
// start-up (libchafa's database goes by environment variables only, and many
// terminals set none); the answer is kept for the run.
//
// MOVILEX_GRAPHICS=sixel|kitty|symbols forces the choice. It changes only how
// the graphics screen is presented, never what the program does; any other
// value is ignored.

#include <optional>
#include <string>
#include <string_view>

namespace movilex {

enum class GraphicsProtocol { SYMBOLS, SIXEL, KITTY };

// The kitty graphics query (a one-pixel image that is only checked, not
// kept), the state of sixel display mode (DECRQM 80), the size of a cell in
// pixels, the largest sixel image (XTSMGRAPHICS), and last the primary
// device attributes request. Every terminal
// answers the latter, and after the others, so its reply ends the wait.
std::string_view graphics_probe_query();

struct ProbeReply {
  bool answered = false;  // the device attributes reply has come
  // What the terminal showed it takes: kitty where the graphics query was
  // answered OK, else sixel where the attributes have parameter 4.
  GraphicsProtocol graphics = GraphicsProtocol::SYMBOLS;
  // Sixel display mode (DECSDM) is set: images go to the top left and never
  // scroll the screen. Nothing when the terminal did not say.
  std::optional<bool> sixel_display_mode;
  int cell_width = 0;  // pixels, 0 when not told
  int cell_height = 0;
  int limit_width = 0;  // the largest sixel image in pixels, 0 when not told
  int limit_height = 0;
};

// Reads what the terminal sent back, which may be cut off or mixed with
// typed keys.
ProbeReply parse_probe_reply(std::string_view bytes);

// Sends `query`, which ends with the device attributes request, to the
// terminal on `in_fd`/`out_fd` and reads what comes back until the
// attributes' reply has come, for up to `timeout_ms`. Before ncurses reads
// the terminal: sets it to raw input for the moment and puts its modes
// back. Nothing when the terminal does not answer.
std::optional<std::string> ask_terminal(int in_fd, int out_fd, std::string_view query,
                                        int timeout_ms);

// Asks the terminal on `in_fd`/`out_fd` and waits up to `timeout_ms` for the
// reply. Before ncurses starts: sets the terminal to raw input for the
// moment and puts its modes back. Nothing when the terminal does not answer.
std::optional<ProbeReply> probe_terminal(int in_fd, int out_fd, int timeout_ms);

// tmux and screen drop images when they redraw a pane.
bool inside_multiplexer(std::string_view term, bool tmux_set);

struct GraphicsEnvironment {
  std::string_view forced;  // $MOVILEX_GRAPHICS
  std::string_view term;    // $TERM
  bool tmux_set = false;    // $TMUX
  std::optional<ProbeReply> probe;
  GraphicsProtocol database = GraphicsProtocol::SYMBOLS;  // libchafa's terminal database
};

// Forced, else symbols inside a multiplexer, else the terminal's own answer
// (kitty before sixel), else libchafa's database, else symbols.
GraphicsProtocol choose_graphics_protocol(const GraphicsEnvironment& env);

// Whether the probe is worth its wait.
bool probe_needed(const GraphicsEnvironment& env);

// What libchafa's database says the terminal of this environment takes,
// kitty before sixel.
GraphicsProtocol database_graphics();

}  // namespace movilex
