#include "frontends/terminal/terminal_host.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "frontends/sdl/tone_player.h"
#include "frontends/session/screen_picture.h"
#include "frontends/session/tone_policy.h"
#include "frontends/session/typed_queue.h"
#include "frontends/terminal/curses_api.h"
#include "frontends/terminal/graphics_probe.h"
#include "frontends/terminal/image_screen.h"
#include "frontends/terminal/key_decoder.h"
#include "frontends/terminal/narrow_glyphs.h"
#include "frontends/terminal/pixel_image.h"
#include "frontends/terminal/screen_grid.h"
#include "frontends/terminal/symbol_screen.h"
#include "frontends/terminal/terminal_colours.h"
#include "frontends/terminal/terminal_input.h"
#include "frontends/terminal/terminal_signals.h"
#include "frontends/terminal/terminal_type.h"
#include "platform/machine.h"
#include "render/cga_palette.h"

namespace movilex {

namespace {

constexpr int NEEDED_COLUMNS = 80;
constexpr int NEEDED_ROWS = 25;
constexpr int ESCAPE_DELAY_MS = 25;
constexpr int PROBE_TIMEOUT_MS = 200;
constexpr uint32_t KITTY_IMAGE_ID = 4187;  // ours alone on the screen; any number would do
// Alt sends an escape before the key rather than setting the character's
// eighth bit, which would make a Latin-1 character of it.
constexpr std::string_view ALT_SENDS_ESCAPE = "\x1b[?1036h";
constexpr std::string_view ALT_SETS_EIGHTH_BIT = "\x1b[?1036l";
// xterm's title stack (XTWINOPS 22 and 23): the title the terminal had is
// put back when the program leaves.
constexpr std::string_view PUSH_TITLE = "\x1b[22;2t";
constexpr std::string_view POP_TITLE = "\x1b[23;2t";

// A terminfo string capability, or empty.
std::string_view capability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

bool write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{STDOUT_FILENO, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) return false;
    bytes.remove_prefix(std::size_t(n));
  }
  return true;
}

// Breaks the notice into lines that fit `width`.
std::vector<std::string> wrapped(std::string_view text, int width) {
  std::vector<std::string> lines;
  std::string line;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
    if (!line.empty() && int(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.resize(0);
    }
    if (!line.empty()) line += ' ';
    line.append(word.substr(0, std::size_t(std::max(width, 1))));
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The sound device's audio thread is made with our signals blocked, so
// that they come to this thread.
class TerminalTone : public TonePlayer {
 public:
  bool open() override {
    sigset_t blocked = noted_terminal_signals(), previous;
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    const bool opened = TonePlayer::open();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return opened;
  }
};

}  // namespace

// ---------------------------------------------------------------------------

struct TerminalHost::State {
  enum class Shown { NOTHING, TEXT, SYMBOLS, IMAGE, NOTICE };

  bool open = false;
  SCREEN* screen = nullptr;
  TerminalOptions options;
  bool narrow = false;      // the locale is not UTF-8: ASCII only
  bool monochrome = false;  // NO_COLOR

  TerminalTone tone;
  TonePolicy sound{tone, [] { beep(); }};
  ColourPairs pairs;
  bool own_colours = false;  // the terminal's own colours set for the session
  TerminalInput input;
  TypedQueue typed;                // read, not yet handed on
  std::vector<std::string> notes;  // said again once the terminal is given back
  bool title_pushed = false;

  GraphicsProtocol protocol = GraphicsProtocol::SYMBOLS;
  std::optional<bool> sixel_display_mode;
  int probed_cell_width = 0, probed_cell_height = 0;
  int limit_width = 0, limit_height = 0;
  std::unique_ptr<SymbolScreen> symbols;
  ImageScreen images{KITTY_IMAGE_ID};

  Shown shown = Shown::NOTHING;
  int shown_columns = 0;  // of the text mode shown
  // Where the PC's screen starts: centred in a larger terminal.
  int screen_top = 0, screen_left = 0;
  uint64_t shown_generation = 0;
  bool redraw_all = true;
  ShownScreen shown_cells;
  CellGrid wanted;
  std::vector<uint16_t> changed;
  int cursor_visibility = -1;  // as last given to curs_set

  // --- taking over and giving back -----------------------------------------

  bool start(std::string* error);
  void stop();
  void set_up_keys();
  std::string modes_on() const;
  std::string modes_off() const;
  void set_up_colours();
  void choose_graphics();
  void make_emergency_sequence();

  // --- presenting ----------------------------------------------------------

  void present(const Machine& m);
  void show_notice();
  void draw_cells();
  void place_cursor(const VideoState& v);
  void set_cursor_visibility(int visibility);
  void show_image(const VideoState& v);
  void remove_image();
  void measure_cells();
  SymbolScreen& symbol_screen() {
    if (!symbols) {
      symbols = std::make_unique<SymbolScreen>(narrow ? SymbolSet::ASCII : SymbolSet::BRAILLE);
    }
    return *symbols;
  }
  bool too_small() const { return COLS < NEEDED_COLUMNS || LINES < NEEDED_ROWS; }

  // --- input and signals -----------------------------------------------------

  void handle_signals(Machine& m);
  void resize();
  void suspend();
  void resume();
  void read_keys(Machine& m);
  void hand_on_typed(Machine& m);
  void save_screen(const Machine& m);
  void set_title(const std::string& title);
};

bool TerminalHost::State::start(std::string* error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    *error = "the terminal front-end needs a terminal on standard input and output";
    return false;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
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
  // The user's character set, which ncursesw needs to write and read UTF-8.
  // Only that: numbers, messages and dates stay in the C forms the program
  // was written for. Any other character set, plain ASCII among them, gets
  // ASCII and the line-drawing set only.
  std::setlocale(LC_CTYPE, "");
  narrow = std::string_view(nl_langinfo(CODESET)) != "UTF-8";

  // Before ncurses starts, so that it leaves these signals to us.
  if (!install_terminal_signals(error)) return false;

  screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    *error = std::string("the terminal type \"") + term + "\" is not known to terminfo";
    remove_terminal_signals();
    return false;
  }
  open = true;
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // The keys' sequences are read here, by their standard meanings rather
  // than only as the terminfo entry has them.
  keypad(stdscr, FALSE);
  nodelay(stdscr, TRUE);  // the wait for input is ours (poll), not ncurses'
  meta(stdscr, TRUE);
  leaveok(stdscr, FALSE);
  set_cursor_visibility(0);
  wrefresh(stdscr);  // into the alternate screen before anything is asked

  set_up_colours();
  set_up_keys();
  choose_graphics();
  write_all(modes_on());
  make_emergency_sequence();
  redraw_all = true;
  return true;
}

