#include "frontends/terminal/plot_marks.h"

#include <algorithm>
#include <array>
#include <utility>

namespace movilex {

namespace {

constexpr int COLUMNS = 80;
constexpr int ROWS = 25;
// A straight line of the frame or the grid crosses most of the picture:
// pieces of at least LINE_PIECE pixels (gaps of LINE_GAP bridged) that
// together make more than LINE_SHARE of its width or height. Pieces,
// because the program's labels are drawn over the frame and cut it, as the
// cross-hair cuts the grid; long ones, so that text is not taken for lines.
constexpr double LINE_SHARE = 0.6;
constexpr int LINE_PIECE = 32;
constexpr int LINE_GAP = 1;
// More changed pixels than this is a new picture, not a cross-hair moved.
constexpr std::size_t MOST_CHANGED = 20000;
constexpr char32_t BRAILLE = 0x2800;
// The braille dots whose column and row add up to an even number: every
// other dot along a line in any direction.
constexpr uint32_t EVERY_OTHER_DOT = 0x01 | 0x04 | 0x10 | 0x80;

// The cross-hair's arms around its centre: three pixels each way.
constexpr std::array<PixelPoint, 12> ARMS{{{0, -1},
                                           {0, -2},
                                           {0, -3},
                                           {0, 1},
                                           {0, 2},
                                           {0, 3},
                                           {-1, 0},
                                           {-2, 0},
                                           {-3, 0},
                                           {1, 0},
                                           {2, 0},
                                           {3, 0}}};
// What must be left alone around it: the centre, the corners between the
// arms, and the pixels just beyond their ends.
constexpr std::array<PixelPoint, 9> AROUND_ARMS{
    {{0, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {0, -4}, {0, 4}, {-4, 0}, {4, 0}}};

class Pixels {
 public:
  Pixels(const std::vector<uint8_t>& values, int width, int height)
      : values_(values), width_(width), height_(height) {}
  uint8_t at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return values_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
  }
  bool lit(int x, int y) const { return at(x, y) != 0; }

 private:
  const std::vector<uint8_t>& values_;
  int width_, height_;
};

// The value the arms around `c` were changed by, when `diff` holds exactly
// a cross-hair there; otherwise 0.
uint8_t cross_at(const Pixels& diff, PixelPoint c) {
  const uint8_t value = diff.at(c.x + ARMS[0].x, c.y + ARMS[0].y);
  if (value == 0) return 0;
  for (const PixelPoint a : ARMS) {
    if (diff.at(c.x + a.x, c.y + a.y) != value) return 0;
  }
  for (const PixelPoint a : AROUND_ARMS) {
    if (diff.at(c.x + a.x, c.y + a.y) != 0) return 0;
  }
  return value;
}

// Marks the pieces of a straight line along one row or column of
// `length` pixels, when they add up to `shortest`. `index(i)` is the
// pixel's place in the picture, `lit(i)` whether it is lit. True when they
// were marked.
template <typename Index, typename Lit>
bool mark_line(int length, int shortest, Index index, Lit lit, std::vector<bool>& marks) {
  std::vector<std::pair<int, int>> pieces;
  int start = -1, last = -1, total = 0;
  auto close_piece = [&] {
    if (start >= 0 && last - start + 1 >= LINE_PIECE) {
      pieces.emplace_back(start, last);
      total += last - start + 1;
    }
    start = last = -1;
  };
  for (int i = 0; i < length; ++i) {
    if (!lit(i)) continue;
    if (start >= 0 && i - last - 1 > LINE_GAP) close_piece();
    if (start < 0) start = i;
    last = i;
  }
  close_piece();
  if (total < shortest) return false;
  for (const auto& [first, end] : pieces) {
    for (int i = first; i <= end; ++i) {
      if (lit(i)) marks[index(i)] = true;
    }
  }
  return true;
}

}  // namespace

std::optional<PixelPoint> CrossHairFinder::update(const IndexedPicture& picture) {
  const std::vector<uint8_t>& now = picture.pixels;
  if (picture.width != width_ || picture.height != height_ || previous_.size() != now.size()) {
    width_ = picture.width;
    height_ = picture.height;
    previous_ = now;
    centre_.reset();
    return centre_;
  }
  std::vector<uint8_t> diff(now.size());
  for (std::size_t i = 0; i < now.size(); ++i) diff[i] = uint8_t(previous_[i] ^ now[i]);
  previous_ = now;
  // Where the cross-hair was, it is taken out again; what is left holds
  // the cross-hair where it is now (where it stayed, too).
  if (centre_) {
    for (const PixelPoint a : ARMS) {
      const int x = centre_->x + a.x, y = centre_->y + a.y;
      if (x >= 0 && y >= 0 && x < width_ && y < height_) {
        diff[std::size_t(y) * std::size_t(width_) + std::size_t(x)] ^= value_;
      }
    }
  }
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < diff.size(); ++i) {
    if (diff[i] != 0) changed.push_back(i);
  }
  centre_.reset();
  if (changed.size() > MOST_CHANGED) return centre_;

