#include "platform/video.h"

#include <algorithm>

#include "platform/font8x8.h"
#include "platform/machine.h"

namespace movilex {

namespace {

// The byte pattern that fills display memory with one pixel value: four
// copies of a 2-bit value in mode 4, eight of a bit in mode 6.
uint8_t fill_byte(uint8_t mode, uint8_t value) {
  if (mode == 6) return (value & 1) ? 0xFF : 0x00;
  uint8_t v = value & 3;
  return uint8_t(v << 6 | v << 4 | v << 2 | v);
}

// Draws one character cell in a graphics mode from the character generator;
// bit 7 of the colour combines by exclusive or. Mode 4 draws in the colour's
// two low bits. Mode 6 stores the pattern itself whatever the other bits say,
// as the BIOS does, so text there always shows in the foreground colour.
void draw_glyph(VideoState& v, int row, int col, uint8_t character, uint8_t colour) {
  const Glyph& g = glyph(character);
  const bool exclusive = colour & 0x80;
  for (int line = 0; line < 8; ++line) {
    const int offset = scan_line_offset(row * 8 + line);
    const uint8_t bits = g[line];
    if (v.mode == 6) {
      uint8_t& b = v.memory[offset + col];
      b = exclusive ? uint8_t(b ^ bits) : bits;
    } else {
      // Mode 4: each glyph bit becomes a 2-bit pixel, two bytes a cell row.
      uint16_t pattern = 0;
      for (int bit = 0; bit < 8; ++bit) {
        if (bits & (0x80 >> bit)) pattern |= uint16_t((colour & 3) << (14 - 2 * bit));
      }
      uint8_t& hi = v.memory[offset + col * 2];
      uint8_t& lo = v.memory[offset + col * 2 + 1];
      uint8_t p_hi = uint8_t(pattern >> 8), p_lo = uint8_t(pattern & 0xFF);
      hi = exclusive ? uint8_t(hi ^ p_hi) : p_hi;
      lo = exclusive ? uint8_t(lo ^ p_lo) : p_lo;
    }
  }
  // The note keeps the colour as drawn: in mode 6 that is the foreground.
  CellNote& note = v.notes[row * MAX_COLUMNS + col];
  note.character = character;
  note.colour = v.mode == 6 ? uint8_t((colour & 0x80) | 1) : colour;
}

void write_cell(VideoState& v, int row, int col, uint8_t character, uint8_t attribute) {
  if (is_graphics_mode(v.mode)) {
    draw_glyph(v, row, col, character, attribute);
  } else {
    int o = text_offset(v, row, col);
    v.memory[o] = character;
    v.memory[o + 1] = attribute;
  }
}

// Blanks the cells of one row from left to right (inclusive) in a window.
void blank_cells(VideoState& v, int row, int left, int right, uint8_t fill) {
  if (is_graphics_mode(v.mode)) {
    const int bytes_per_cell = v.mode == 6 ? 1 : 2;
    for (int line = 0; line < 8; ++line) {
      int offset = scan_line_offset(row * 8 + line);
      std::fill_n(v.memory.begin() + offset + left * bytes_per_cell,
                  (right - left + 1) * bytes_per_cell, fill_byte(v.mode, fill));
    }
    for (int c = left; c <= right; ++c) v.notes[row * MAX_COLUMNS + c] = CellNote{};
  } else {
    for (int c = left; c <= right; ++c) {
      int o = text_offset(v, row, c);
      v.memory[o] = ' ';
      v.memory[o + 1] = fill;
    }
  }
}

void copy_row(VideoState& v, int from, int to, int left, int right) {
  if (is_graphics_mode(v.mode)) {
    const int bytes_per_cell = v.mode == 6 ? 1 : 2;
    for (int line = 0; line < 8; ++line) {
      int src = scan_line_offset(from * 8 + line) + left * bytes_per_cell;
      int dst = scan_line_offset(to * 8 + line) + left * bytes_per_cell;
      std::copy_n(v.memory.begin() + src, (right - left + 1) * bytes_per_cell,
                  v.memory.begin() + dst);
    }
    for (int c = left; c <= right; ++c) {
      v.notes[to * MAX_COLUMNS + c] = v.notes[from * MAX_COLUMNS + c];
    }
  } else {
    for (int c = left; c <= right; ++c) {
      int s = text_offset(v, from, c), d = text_offset(v, to, c);
      v.memory[d] = v.memory[s];
      v.memory[d + 1] = v.memory[s + 1];
    }
  }
}

void changed(VideoState& v) {
  ++v.generation;
}

// Function 09h apart from its commonest call.
[[gnu::noinline]] void write_cells(VideoState& v, int row, int col, uint8_t character,
                                   uint8_t attribute, int count) {
  // Read once: the stores into display memory below could alias it.
  const int columns = v.columns;
  if (is_graphics_mode(v.mode)) {
    // The graphics modes write along the row and stop at its end.
    for (int i = 0; i < count && col + i < columns && row < TEXT_ROWS; ++i) {
      draw_glyph(v, row, col + i, character, attribute);
    }
  } else {
    // Text modes write consecutive cells of the page, running on into the
    // next rows as the adapter's memory does.
    const int cell = row * columns + col;
    const int cells = std::min<int>(count, TEXT_ROWS * columns - cell);
    uint8_t* at = v.memory.data() + cell * 2;
    for (int i = 0; i < cells; ++i) {
      at[2 * i] = character;
      at[2 * i + 1] = attribute;
    }
  }
  changed(v);
}

}  // namespace

int read_pixel(const VideoState& video, int x, int y) {
  const int line = scan_line_offset(y);
  if (video.mode == 6) return (video.memory[line + (x >> 3)] >> (7 - (x & 7))) & 1;
  return (video.memory[line + (x >> 2)] >> (2 * (3 - (x & 3)))) & 3;
}

int columns_of_mode(uint8_t mode) {
  switch (mode) {
    case 0:
    case 1:
    case 4:
    case 5: return 40;
    default: return 80;
  }
}

bool cursor_hidden(const VideoState& v) {
  if (is_graphics_mode(v.mode)) return true;
  // Bit 5 of the start line, or a start line below the end line, turns the
  // adapter's cursor off.
  return (v.cursor_start & 0x20) || (v.cursor_start & 0x1F) > (v.cursor_end & 0x1F);
}

void video_set_mode(Machine& m, uint8_t mode) {
  VideoState& v = m.video;
  v.mode = mode & 0x7F;
  v.columns = uint8_t(columns_of_mode(v.mode));
  v.page = 0;
  v.cursor_row.fill(0);
  v.cursor_col.fill(0);
  if (v.mode == 7) {
    v.cursor_start = 12, v.cursor_end = 13;
  } else {
    v.cursor_start = 6, v.cursor_end = 7;
  }
  v.colour_select = v.mode == 6 ? 0x3F : 0x30;
  v.palette_calls.clear();
  v.notes.fill(CellNote{});
  if (is_graphics_mode(v.mode)) {
    v.memory.fill(0);
  } else {
    for (int i = 0; i < VIDEO_MEMORY_SIZE; i += 2) {
      v.memory[i] = ' ';
      v.memory[i + 1] = 0x07;
    }
  }
  changed(v);
  m.host.mode_set(m, v.mode);
}

void video_set_cursor_shape(Machine& m, uint8_t start, uint8_t end) {
  m.video.cursor_start = start;
  m.video.cursor_end = end;
  changed(m.video);
}

void video_set_cursor(Machine& m, uint8_t page, uint8_t row, uint8_t col) {
  m.video.cursor_row[page & 7] = row;
  m.video.cursor_col[page & 7] = col;
  changed(m.video);
}

CursorPosition video_get_cursor(const Machine& m, uint8_t page) {
  return {m.video.cursor_row[page & 7], m.video.cursor_col[page & 7]};
}

void video_scroll_up(Machine& m, uint8_t lines, uint8_t fill, uint8_t top, uint8_t left,
                     uint8_t bottom, uint8_t right) {
  VideoState& v = m.video;
  const int last_col = v.columns - 1;
  right = uint8_t(std::min<int>(right, last_col));
  bottom = uint8_t(std::min<int>(bottom, TEXT_ROWS - 1));
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  if (lines == 0 || lines >= height) {
    for (int r = top; r <= bottom; ++r) blank_cells(v, r, left, right, fill);
  } else {
    for (int r = top; r + lines <= bottom; ++r) copy_row(v, r + lines, r, left, right);
    for (int r = bottom - lines + 1; r <= bottom; ++r) blank_cells(v, r, left, right, fill);
  }
  changed(v);
}

void video_write_char_attr(Machine& m, uint8_t page, uint8_t character, uint8_t attribute,
                           uint16_t count) {
  VideoState& v = m.video;
  const int row = v.cursor_row[page & 7], col = v.cursor_col[page & 7];
  if (count == 1 && is_text_mode(v.mode) && row < TEXT_ROWS) {
    // One cell in a text mode, the commonest call, without the others' frame.
    const int o = text_offset(v, row, col);
    v.memory[o] = character;
    v.memory[o + 1] = attribute;
    changed(v);
    return;
  }
  write_cells(v, row, col, character, attribute, count);
}

void video_set_palette(Machine& m, uint8_t id, uint8_t value) {
  VideoState& v = m.video;
  if (id == 0) {
    v.colour_select = uint8_t((v.colour_select & 0xE0) | (value & 0x1F));
  } else if (id == 1) {
    v.colour_select = uint8_t((v.colour_select & 0xDF) | ((value & 1) ? 0x20 : 0));
  } else {
    return;  // the BIOS knows no other palette services
  }
  auto it = std::find_if(v.palette_calls.begin(), v.palette_calls.end(),
                         [&](const PaletteCall& c) { return c.id == id; });
  if (it != v.palette_calls.end()) v.palette_calls.erase(it);
  v.palette_calls.push_back({id, value});
  changed(v);
}

namespace {

// Function 0Eh whatever the character and the cursor.
[[gnu::noinline]] void teletype_any(Machine& m, uint8_t page, uint8_t character, uint8_t colour) {
  VideoState& v = m.video;
  int row = v.cursor_row[page & 7], col = v.cursor_col[page & 7];
  switch (character) {
    case 7: m.host.bell(m); return;
    case 8:
      if (col > 0) --col;
      break;
    case 10: ++row; break;
    case 13: col = 0; break;
    default:
      // A cursor placed off the screen writes nothing there: the graphics
      // modes' cells (and their notes) end with the screen.
      if (is_graphics_mode(v.mode)) {
        if (row < TEXT_ROWS && col < v.columns) write_cell(v, row, col, character, colour);
      } else if (row < TEXT_ROWS) {
        v.memory[text_offset(v, row, col)] = character;
      }
      if (++col >= v.columns) {
        col = 0;
        ++row;
      }
      break;
  }
  if (row >= TEXT_ROWS) {
    // The new bottom line takes the attribute of the cell the cursor is on.
    uint8_t fill = 0;
    if (is_text_mode(v.mode)) fill = v.memory[text_offset(v, TEXT_ROWS - 1, col) + 1];
    video_scroll_up(m, 1, fill, 0, 0, TEXT_ROWS - 1, uint8_t(v.columns - 1));
    row = TEXT_ROWS - 1;
  }
  v.cursor_row[page & 7] = uint8_t(row);
  v.cursor_col[page & 7] = uint8_t(col);
  changed(v);
}

}  // namespace

void video_teletype(Machine& m, uint8_t page, uint8_t character, uint8_t colour) {
  VideoState& v = m.video;
  const int row = v.cursor_row[page & 7], col = v.cursor_col[page & 7];
  // Most characters are not controls, in a text mode, with the cursor
  // staying on its row: they take one store, without the others' frame.
  if (character > 13 && is_text_mode(v.mode) && row < TEXT_ROWS && col + 1 < v.columns) {
    v.memory[text_offset(v, row, col)] = character;
    v.cursor_col[page & 7] = uint8_t(col + 1);
    changed(v);
    return;
  }
  teletype_any(m, page, character, colour);
}

ModeInfo video_get_mode(const Machine& m) {
  return {m.video.mode, m.video.columns, m.video.page};
}

void memory_poke(Machine& m, uint16_t segment, uint16_t offset, uint8_t and_mask,
                 uint8_t xor_value) {
  uint32_t address = uint32_t(segment) * 16 + offset;
  uint32_t video_base = uint32_t(VIDEO_SEGMENT) * 16;
  if (address >= video_base && address < video_base + VIDEO_MEMORY_SIZE) {
    uint8_t& b = m.video.memory[address - video_base];
    b = uint8_t((b & and_mask) ^ xor_value);
    changed(m.video);
    return;
  }
  if (uint8_t* p = dos_memory_at(m, uint16_t(address >> 4), uint16_t(address & 15), 1)) {
    *p = uint8_t((*p & and_mask) ^ xor_value);
  }
}

}  // namespace movilex
