/*
 * Draws the machine's video state through ncurses, with image bytes written straight to the
 * terminal beside it. The graphics protocol and cell measures are settled first; present() then
 * picks a view and starts from a cleared screen whenever the view, its width or the terminal's
 * size has changed. Cells are built in a wanted grid and compared with those already shown, so
 * that an ordinary update sends the differences. Below 80 by 25 the notice replaces everything
 * else.
 */
#include "frontends/terminal/terminal_presenter.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "frontends/terminal/curses_api.h"
#include "frontends/terminal/narrow_glyphs.h"
#include "frontends/terminal/terminal_output.h"
#include "frontends/terminal/terminal_session.h"

namespace movilex {

namespace {

constexpr int NEEDED_COLUMNS = 80;
constexpr int NEEDED_ROWS = 25;
constexpr int PROBE_TIMEOUT_MS = 200;

// The notice's phrases, each kept on one line where it fits; a size
// ("80 x 25.") is never broken.
std::vector<std::string> phrases_of_notice(int columns, int rows) {
  return {"MOVILEX needs a terminal", "of at least 80 x 25.",
          "This one is " + std::to_string(columns) + " x " + std::to_string(rows) + ":",
          "please make it larger."};
}

// The words of a phrase, a size ("N x M") as one.
std::vector<std::string> words_of(const std::string& phrase) {
  std::vector<std::string> words;
  std::string_view rest = phrase;
  while (!rest.empty()) {
    const std::size_t blank = rest.find(' ');
    const std::string word(rest.substr(0, blank));
    rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
    // Joins a size in two steps: "80" becomes "80 x" here, and the next word makes it "80 x 25."
    // below. An "x" with nothing before it stays a word of its own.
    if (word == "x" && !words.empty()) {
      words.back() += " x";
      continue;
    }
    if (!words.empty() && words.back().ends_with(" x")) {
      words.back() += " " + word;
      continue;
    }
    words.push_back(word);
  }
  return words;
}

}  // namespace

std::vector<std::string> too_small_notice(int columns, int rows) {
  // At least 1, since a zero or negative column count would make a useless or huge unsigned width.
  const std::size_t width = std::size_t(std::max(columns, 1));
  std::vector<std::string> lines;
  std::string line;
  // Onto the line, or onto a line of its own.
  auto place = [&](const std::string& part) {
    // The 1 is the blank between the parts. At 60 columns the first two phrases make 24 + 1 + 20 =
    // 45; the third would make 45 + 1 + 20 = 66, so it starts a new line.
    if (!line.empty() && line.size() + 1 + part.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    // A single word wider than the terminal is cut to its width.
    line += part.substr(0, width);
  };
  for (const std::string& phrase : phrases_of_notice(columns, rows)) {
    if (phrase.size() <= width) {
      place(phrase);
      continue;
    }
    for (const std::string& word : words_of(phrase)) place(word);
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void TerminalPresenter::choose_graphics() {
  const TerminalEnvironment& env = session_.environment();
  GraphicsEnvironment graphics;
  graphics.forced = env.forced_graphics;
  graphics.term = env.term;
  graphics.tmux_set = env.tmux;
  std::optional<ProbeReply> reply;
  if (probe_needed(graphics)) {
    reply = probe_terminal(STDIN_FILENO, STDOUT_FILENO, PROBE_TIMEOUT_MS);
    graphics.probe = reply;
    // The database is asked only when a probe was due and brought no answer.
    if (!reply) graphics.database = database_graphics();
  }
  protocol_ = choose_graphics_protocol(graphics);
  // Without a reply the probed sizes and limits keep their zeros and the sixel mode stays unset.
  // The cells are measured last because the layout depends on the protocol and on these values.
  if (reply) {
    sixel_display_mode_ = reply->sixel_display_mode;
    probed_cell_width_ = reply->cell_width;
    probed_cell_height_ = reply->cell_height;
    limit_width_ = reply->limit_width;
    limit_height_ = reply->limit_height;
  }
  measure_cells();
}

bool TerminalPresenter::too_small() const {
  // COLS and LINES are ncurses' idea of the size, so ncurses has to be told of a resize before
  // this is asked.
  return COLS < NEEDED_COLUMNS || LINES < NEEDED_ROWS;
}

// Call it after the session has taken in the new size: the measuring reads both the session's size
// and ncurses' COLS and LINES.
void TerminalPresenter::resized() {
  measure_cells();
  redraw_all_ = true;
}

void TerminalPresenter::present(const VideoState& v) {
  if (too_small()) {
    // Once up, the notice is left alone until a resize or a call for a full redraw.
    if (shown_ != Shown::NOTICE || redraw_all_) show_notice();
    return;
  }
  Shown wanted_view = Shown::TEXT;
  GraphicsEncoder* graphics = nullptr;
  const ImageLayout* layout = &images_.layout();
  if (is_graphics_mode(v.mode)) {
    // Symbols also where the terminal's largest image would be too small.
    graphics = &images_.encoder();
    if (graphics->shows_pixels() && !layout->possible) {
      graphics = &symbols_;
      layout = &symbols_layout_;
    }
    wanted_view = graphics->shows_pixels() ? Shown::IMAGE : Shown::SYMBOLS;
  }
  // A text mode is centred by its own width, graphics by 80 columns. On a terminal of 100 columns,
  // 40-column text starts at column 30 and a picture at column 10.
  const int columns = wanted_view == Shown::TEXT ? columns_of_mode(v.mode) : NEEDED_COLUMNS;
  const bool layout_changed = wanted_view != shown_ || columns != shown_columns_ || redraw_all_;
  // The generation alone tells whether the screen's content changed, so whatever alters the
  // picture has to change it too.
  if (!layout_changed && v.generation == shown_generation_) return;

  if (layout_changed) {
    remove_image();
    screen_top_ = std::max(0, (LINES - NEEDED_ROWS) / 2);
    screen_left_ = std::max(0, (COLS - columns) / 2);
    werase(stdscr);
    clearok(curscr, TRUE);  // the next update starts from a cleared terminal
    // The clear wipes what was on the terminal. Were the old cells still taken as shown, those
    // equal to the wanted ones would be skipped and stay blank.
    shown_cells_.invalidate();
    shown_ = wanted_view;
    shown_columns_ = columns;
    redraw_all_ = false;
  }
  shown_generation_ = v.generation;

  switch (wanted_view) {
    case Shown::TEXT:
      text_grid(v, &wanted_);
      draw_cells();
      place_cursor(v);
      break;
    case Shown::SYMBOLS:
      graphics->draw_cells(v, *layout, &wanted_);
      draw_cells();
      session_.set_cursor_visibility(0);
      break;
    case Shown::IMAGE:
      graphics->draw_cells(v, *layout, &wanted_);
      draw_cells();
      session_.set_cursor_visibility(0);
      // The cells go out before the image bytes. A clear that is still waiting in ncurses would
      // otherwise come after the picture and wipe it.
      wnoutrefresh(stdscr);
      doupdate();
      write_all(images_.update(v));
      return;
    default: break;
  }
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalPresenter::draw_cells() {
  const bool narrow = session_.environment().narrow;
  ColourPairs& pairs = session_.pairs();
  shown_cells_.take_changes(wanted_, &changed_);
  for (const uint16_t i : changed_) {
    const ShownCell& c = wanted_.cells[i];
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
    // The pair is passed twice: a short cannot hold the numbers above 32767, and ncurses with
    // extended colours takes the int behind the last argument instead.
    int pair = style.pair;
    cchar_t cell;
    setcchar(&cell, text, attributes, short(pair), &pair);
    // The grid has MAX_COLUMNS cells to a row whatever the mode's width, so the index is split by
    // that and not by the columns shown.
    mvwadd_wch(stdscr, screen_top_ + i / MAX_COLUMNS, screen_left_ + i % MAX_COLUMNS, &cell);
  }
}

void TerminalPresenter::place_cursor(const VideoState& v) {
  // A cursor outside the visible part is hidden, as it would otherwise stand somewhere in the
  // margin or off the terminal.
  if (cursor_hidden(v) || v.cursor_row[0] >= NEEDED_ROWS || v.cursor_col[0] >= shown_columns_) {
    session_.set_cursor_visibility(0);
    return;
  }
  // A cursor of more than half the cell's height is the PC's block cursor.
  const int height = (v.cursor_end & 0x1F) - (v.cursor_start & 0x1F);
  session_.set_cursor_visibility(height >= 4 ? 2 : 1);
  // This has to follow draw_cells(), which moves the cursor along with each cell it writes.
  wmove(stdscr, screen_top_ + v.cursor_row[0], screen_left_ + v.cursor_col[0]);
}

// The cell size in pixels, from the terminal's window size where it tells
// it, else from its answer at start-up; the picture is laid out for it.
void TerminalPresenter::measure_cells() {
  const TerminalSize& size = session_.environment().size;
  TerminalGraphics t;
  t.protocol = protocol_;
  t.cell_width = probed_cell_width_;
  t.cell_height = probed_cell_height_;
  if (size.tells_pixels()) {
    t.cell_width = size.cell_width();
    t.cell_height = size.cell_height();
  }
  t.limit_width = limit_width_;
  t.limit_height = limit_height_;
  t.lines = LINES;
  // The same centring as present() uses for its graphics views, so that the picture and the text
  // cells line up.
  t.top = std::max(0, (LINES - NEEDED_ROWS) / 2);
  t.left = std::max(0, (COLS - NEEDED_COLUMNS) / 2);
  t.grey = session_.monochrome();
  // Present only in monochrome and when the terminal answered; otherwise the greys keep the
  // defaults of TerminalGraphics.
  if (const std::optional<OwnColours>& own = session_.own_colours()) {
    t.darkest_grey = own->background;
    t.brightest_grey = own->foreground;
  }
  // No answer counts as false here.
  t.sixel_display_mode = sixel_display_mode_ == true;
  t.ascii = session_.environment().narrow;
  images_.set_terminal(t);
  // Laid out whatever the protocol, so that present() can fall back on symbols at once when an
  // image is not possible.
  symbols_layout_ = symbols_.layout(t);
}

void TerminalPresenter::remove_image() {
  // A sixel image goes with the clear that follows.
  write_all(images_.remove());
}

void TerminalPresenter::show_notice() {
  remove_image();
  werase(stdscr);
  clearok(curscr, TRUE);
  const std::vector<std::string> lines = too_small_notice(COLS, LINES);
  const int top = std::max(0, (LINES - int(lines.size())) / 2);
  // Lines that do not fit the terminal's height are left out at the bottom.
  for (int i = 0; i < int(lines.size()) && top + i < LINES; ++i) {
    const int left = std::max(0, (COLS - int(lines[i].size())) / 2);
    mvwaddnstr(stdscr, top + i, left, lines[i].c_str(), COLS - left);
  }
  session_.set_cursor_visibility(0);
  wnoutrefresh(stdscr);
  doupdate();
  // With the notice recorded as the view, the first present() on a large enough terminal sees a
  // changed layout and draws everything anew.
  shown_ = Shown::NOTICE;
  redraw_all_ = false;
}

}  // namespace movilex
