#include "frontends/terminal/symbol_screen.h"

#include <chafa.h>

#include <bit>
#include <cstring>
#include <string_view>

#include "render/cga_palette.h"

namespace movilex {

namespace {

constexpr int COLUMNS = 80;
constexpr int ROWS = 25;
constexpr int LINES_PER_ROW = 8;
// Each cell stands for 2x4 dots, those of a braille cell: 4x2 pixels of the
// adapter in mode 6, 2x2 in mode 4.
constexpr int DOTS_ACROSS = 2;
constexpr int DOTS_DOWN = 4;
// libchafa looks at a cell as 8x8 pixels; each dot is drawn as 4x2 of them,
// so that it needs no resampling that would blur dots into their neighbours.
constexpr int CHAFA_CELL = 8;
constexpr int PATTERNS_ACROSS = 16;    // the 256 patterns as 16x16 cells
constexpr uint32_t LIT = 0xFFFFFFFF;   // RGBA white, opaque
constexpr uint32_t DARK = 0xFF000000;  // RGBA black, opaque (little-endian bytes R G B A)
constexpr char32_t EMPTY_BRAILLE = 0x2800;
constexpr std::string_view ASCII_STROKES = " .,:;'`-_|/\\+=^\"#*";

// The value that is not 0 found most often among counts[1..15], or 0.
uint8_t most_frequent_lit(const std::array<uint8_t, 16>& counts) {
  uint8_t best = 0;
  for (uint8_t v = 1; v < 16; ++v) {
    if (counts[v] > (best ? counts[best] : 0)) best = v;
  }
  return best;
}

uint8_t pooled(const uint8_t* first, int stride, int block_width, int block_height) {
  std::array<uint8_t, 16> counts{};
  uint8_t any = 0;
  for (int y = 0; y < block_height; ++y) {
    for (int x = 0; x < block_width; ++x) {
      const uint8_t v = first[y * stride + x] & 15;
      any |= v;
      ++counts[v];
    }
  }
  return any ? most_frequent_lit(counts) : 0;
}

// A stroke for lit dots that libchafa found no ASCII for (a line along a
// cell's edge, which no character draws there): a column as a bar, a row
// as a dash by its height, anything else as a dot. Bit dy * 2 + dx.
char32_t ascii_stroke(uint8_t dots) {
  constexpr uint8_t LEFT = 0x55, RIGHT = 0xAA;
  if (std::popcount(uint8_t(dots & LEFT)) >= 3 || std::popcount(uint8_t(dots & RIGHT)) >= 3) {
    return U'|';
  }
  if (dots == 0x03) return U'`';
  if (dots == 0x0C || dots == 0x30) return U'-';
  if (dots == 0xC0) return U'_';
  return U'.';
}

}  // namespace

std::vector<uint8_t> pool_pixels(const std::vector<uint8_t>& pixels, int width, int height,
                                 int block_width, int block_height) {
  const int out_width = width / block_width, out_height = height / block_height;
  std::vector<uint8_t> out(std::size_t(out_width) * out_height, 0);
  for (int by = 0; by < out_height; ++by) {
    for (int bx = 0; bx < out_width; ++bx) {
      out[std::size_t(by) * out_width + bx] =
          pooled(&pixels[std::size_t(by * block_height) * width + bx * block_width], width,
                 block_width, block_height);
    }
  }
  return out;
}

SymbolScreen::SymbolScreen(SymbolSet symbol_set) : symbol_set_(symbol_set) {
  // libchafa matches each cell on its own: asked once for every pattern of
  // dots, it has given every symbol it ever would. The picture goes in as
  // lit and dark only; the colours are taken from the pixels here, exact CGA
  // colours without a search.
  chafa_set_n_threads(1);
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, PATTERNS_ACROSS, PATTERNS_ACROSS);
  chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_FGBG);
  chafa_canvas_config_set_fg_color(config, 0xFFFFFF);
  chafa_canvas_config_set_bg_color(config, 0x000000);
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  chafa_canvas_config_set_work_factor(config, 0.1f);
  ChafaSymbolMap* map = chafa_symbol_map_new();
  if (symbol_set == SymbolSet::ASCII) {
    // Strokes and dots only: a letter among the lines of a plot reads as
    // text that is not there.
    for (const char c : ASCII_STROKES) chafa_symbol_map_add_by_range(map, gunichar(c), gunichar(c));
  } else {
    chafa_symbol_map_add_by_tags(
        map, ChafaSymbolTags(CHAFA_SYMBOL_TAG_BRAILLE | CHAFA_SYMBOL_TAG_SPACE));
  }
  chafa_canvas_config_set_symbol_map(config, map);
  chafa_symbol_map_unref(map);
  ChafaCanvas* canvas = chafa_canvas_new(config);

  constexpr int SIDE = PATTERNS_ACROSS * CHAFA_CELL;
  std::vector<uint32_t> rgba(std::size_t(SIDE) * SIDE, DARK);
  for (int pattern = 0; pattern < 256; ++pattern) {
    const int left = pattern % PATTERNS_ACROSS * CHAFA_CELL,
              top = pattern / PATTERNS_ACROSS * CHAFA_CELL;
    for (int y = 0; y < CHAFA_CELL; ++y) {
      for (int x = 0; x < CHAFA_CELL; ++x) {
        const int dot =
            (y / (CHAFA_CELL / DOTS_DOWN)) * DOTS_ACROSS + x / (CHAFA_CELL / DOTS_ACROSS);
        if (pattern & (1 << dot)) rgba[std::size_t(top + y) * SIDE + left + x] = LIT;
      }
    }
  }
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED,
                               reinterpret_cast<const uint8_t*>(rgba.data()), SIDE, SIDE, SIDE * 4);
  for (int pattern = 0; pattern < 256; ++pattern) {
    const char32_t c =
        chafa_canvas_get_char_at(canvas, pattern % PATTERNS_ACROSS, pattern / PATTERNS_ACROSS);
    symbols_[std::size_t(pattern)] = pattern == 0 || c == EMPTY_BRAILLE ? U' ' : c;
    if (symbol_set == SymbolSet::ASCII && pattern != 0 && c == U' ') {
      symbols_[std::size_t(pattern)] = ascii_stroke(uint8_t(pattern));
    }
  }
  chafa_canvas_unref(canvas);
  chafa_canvas_config_unref(config);
}

