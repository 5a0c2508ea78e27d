/*
 * Draws the text screens: the common frame, the three menus and the two evaluation command bars. A
 * menu is a table of positioned texts that run_menu() paints before it waits for one key, and a
 * bar is a caption followed by coloured pieces written one after another on row 24. The first two
 * menus draw the frame themselves, but Menu #2 relies on its caller having done so.
 */
#include "shell/screens.h"

#include <cstring>

#include "platform/ascii_case.h"
#include "platform/dos_console.h"
#include "platform/machine.h"
#include "shell/console.h"

namespace movilex {

namespace {

// The length is given by hand and counts the padding blanks, so it has to be changed together with
// the text.
struct MenuText {
  int16_t row, col;
  const char* text;
  int16_t length;
  Attribute attribute;
};

// The table size N is deduced from the array. The cursor is hidden while waiting and afterwards
// shows just behind the last text: in Menu #1 that text starts at column 24 and is 28 long, so the
// cursor stands at column 52.
template <std::size_t N>
uint8_t run_menu(const MenuText (&texts)[N]) {
  cursor_off();
  for (const MenuText& t : texts) put_text_at(t.row, t.col, t.text, t.length, t.attribute);
  const KeyCode key = read_key();
  cursor_on();
  return uint8_t(key & 0xFF);
}

// Writes a text whose length is its own, as the header lines are written.
void put_whole_text_at(int16_t row, int16_t col, const char* text, Attribute attribute) {
  put_text_at(row, col, text, int16_t(std::strlen(text)), attribute);
}

// Two digits, the first shown as a blank when it is a zero.
void two_digits_blank_zero(char* out, int value) {
  // Month 3 becomes " 3", month 12 becomes "12", and hour 0 becomes " 0", as the last digit is
  // always written.
  out[0] = value / 10 == 0 ? ' ' : char('0' + value / 10 % 10);
  out[1] = char('0' + value % 10);
}

// Expects a value from 0 to 99; 5 becomes "05".
void two_digits(char* out, int value) {
  out[0] = char('0' + value / 10 % 10);
  out[1] = char('0' + value % 10);
}

}  // namespace

void show_screen_header(const char* title) {
  const DosDate date = dos_get_date(machine());
  const DosTime time = dos_get_time(machine());
  // The digits overwrite the letters at offsets 0, 3 and 6, while the separators and the
  // terminator stay. 7 March 1991 gives " 3-07-91".
  char date_text[9] = "MM-DD-YY";
  two_digits_blank_zero(date_text, date.month);
  two_digits(date_text + 3, date.day);
  two_digits(date_text + 6, date.year % 100);
  char time_text[9] = "HH:MM:SS";
  two_digits_blank_zero(time_text, time.hour);
  two_digits(time_text + 3, time.minute);
  two_digits(time_text + 6, time.second);

  static constexpr char NAME[] = "* * *   M O V I L E X   * * *";
  static constexpr char BANNER[] = "Data Fit & Plot Program  <NEB Ver #2.0>";
  char rule[76];
  std::memset(rule, 205, 75);
  rule[75] = '\0';

  clear_screen();
  const int16_t title_length = int16_t(std::strlen(title));
  // 29 and 39 are the lengths of NAME and BANNER, so a changed text needs its number changed to
  // stay centred.
  put_whole_text_at(0, (80 - 29) / 2, NAME, 0x0F);
  put_whole_text_at(1, (80 - 39) / 2, BANNER, 0x0F);
  put_text_at(2, 5, date_text, 8, 0x0C);
  put_text_at(2, 65, time_text, 8, 0x0C);
  put_text_at(3, int16_t((80 - title_length) / 2), title, title_length, 0x0E);
  put_text_at(4, 2, rule, 75, 0x05);
}

uint8_t show_menu1() {
  show_screen_header("Initial Menu - Start Up");
  static constexpr MenuText TEXTS[] = {
      {7, 33, " M E N U   #1 ", 14, 0x0C},
      {9, 26, " F1 ", 4, 0x0C},
      {9, 31, "-  Enter new data ", 18, 0x0B},
      {11, 26, " F2 ", 4, 0x0C},
      {11, 31, "-  Retrieve data from disk", 26, 0x0B},
      {13, 26, " F3 ", 4, 0x0C},
      {13, 31, "-  Directory of disk", 20, 0x0B},
      {15, 26, " F10 ", 5, 0x0C},
      {15, 31, "-  Quit to DOS", 14, 0x0B},
      {18, 24, "What's your pleasure........", 28, 0x0C},
  };
  return run_menu(TEXTS);
}

uint8_t show_new_data_menu() {
  show_screen_header("Enter New Data Menu");
  static constexpr MenuText TEXTS[] = {
      {7, 33, "N E W - D A T A", 15, 0x0C},
      {9, 26, " F1 ", 4, 0x0C},
      {9, 31, "-  Enter X,Y data pairs", 23, 0x0B},
      {11, 26, " F2 ", 4, 0x0C},
      {11, 31, "-  Enter user Coefficients", 26, 0x0B},
      {13, 26, " F10 ", 5, 0x0C},
      {13, 31, "-  Quit to Menu #1", 18, 0x0B},
  };
  return run_menu(TEXTS);
}

// Draws no header, since that would clear away the status line and notice the caller has already
// put on the screen.
uint8_t show_menu2() {
  static constexpr MenuText TEXTS[] = {
      {7, 33, " M E N U   #2 ", 14, 0x0C},
      {9, 26, " A ", 3, 0x0C},
      {9, 30, "-  Add file to Array #2", 23, 0x0B},
      {11, 26, " D ", 3, 0x0C},
      {11, 30, "-  Display / Edit Data", 22, 0x0B},
      {13, 26, " P ", 3, 0x0C},
      {13, 30, "-  Plot Data", 12, 0x0B},
      {15, 26, " I ", 3, 0x0C},
      {15, 30, "-  Interpolate Data <w/Cubic Fit>", 33, 0x0B},
      {17, 26, " F ", 3, 0x0C},
      {17, 30, "-  Fit Data         <w/polynomial>", 34, 0x0B},
      {19, 26, " Q ", 3, 0x0C},
      {19, 30, "-  Quit to Menu #1", 18, 0x0B},
  };
  uint8_t key = run_menu(TEXTS);
  // Folding the case here lets the caller test for lower-case letters alone.
  key = ascii_lower(key);
  return key;
}

namespace {

struct BarPiece {
  const char* text;
  Attribute attribute;
};

template <std::size_t N>
void show_bar(const char* caption, const BarPiece (&pieces)[N]) {
  // Only the caption has a fixed position. The pieces continue from wherever the cursor was left,
  // so their order and blanks set the layout.
  put_text_at(24, 1, caption, int16_t(std::strlen(caption)), 0x70);
  for (const BarPiece& p : pieces) put_text(p.text, p.attribute);
}

}  // namespace

void show_curve_fit_bar() {
  // The command letter is split from the rest of its word to get a colour of its own. Caption and
  // pieces add up to 70 characters from column 1, which keeps the bar within the 80 columns of row
  // 24.
  static constexpr BarPiece PIECES[] = {
      {" E", 0x0C}, {"xpand  ", 0x0E},   {"F", 0x0C}, {"ile   ", 0x0E},
      {"M", 0x0C},  {"enu #2   ", 0x0E}, {"P", 0x0C}, {"lot   ", 0x0E},
      {"D", 0x0C},  {"plot   ", 0x0E},   {"R", 0x0C}, {"eview   ", 0x0E},
      {"Q", 0x0C},  {"uit ", 0x0E},
  };
  show_bar(" < Curve fit > ", PIECES);
}

void show_interpolation_bar() {
  // Lists only the commands that apply to a spline table; with the caption it takes 71 characters.
  static constexpr BarPiece PIECES[] = {
      {" I", 0x0C}, {"nterpolate   ", 0x0E}, {"F", 0x0C}, {"ile    ", 0x0E},
      {"M", 0x0C},  {"enu #2    ", 0x0E},    {"P", 0x0C}, {"lot    ", 0x0E},
      {"Q", 0x0C},  {"uit  ", 0x0E},
  };
  show_bar("    < Interpolation >  ", PIECES);
}

}  // namespace movilex
