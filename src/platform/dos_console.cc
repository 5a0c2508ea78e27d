#include "platform/dos_console.h"

#include "platform/machine.h"

namespace movilex {

namespace {

// The DOS console driver writes through the BIOS teletype; in graphics modes
// it draws in colour 7.
void teletype(Machine& m, uint8_t c) {
  video_teletype(m, m.video.page, c, 7);
}

uint8_t read_char(Machine& m) {
  DosConsoleState& con = m.console;
  if (con.scan_pending) {
    con.scan_pending = false;
    return con.pending_scan;
  }
  KeyStroke key = keyboard_wait_key(m);
  if (key.character == 0) {
    con.scan_pending = true;
    con.pending_scan = key.scan;
  }
  return key.character;
}

}  // namespace

uint8_t dos_read_char_echo(Machine& m) {
  uint8_t c = read_char(m);
  if (c != 0) dos_write_char(m, c);
  return c;
}

uint8_t dos_read_char_no_echo(Machine& m) {
  return read_char(m);
}

void dos_drop_pending_scan(Machine& m) {
  m.console.scan_pending = false;
}

std::string dos_read_line(Machine& m, std::size_t max_chars) {
  std::string line;
  // How many cells each character's echo took, so that Backspace can take
  // back a tab's blanks or the two cells of a control character's ^X.
  std::string echo_cells;
  auto take_back_last = [&] {
    for (int i = 0; i < echo_cells.back(); ++i) dos_write_text(m, "\b \b");
    line.pop_back();
    echo_cells.pop_back();
  };
  for (;;) {
    uint8_t c = 0;
    if (m.console.scan_pending) {
      m.console.scan_pending = false;
      c = m.console.pending_scan;
    } else {
      c = keyboard_wait_key(m).character;  // a key without a character gives 0
    }
    if (c == 0) continue;  // no part of a line
    if (c == 13) {
      dos_write_char(m, 13);
      dos_write_char(m, 10);
      return line;
    }
    if (c == 8) {
      if (!line.empty()) take_back_last();
      continue;
    }
    if (c == 27) {
      while (!line.empty()) take_back_last();
      continue;
    }
    if (line.size() >= max_chars) {
      m.host.bell(m);
      continue;
    }
    // Every other character goes into the line, control characters too; a
    // tab is echoed as blanks to the next tab stop, other control characters
    // as ^ and their letter, as DOS shows them.
    const int column_before = video_get_cursor(m, m.video.page).col;
    if (c < 32 && c != 9) {
      dos_write_char(m, '^');
      dos_write_char(m, uint8_t(c + 64));
    } else {
      dos_write_char(m, c);
    }
    const int column_after = video_get_cursor(m, m.video.page).col;
    line.push_back(char(c));
    echo_cells.push_back(char(column_after > column_before ? column_after - column_before : 1));
  }
}

int dos_echo_width(std::string_view line, int column) {
  int cells = 0;
  for (const char ch : line) {
    const auto c = uint8_t(ch);
    // Screen widths are multiples of 8, so tab stops hold across a wrap.
    const int width = c == 9 ? 8 - (column + cells) % 8 : c < 32 ? 2 : 1;
    cells += width;
  }
  return cells;
}

void dos_write_char(Machine& m, uint8_t c) {
  if (c == 9) {
    do {
      teletype(m, ' ');
    } while (video_get_cursor(m, m.video.page).col % 8 != 0);
    return;
  }
  if (c == 10) teletype(m, 13);
  teletype(m, c);
}

void dos_write_text(Machine& m, std::string_view text) {
  for (char c : text) dos_write_char(m, uint8_t(c));
}

DosDate dos_get_date(const Machine& m) {
  DateTime t = m.clock.now();
  return {t.year, t.month, t.day};
}

DosTime dos_get_time(const Machine& m) {
  DateTime t = m.clock.now();
  return {t.hour, t.minute, t.second, t.hundredths};
}

}  // namespace movilex