void TerminalHost::State::stop() {
  if (!open) return;
  open = false;
  tone.close();
  sound.forget();
  remove_image();
  write_all(modes_off());
  if (title_pushed) write_all(POP_TITLE);
  title_pushed = false;
  set_cursor_visibility(1);
  if (own_colours) write_all(OWN_COLOURS_RESET);
  endwin();
  delscreen(screen);
  screen = nullptr;
  remove_terminal_signals();
  for (const std::string& note : notes) std::cerr << "movilex: " << note << "\n";
  notes.clear();
  if (options.session.session_ended) options.session.session_ended();
}

void TerminalHost::State::set_up_keys() {
  for (const TerminfoKeyName& k : terminfo_key_names()) {
    const std::string_view sequence = capability(k.capability);
    input.add_terminfo_key(std::u32string(sequence.begin(), sequence.end()), k.key, k.modifiers);
  }
  const std::string_view f12 = capability("kf12");
  input.add_picture_sequence(std::u32string(f12.begin(), f12.end()));
}

// The keypad's application mode (so that keypad Enter and the keypad's keys
// are told apart) and Alt as an escape; and back.
std::string TerminalHost::State::modes_on() const {
  std::string s(capability("smkx"));
  s += ALT_SENDS_ESCAPE;
  return s;
}

std::string TerminalHost::State::modes_off() const {
  std::string s(capability("rmkx"));
  s += ALT_SETS_EIGHTH_BIT;
  return s;
}