  const Pixels d(diff, width_, height_), shown(now, width_, height_);
  int best_shown = -1;
  for (const std::size_t i : changed) {
    // Each changed pixel as the end of the upper arm.
    const PixelPoint c{int(i % std::size_t(width_)), int(i / std::size_t(width_)) + 3};
    const uint8_t value = cross_at(d, c);
    if (value == 0) continue;
    // Of two crosses (one taken away, one drawn, the first not known),
    // the one drawn shows its arms' value on a plain background.
    int arms_shown = 0;
    for (const PixelPoint a : ARMS) arms_shown += shown.at(c.x + a.x, c.y + a.y) == value;
    if (arms_shown > best_shown) {
      best_shown = arms_shown;
      centre_ = c;
      value_ = value;
    }
  }
  return centre_;
}

StraightLines find_straight_lines(const IndexedPicture& picture) {
  const int w = picture.width, h = picture.height;
  const Pixels p(picture.pixels, w, h);
  StraightLines lines;
  lines.all.assign(picture.pixels.size(), false);
  std::vector<bool> across(picture.pixels.size(), false), down(picture.pixels.size(), false);
  std::vector<int> rows, columns;
  for (int y = 0; y < h; ++y) {
    if (mark_line(
            w, int(w * LINE_SHARE), [&](int x) { return std::size_t(y) * std::size_t(w) + x; },
            [&](int x) { return p.lit(x, y); }, across)) {
      rows.push_back(y);
    }
  }
  for (int x = 0; x < w; ++x) {
    if (mark_line(
            h, int(h * LINE_SHARE), [&](int y) { return std::size_t(y) * std::size_t(w) + x; },
            [&](int y) { return p.lit(x, y); }, down)) {
      columns.push_back(x);
    }
  }
  lines.grid.assign(picture.pixels.size(), false);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
      if (!across[i] && !down[i]) continue;
      lines.all[i] = true;
      // The frame: the first and the last line each way.
      const bool frame = (across[i] && (y == rows.front() || y == rows.back())) ||
                         (down[i] && (x == columns.front() || x == columns.back()));
      lines.grid[i] = !frame;
    }
  }
  return lines;
}

