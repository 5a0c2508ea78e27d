#include "frontends/terminal/symbol_screen.h"

#include <chafa.h>

#include <array>
#include <cstring>

#include "platform/codepage437.h"
#include "render/cga_palette.h"
#include "render/picture.h"

namespace movilex {

namespace {

constexpr int COLUMNS = 80;
constexpr int ROWS = 25;
// Each cell stands for 2x4 pooled pixels, the dots of a braille cell: 4x2
// pixels of the adapter in mode 6, 2x2 in mode 4.
constexpr int DOTS_ACROSS = 2;
constexpr int DOTS_DOWN = 4;
constexpr int POOLED_WIDTH = COLUMNS * DOTS_ACROSS;
constexpr int POOLED_HEIGHT = ROWS * DOTS_DOWN;
// libchafa looks at a cell as 8x8 pixels; handing it the picture at that
// resolution spares it a resampling that would blur dots into their
// neighbours.
constexpr int CANVAS_WIDTH = COLUMNS * 8;
constexpr int CANVAS_HEIGHT = ROWS * 8;
constexpr uint32_t LIT = 0xFFFFFFFF;   // RGBA white, opaque
constexpr uint32_t DARK = 0xFF000000;  // RGBA black, opaque (little-endian bytes R G B A)
constexpr char32_t EMPTY_BRAILLE = 0x2800;

// The value that is not 0 found most often among counts[1..15], or 0.
uint8_t most_frequent_lit(const std::array<uint8_t, 16>& counts) {
  uint8_t best = 0;
  for (uint8_t v = 1; v < 16; ++v) {
    if (counts[v] > (best ? counts[best] : 0)) best = v;
  }
  return best;
}

}  // namespace

std::vector<uint8_t> pool_pixels(const std::vector<uint8_t>& pixels, int width, int height,
                                 int block_width, int block_height) {
  const int out_width = width / block_width, out_height = height / block_height;
  std::vector<uint8_t> out(std::size_t(out_width) * out_height, 0);
  for (int by = 0; by < out_height; ++by) {
    for (int bx = 0; bx < out_width; ++bx) {
      const uint8_t* first = &pixels[std::size_t(by * block_height) * width + bx * block_width];
      uint8_t any = 0;
      for (int y = 0; y < block_height; ++y) {
        for (int x = 0; x < block_width; ++x) any |= first[y * width + x];
      }
      if ((any & 15) == 0) continue;  // most of a plot is background
      std::array<uint8_t, 16> counts{};
      for (int y = 0; y < block_height; ++y) {
        for (int x = 0; x < block_width; ++x) ++counts[first[y * width + x] & 15];
      }
      out[std::size_t(by) * out_width + bx] = most_frequent_lit(counts);
    }
  }
  return out;
}

SymbolScreen::SymbolScreen() {
  // One frame is a few milliseconds of work; handing it to threads costs
  // more than it saves.
  chafa_set_n_threads(1);
  // The picture goes in as lit and dark only; libchafa matches each cell's
  // pattern to a braille symbol, and the colours are taken from the pooled
  // pixels here, exact CGA colours without a search.
  config_ = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config_, COLUMNS, ROWS);
  chafa_canvas_config_set_canvas_mode(config_, CHAFA_CANVAS_MODE_FGBG);
  chafa_canvas_config_set_fg_color(config_, 0xFFFFFF);
  chafa_canvas_config_set_bg_color(config_, 0x000000);
  chafa_canvas_config_set_dither_mode(config_, CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_preprocessing_enabled(config_, FALSE);
  chafa_canvas_config_set_work_factor(config_, 0.1f);
  ChafaSymbolMap* symbols = chafa_symbol_map_new();
  chafa_symbol_map_add_by_tags(symbols,
                               ChafaSymbolTags(CHAFA_SYMBOL_TAG_BRAILLE | CHAFA_SYMBOL_TAG_SPACE));
  chafa_canvas_config_set_symbol_map(config_, symbols);
  chafa_symbol_map_unref(symbols);
  canvas_ = chafa_canvas_new(config_);
  rgba_.resize(std::size_t(CANVAS_WIDTH) * CANVAS_HEIGHT * 4);
}

SymbolScreen::~SymbolScreen() {
  if (canvas_) chafa_canvas_unref(canvas_);
  if (config_) chafa_canvas_config_unref(config_);
}

void SymbolScreen::render(const VideoState& video, CellGrid* grid) {
  grid->columns = COLUMNS;
  const IndexedPicture native = render_indexed(video, 1, 1);
  const PixelColours pixel = pixel_colours(video.mode, video.colour_select);
  const uint8_t background = pixel.count ? pixel.colour[0] : 0;
  auto colour_of_value = [&](uint8_t v) -> uint8_t {
    return pixel.count ? pixel.colour[v & (pixel.count - 1)] : 7;
  };

  const std::vector<uint8_t> pooled =
      pool_pixels(native.pixels, native.width, native.height, native.width / POOLED_WIDTH,
                  native.height / POOLED_HEIGHT);

  constexpr int REPEAT_X = CANVAS_WIDTH / POOLED_WIDTH, REPEAT_Y = CANVAS_HEIGHT / POOLED_HEIGHT;
  std::array<uint32_t, CANVAS_WIDTH> line{};
  for (int py = 0; py < POOLED_HEIGHT; ++py) {
    const uint8_t* from = &pooled[std::size_t(py) * POOLED_WIDTH];
    for (int px = 0; px < POOLED_WIDTH; ++px) {
      const uint32_t c = from[px] ? LIT : DARK;
      for (int k = 0; k < REPEAT_X; ++k) line[px * REPEAT_X + k] = c;
    }
    for (int k = 0; k < REPEAT_Y; ++k) {
      std::memcpy(&rgba_[std::size_t(py * REPEAT_Y + k) * CANVAS_WIDTH * 4], line.data(),
                  sizeof line);
    }
  }
  chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba_.data(), CANVAS_WIDTH,
                               CANVAS_HEIGHT, CANVAS_WIDTH * 4);

  for (int row = 0; row < ROWS; ++row) {
    for (int col = 0; col < COLUMNS; ++col) {
      std::array<uint8_t, 16> counts{};
      for (int y = 0; y < DOTS_DOWN; ++y) {
        const uint8_t* dots = &pooled[std::size_t(row * DOTS_DOWN + y) * POOLED_WIDTH];
        for (int x = 0; x < DOTS_ACROSS; ++x) ++counts[dots[col * DOTS_ACROSS + x] & 15];
      }
      const uint8_t lit = most_frequent_lit(counts);
      ShownCell& cell = grid->at(row, col);
      cell.character = chafa_canvas_get_char_at(canvas_, col, row);
      if (lit == 0 || cell.character == EMPTY_BRAILLE) cell.character = U' ';
      cell.foreground = lit ? colour_of_value(lit) : background;
      cell.background = background;
      cell.blink = false;
    }
  }

  // The character grid's text over the picture.
  const int text_columns = columns_of_mode(video.mode);
  const int cells_per_character = COLUMNS / text_columns;
  for (int row = 0; row < ROWS; ++row) {
    for (int c = 0; c < text_columns; ++c) {
      const CellNote& note = video.notes[row * MAX_COLUMNS + c];
      if (note.character == 0) continue;
      for (int k = 0; k < cells_per_character; ++k) {
        ShownCell& cell = grid->at(row, c * cells_per_character + k);
        cell.character = k == 0 ? cp437_to_unicode(note.character) : U' ';
        cell.foreground = colour_of_value(note.colour);
        cell.background = background;
        cell.blink = false;
      }
    }
  }
}

}  // namespace movilex