void TerminalHost::State::set_up_colours() {
  monochrome = colours_declined(std::getenv("NO_COLOR"));
  if (monochrome) {
    pairs.start(ColourDepth::MONOCHROME, 0);
    wbkgdset(stdscr, ' ');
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
  const char* colorterm = std::getenv("COLORTERM");
  traits.colorterm = colorterm ? colorterm : "";
  const ColourDepth depth = choose_colour_depth(traits);
  pairs.start(depth, depth == ColourDepth::NONE ? 0 : COLOR_PAIRS);
  const ColourPairs::Style blank = pairs.style(7, 0);
  wbkgdset(stdscr, chtype(blank.attributes) | COLOR_PAIR(blank.pair) | ' ');
  const char* term = std::getenv("TERM");
  own_colours = sets_own_colours(depth, term ? term : "");
  if (own_colours) write_all(own_colours_sequence());
}

void TerminalHost::State::choose_graphics() {
  GraphicsEnvironment env;
  const char* forced = std::getenv("MOVILEX_GRAPHICS");
  const char* term = std::getenv("TERM");
  env.forced = forced ? forced : "";
  env.term = term ? term : "";
  env.tmux_set = std::getenv("TMUX") != nullptr;
  std::optional<ProbeReply> reply;
  if (probe_needed(env)) {
    reply = probe_terminal(STDIN_FILENO, STDOUT_FILENO, PROBE_TIMEOUT_MS);
    env.probe = reply;
    if (!reply) database_graphics(&env.database_sixel, &env.database_kitty);
  }
  protocol = choose_graphics_protocol(env);
  if (reply) {
    sixel_display_mode = reply->sixel_display_mode;
    probed_cell_width = reply->cell_width;
    probed_cell_height = reply->cell_height;
    limit_width = reply->limit_width;
    limit_height = reply->limit_height;
  }
  measure_cells();
}

void TerminalHost::State::make_emergency_sequence() {
  std::string s;
  // Every image on our screen (the alternate one) is ours.
  if (protocol == GraphicsProtocol::KITTY) s += "\x1b_Ga=d,d=A,q=2\x1b\\";
  s += modes_off();
  for (const char* name : {"sgr0", "op", "oc", "cnorm", "rmcup"}) {
    if (std::string_view(name) == "oc" && pairs.depth() != ColourDepth::REDEFINED) continue;
    s += capability(name);
  }
  if (own_colours) s += OWN_COLOURS_RESET;
  set_emergency_restore(s);
}

// ---------------------------------------------------------------------------

void TerminalHost::State::set_cursor_visibility(int visibility) {
  if (visibility == cursor_visibility) return;
  curs_set(visibility);
  cursor_visibility = visibility;
}

void TerminalHost::State::present(const Machine& m) {
  const VideoState& v = m.video;
  if (too_small()) {
    if (shown != Shown::NOTICE || redraw_all) show_notice();
    return;
  }
  Shown wanted_view = Shown::TEXT;
  if (is_graphics_mode(v.mode)) {
    // Symbols also where the terminal's largest image would be too small.
    const bool pixels = protocol != GraphicsProtocol::SYMBOLS && images.layout().possible;
    wanted_view = pixels ? Shown::IMAGE : Shown::SYMBOLS;
  }
  const int columns = wanted_view == Shown::TEXT ? columns_of_mode(v.mode) : NEEDED_COLUMNS;
  const bool layout_changed = wanted_view != shown || columns != shown_columns || redraw_all;
  if (!layout_changed && v.generation == shown_generation) return;

  if (layout_changed) {
    remove_image();
    screen_top = std::max(0, (LINES - NEEDED_ROWS) / 2);
    screen_left = std::max(0, (COLS - columns) / 2);
    werase(stdscr);
    clearok(curscr, TRUE);  // the next update starts from a cleared terminal
    shown_cells.invalidate();
    shown = wanted_view;
    shown_columns = columns;
    redraw_all = false;
  }
  shown_generation = v.generation;

  switch (wanted_view) {
    case Shown::TEXT:
      text_grid(v, &wanted);
      draw_cells();
      place_cursor(v);
      break;
    case Shown::SYMBOLS:
      symbol_screen().render(v, &wanted);
      draw_cells();
      set_cursor_visibility(0);
      break;
    case Shown::IMAGE: {
      // Blank cells under the picture, never written again while it is
      // shown; the rows that are text rather than pixels.
      const int text_row = images.layout().text_row;
      const PixelColours pixel = pixel_colours(v.mode, v.colour_select);
      wanted = CellGrid{};
      for (int row = text_row; row < NEEDED_ROWS; ++row) {
        for (int col = 0; col < NEEDED_COLUMNS; ++col) {
          wanted.at(row, col) = {U' ', 7, pixel.count ? pixel.colour[0] : uint8_t(0), false};
        }
      }
      overlay_graphics_text(v, &wanted, text_row);
      draw_cells();
      set_cursor_visibility(0);
      wnoutrefresh(stdscr);
      doupdate();
      show_image(v);
      return;
    }
    default: break;
  }
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalHost::State::draw_cells() {
  shown_cells.take_changes(wanted, &changed);
  for (const uint16_t i : changed) {
    const ShownCell& c = wanted.cells[i];
    const ColourPairs::Style style = pairs.style(c.foreground, c.background);
    attr_t attributes = attr_t(style.attributes);
    if (c.blink) attributes |= A_BLINK;
    if (c.reverse) attributes |= A_REVERSE;
    wchar_t text[2] = {wchar_t(c.character), L'\0'};
    if (narrow) {
      const NarrowGlyph g = narrow_glyph(c.character);
      text[0] = wchar_t(g.character);
      if (g.line_drawing) attributes |= A_ALTCHARSET;
    }
    int pair = style.pair;
    cchar_t cell;
    setcchar(&cell, text, attributes, short(pair), &pair);
    mvwadd_wch(stdscr, screen_top + i / MAX_COLUMNS, screen_left + i % MAX_COLUMNS, &cell);
  }
}

void TerminalHost::State::place_cursor(const VideoState& v) {
  if (cursor_hidden(v) || v.cursor_row[0] >= NEEDED_ROWS || v.cursor_col[0] >= shown_columns) {
    set_cursor_visibility(0);
    return;
  }
  // A cursor of more than half the cell's height is the PC's block cursor.
  const int height = (v.cursor_end & 0x1F) - (v.cursor_start & 0x1F);
  set_cursor_visibility(height >= 4 ? 2 : 1);
  wmove(stdscr, screen_top + v.cursor_row[0], screen_left + v.cursor_col[0]);
}

// The cell size in pixels, from the terminal's window size where it tells
// it, else from its answer at start-up; the picture is laid out for it.
void TerminalHost::State::measure_cells() {
  TerminalGraphics t;
  t.protocol = protocol;
  t.cell_width = probed_cell_width;
  t.cell_height = probed_cell_height;
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_xpixel > 0 && ws.ws_ypixel > 0 &&
      ws.ws_col > 0 && ws.ws_row > 0) {
    t.cell_width = ws.ws_xpixel / ws.ws_col;
    t.cell_height = ws.ws_ypixel / ws.ws_row;
  }
  t.limit_width = limit_width;
  t.limit_height = limit_height;
  t.lines = LINES;
  t.top = std::max(0, (LINES - NEEDED_ROWS) / 2);
  t.left = std::max(0, (COLS - NEEDED_COLUMNS) / 2);
  t.grey = monochrome;
  t.sixel_display_mode = sixel_display_mode == true;
  images.set_terminal(t);
}

void TerminalHost::State::show_image(const VideoState& v) {
  write_all(images.update(v));
}

void TerminalHost::State::remove_image() {
  // A sixel image goes with the clear that follows.
  write_all(images.remove());
}

void TerminalHost::State::show_notice() {
  remove_image();
  werase(stdscr);
  clearok(curscr, TRUE);
  const std::string text = "MOVILEX needs a terminal of at least 80 x 25. This one is " +
                           std::to_string(COLS) + " x " + std::to_string(LINES) +
                           ": please make it larger.";
  const std::vector<std::string> lines = wrapped(text, COLS);
  const int top = std::max(0, (LINES - int(lines.size())) / 2);
  for (int i = 0; i < int(lines.size()) && top + i < LINES; ++i) {
    const int left = std::max(0, (COLS - int(lines[i].size())) / 2);
    mvwaddnstr(stdscr, top + i, left, lines[i].c_str(), COLS - left);
  }
  set_cursor_visibility(0);
  wnoutrefresh(stdscr);
  doupdate();
  shown = Shown::NOTICE;
  redraw_all = false;
}

// ---------------------------------------------------------------------------

void TerminalHost::State::resize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    resizeterm(ws.ws_row, ws.ws_col);
  }
  measure_cells();
  redraw_all = true;
}