std::vector<PlotMarker> find_markers(const IndexedPicture& picture,
                                     const std::vector<bool>& straight_lines) {
  const int w = picture.width, h = picture.height;
  const Pixels p(picture.pixels, w, h);
  auto on_line = [&](int x, int y) { return straight_lines[std::size_t(y) * std::size_t(w) + x]; };
  std::vector<PlotMarker> markers;
  for (int y = 2; y + 2 < h; ++y) {
    for (int x = 2; x + 2 < w; ++x) {
      // A square: its four sides, and not much inside (the curve through
      // the point, not a filled patch).
      bool sides = true;
      for (int k = -2; k <= 2 && sides; ++k) {
        sides = p.lit(x + k, y - 2) && p.lit(x + k, y + 2) && p.lit(x - 2, y + k) &&
                p.lit(x + 2, y + k);
      }
      if (sides && !on_line(x, y)) {
        int inside = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) inside += p.lit(x + dx, y + dy);
        }
        if (inside <= 5) {
          markers.push_back({{x, y}, true, p.at(x - 2, y - 2)});
          continue;
        }
      }
      // A plus sign: a stroke of five each way through a lit centre, that
      // is not where two long lines cross, nor on one.
      if (!p.lit(x, y) || on_line(x, y)) continue;
      bool strokes = true;
      for (int k = -2; k <= 2 && strokes; ++k) strokes = p.lit(x + k, y) && p.lit(x, y + k);
      if (!strokes) continue;
      const int corners =
          p.lit(x - 1, y - 1) + p.lit(x + 1, y - 1) + p.lit(x - 1, y + 1) + p.lit(x + 1, y + 1);
      const bool crossing =
          p.lit(x - 3, y) && p.lit(x + 3, y) && p.lit(x, y - 3) && p.lit(x, y + 3);
      if (corners <= 2 && !crossing) markers.push_back({{x, y}, false, p.at(x, y)});
    }
  }
  return markers;
}

PlotMarks read_plot(const IndexedPicture& picture, CrossHairFinder& cross_hair) {
  PlotMarks marks;
  marks.cross_hair = cross_hair.update(picture);
  StraightLines lines = find_straight_lines(picture);
  marks.markers = find_markers(picture, lines.all);
  marks.grid = std::move(lines.grid);
  return marks;
}

uint8_t lighter_colour(uint8_t colour) {
  if (colour >= 9) return uint8_t(colour - 8);  // the intense colours' normal forms
  if (colour == 7) return 8;                    // light grey to dark grey
  return colour;
}

void mark_cells(const PlotMarks& marks, const IndexedPicture& picture,
                const uint8_t (&colour_of_value)[4], bool ascii, CellGrid* cells) {
  const int w = picture.width;
  const int cell_width = w / COLUMNS, cell_height = picture.height / ROWS;
  if (cell_width == 0 || cell_height == 0) return;
  const Pixels p(picture.pixels, w, picture.height);

  if (!marks.grid.empty()) {
    for (int row = 0; row < ROWS; ++row) {
      for (int col = 0; col < COLUMNS; ++col) {
        int lit = 0, grid = 0;
        for (int y = row * cell_height; y < (row + 1) * cell_height; ++y) {
          for (int x = col * cell_width; x < (col + 1) * cell_width; ++x) {
            if (!p.lit(x, y)) continue;
            ++lit;
            grid += marks.grid[std::size_t(y) * std::size_t(w) + std::size_t(x)];
          }
        }
        if (lit == 0 || grid < lit) continue;
        ShownCell& cell = cells->at(row, col);
        cell.foreground = lighter_colour(cell.foreground);
        if (!ascii && cell.character > BRAILLE && cell.character <= BRAILLE + 0xFF) {
          const uint32_t dots = uint32_t(cell.character - BRAILLE);
          if (dots & EVERY_OTHER_DOT) cell.character = BRAILLE + (dots & EVERY_OTHER_DOT);
        }
      }
    }
  }
  for (const PlotMarker& m : marks.markers) {
    ShownCell& cell = cells->at(m.centre.y / cell_height, m.centre.x / cell_width);
    cell.character = m.square ? (ascii ? U'o' : U'\u25A1') : U'+';  // □
    cell.foreground = colour_of_value[m.value & 3];
  }
  if (marks.cross_hair) {
    const int row = marks.cross_hair->y / cell_height, col = marks.cross_hair->x / cell_width;
    if (row >= 0 && row < ROWS && col >= 0 && col < COLUMNS) cells->at(row, col).reverse = true;
  }
}

}  // namespace movilex