void SymbolScreen::draw_cell(const IndexedPicture& native, const VideoState& video, int row,
                             int col) {
  const PixelColours pixel = pixel_colours(video.mode, video.colour_select);
  const uint8_t background = pixel.count ? pixel.colour[0] : 0;
  const int dot_width = native.width / COLUMNS / DOTS_ACROSS;
  const int dot_height = LINES_PER_ROW / DOTS_DOWN;
  std::array<uint8_t, 16> counts{};
  uint8_t dots = 0;
  for (int dy = 0; dy < DOTS_DOWN; ++dy) {
    for (int dx = 0; dx < DOTS_ACROSS; ++dx) {
      const int x = (col * DOTS_ACROSS + dx) * dot_width;
      const int y = row * LINES_PER_ROW + dy * dot_height;
      const uint8_t v = pooled(&native.pixels[std::size_t(y) * native.width + x], native.width,
                               dot_width, dot_height);
      ++counts[v];
      if (v) dots |= uint8_t(1 << (dy * DOTS_ACROSS + dx));
    }
  }
  const uint8_t lit = most_frequent_lit(counts);
  ShownCell& cell = picture_.at(row, col);
  cell.character = symbols_[dots];
  cell.foreground = lit && pixel.count ? pixel.colour[lit & (pixel.count - 1)] : background;
  cell.background = background;
  cell.blink = false;
  cell.reverse = false;
}

void SymbolScreen::render(const VideoState& video, CellGrid* grid) {
  const bool all = !valid_ || video.mode != mode_ || video.colour_select != colour_select_;
  // A byte of display memory is one cell of the 80-column grid in both
  // graphics modes: eight pixels of mode 6, four of mode 4.
  std::array<std::array<bool, COLUMNS>, ROWS> changed{};
  bool any = all;
  for (int y = 0; y < GRAPHICS_LINES && !all; ++y) {
    const int offset = scan_line_offset(y);
    const uint8_t* now = &video.memory[std::size_t(offset)];
    const uint8_t* before = &memory_[std::size_t(offset)];
    if (std::memcmp(now, before, GRAPHICS_LINE_BYTES) == 0) continue;
    for (int i = 0; i < GRAPHICS_LINE_BYTES; ++i) {
      if (now[i] != before[i]) changed[y / LINES_PER_ROW][i] = any = true;
    }
  }
  if (any) {
    const IndexedPicture native = render_indexed(video, 1, 1);
    for (int row = 0; row < ROWS; ++row) {
      for (int col = 0; col < COLUMNS; ++col) {
        if (all || changed[row][col]) draw_cell(native, video, row, col);
      }
    }
    valid_ = true;
    mode_ = video.mode;
    colour_select_ = video.colour_select;
    memory_ = video.memory;
    plot_.read(native);
  }

  // The plot's marks, where the program's text leaves room for them, and
  // the text over the picture.
  const PixelColours pixel = pixel_colours(video.mode, video.colour_select);
  uint8_t colours[4] = {};
  for (uint8_t v = 0; v < 4; ++v)
    colours[v] = pixel.count ? pixel.colour[v & (pixel.count - 1)] : 7;
  *grid = picture_;
  mark_cells(plot_.marks(), colours, symbol_set_ == SymbolSet::ASCII, graphics_text_cells(video),
             grid);
  overlay_graphics_text(video, grid);
}

}  // namespace movilex