void TerminalHost::State::suspend() {
  tone.stop();
  remove_image();
  write_all(modes_off());
  set_cursor_visibility(1);
  if (own_colours) write_all(OWN_COLOURS_RESET);
  endwin();
  stop_until_continued();
  resume();
}

void TerminalHost::State::resume() {
  // Back into ncurses' modes and the alternate screen, then everything anew.
  wrefresh(stdscr);
  write_all(modes_on());
  if (own_colours) write_all(own_colours_sequence());
  cursor_visibility = -1;
  resize();
}

void TerminalHost::State::handle_signals(Machine& m) {
  if (const int sig = pending_exit_signal(); sig != 0) machine_terminate(m, 128 + sig);
  if (take_suspend()) {
    suspend();
    take_continue();  // the continue that ended our own stop
  }
  if (take_continue()) {
    // Continued after a stop that was not ours: the shell may have set its
    // own modes meanwhile.
    endwin();
    resume();
  }
  if (take_resize()) resize();
}

void TerminalHost::State::read_keys(Machine& m) {
  std::u32string arrived;
  auto take_input = [&] {
    for (;;) {
      wint_t c = 0;
      const int r = wget_wch(stdscr, &c);
      if (r == ERR) break;
      if (r == KEY_CODE_YES) {
        if (c == KEY_RESIZE) redraw_all = true;
        continue;
      }
      arrived.push_back(char32_t(c));
    }
  };
  take_input();
  // The rest of a sequence cut in two on its way; a lone Esc waits as long.
  while (KeyDecoder::unfinished(arrived)) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, ESCAPE_DELAY_MS) <= 0) break;
    const std::size_t before = arrived.size();
    take_input();
    if (arrived.size() == before) break;
  }
  input.take(arrived, too_small(), &typed);
  hand_on_typed(m);
}

void TerminalHost::State::hand_on_typed(Machine& m) {
  typed.hand_on(m, options.session, [&] { save_screen(m); });
}

void TerminalHost::State::save_screen(const Machine& m) {
  const ScreenPicture p =
      save_screen_picture(m.video, options.screenshot_folder, std::time(nullptr), options.session);
  set_title(p.saved ? p.name : "movilex: " + p.note());
  notes.push_back(p.note());
}

void TerminalHost::State::set_title(const std::string& title) {
  // The Linux console has no title, and would show the text.
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::string_view(term).starts_with("linux")) return;
  std::string out;
  if (!title_pushed) out += PUSH_TITLE;
  title_pushed = true;
  out += "\x1b]2;";
  for (const char c : title) out += uint8_t(c) < 0x20 || uint8_t(c) >= 0x7F ? '?' : c;
  out += '\a';
  write_all(out);
}

// ---------------------------------------------------------------------------

TerminalHost::TerminalHost() : state_(std::make_unique<State>()) {}

TerminalHost::~TerminalHost() {
  close();
}

bool TerminalHost::open(const TerminalOptions& options, std::string* error) {
  if (state_->open) return true;
  state_->options = options;
  state_->sound.set_mute(options.mute);
  if (!claim_terminal([this] { close(); })) {
    *error = "the terminal is already taken over";
    return false;
  }
  if (!state_->start(error)) {
    release_terminal();
    return false;
  }
  return true;
}

void TerminalHost::close() {
  if (!state_ || !state_->open) return;
  state_->stop();
  release_terminal();
}

void TerminalHost::wait_for_key(Machine& m) {
  State& s = *state_;
  if (!s.open) machine_terminate(m, 1);
  for (;;) {
    s.handle_signals(m);
    s.hand_on_typed(m);
    if (!m.keyboard.empty()) return;
    s.present(m);
    s.tone.settle();
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_descriptor(), POLLIN, 0}};
    const int ready = poll(fds, 2, -1);
    if (ready < 0 && errno != EINTR) machine_terminate(m, 128 + SIGHUP);
    if (ready <= 0) continue;
    if (fds[1].revents & POLLIN) drain_wake_descriptor();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
      const std::size_t before = m.keyboard.size();
      s.read_keys(m);
      // A terminal that has gone away reads as ready with nothing to read.
      if (m.keyboard.size() == before && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
        machine_terminate(m, 128 + SIGHUP);
      }
    }
    if (!m.keyboard.empty()) return;
  }
}

// The program holds a screen for a while, for a tone or a timed pause,
// before it goes on: it is shown now, since the next key wait may come only
// after the screen has changed again. Only what changed is sent.
void TerminalHost::idle(Machine& m) {
  State& s = *state_;
  if (!s.open) return;
  if (terminal_signal_pending()) s.handle_signals(m);
  s.present(m);
}

void TerminalHost::speaker(Machine& m, int frequency) {
  State& s = *state_;
  if (!s.open) return;
  if (frequency != 0) s.present(m);
  s.sound.speaker(frequency);
}

void TerminalHost::bell(Machine&) {
  if (state_->open) state_->sound.bell();
}

void TerminalHost::finish(Machine&, int) {
  close();
}

void TerminalHost::terminate(Machine&, int status) {
  close();
  std::exit(status);
}

}  // namespace movilex
