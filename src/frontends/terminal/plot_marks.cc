#include "frontends/terminal/plot_marks.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <utility>

#include "platform/plot_shapes.h"

namespace movilex {

namespace {

constexpr int COLUMNS = 80;
constexpr int ROWS = 25;
// A straight line of the frame or the grid crosses most of the picture:
// pieces of at least LINE_PIECE pixels (gaps of LINE_GAP bridged) that
// together make more than LINE_SHARE of its width or height. Pieces,
// because the program's labels are drawn over the frame and cut it; long
// ones, so that text is not taken for lines.
constexpr double LINE_SHARE = 0.6;
constexpr int LINE_PIECE = 32;
constexpr int LINE_GAP = 1;
// More changed pixels than this is a new picture, not a cross-hair moved.
constexpr std::size_t MOST_CHANGED = 20000;
constexpr char32_t BRAILLE = 0x2800;
// The braille dots whose column and row add up to an even number: every
// other dot along a line in any direction.
constexpr uint32_t EVERY_OTHER_DOT = 0x01 | 0x04 | 0x10 | 0x80;
// A pixel's part in the straight lines, one bit a direction.
constexpr uint8_t ACROSS = 1, DOWN = 2;
// Markers are looked for again block by block where the picture changed.
constexpr int BLOCK = 8;

int sign(int v) {
  return (v > 0) - (v < 0);
}

struct Stroke {
  PixelPoint from, to;       // its end pixels
  PixelPoint before, after;  // the pixels just beyond them
  uint8_t direction;         // ACROSS or DOWN
};

template <std::size_t N>
std::array<Stroke, N> strokes_of(const std::array<ShapeStroke, N>& shape) {
  std::array<Stroke, N> out{};
  for (std::size_t k = 0; k < N; ++k) {
    const ShapeStroke& s = shape[k];
    const int dx = sign(s.x1 - s.x0), dy = sign(s.y1 - s.y0);
    out[k] = {{s.x0, s.y0},
              {s.x1, s.y1},
              {s.x0 - dx, s.y0 - dy},
              {s.x1 + dx, s.y1 + dy},
              dy == 0 ? ACROSS : DOWN};
  }
  return out;
}

template <std::size_t N>
std::vector<PixelPoint> pixels_of(const std::array<Stroke, N>& strokes) {
  std::vector<PixelPoint> out;
  for (const Stroke& s : strokes) {
    const int dx = sign(s.to.x - s.from.x), dy = sign(s.to.y - s.from.y);
    for (PixelPoint p = s.from;; p = {p.x + dx, p.y + dy}) {
      out.push_back(p);
      if (p == s.to) break;
    }
  }
  return out;
}

// The shapes as the plotter draws them, and what is read around them.
struct Shapes {
  std::array<Stroke, CROSS_HAIR_ARMS.size()> arm_strokes = strokes_of(CROSS_HAIR_ARMS);
  std::vector<PixelPoint> arms = pixels_of(arm_strokes);
  // What must be left alone around the cross-hair: the centre, the corners
  // between the arms, and the pixels just beyond their ends.
  std::vector<PixelPoint> around_arms;
  std::array<Stroke, PLUS_MARKER.size()> plus_strokes = strokes_of(PLUS_MARKER);
  std::vector<PixelPoint> plus = pixels_of(plus_strokes);
  std::vector<PixelPoint> square;
  // A pixel of both markers that the plotter never drops: left of the
  // centre on its row, so that most places are passed over at one look.
  PixelPoint shared;
  // How far from a centre a marker's test looks, and how far the plus sign
  // reaches.
  int reach = 0;
  int plus_reach = 0;

  bool in_plus(int dx, int dy) const {
    return std::find(plus.begin(), plus.end(), PixelPoint{dx, dy}) != plus.end();
  }
  bool in_square(int dx, int dy) const {
    return std::find(square.begin(), square.end(), PixelPoint{dx, dy}) != square.end();
  }

  Shapes() {
    around_arms = {{0, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const Stroke& s : arm_strokes) around_arms.push_back(s.after);
    constexpr int r = SQUARE_MARKER_REACH;
    for (int k = -r; k <= r; ++k) square.insert(square.end(), {{k, -r}, {k, r}, {-r, k}, {r, k}});
    for (const PixelPoint o : plus) {
      if (o.y == 0 && o.x < 0 && in_square(o.x, o.y)) shared = o;
    }
    for (const PixelPoint o : plus)
      plus_reach = std::max({plus_reach, std::abs(o.x), std::abs(o.y)});
    // The plus signs beside a plus sign (markers_at), one pixel off; the
    // pixels just beyond their strokes' ends (attached); the squares around
    // those, and their outlines.
    reach = 1 + (plus_reach + 2) + 2 * r;
  }
};

const Shapes& shapes() {
  static const Shapes s;
  return s;
}

// Pixel values by position, 0 outside the picture.
struct View {
  const uint8_t* values;
  int width, height;
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  uint8_t at(int x, int y) const {
    return inside(x, y) ? values[std::size_t(y) * std::size_t(width) + std::size_t(x)] : 0;
  }
  bool lit(int x, int y) const { return at(x, y) != 0; }
  // The plotter drops the pixels of a marker that reach above the screen or
  // past its right edge: there they count as drawn.
  bool lit_or_lost(int x, int y) const {
    if (y < 0 || x >= width) return true;
    return lit(x, y);
  }
};

// The value the arms around `c` were changed by, when `diff` holds exactly
// a cross-hair there; otherwise 0.
uint8_t cross_at(const View& diff, PixelPoint c) {
  const Shapes& s = shapes();
  const uint8_t value = diff.at(c.x + s.arms[0].x, c.y + s.arms[0].y);
  if (value == 0) return 0;
  for (const PixelPoint a : s.arms) {
    if (diff.at(c.x + a.x, c.y + a.y) != value) return 0;
  }
  for (const PixelPoint a : s.around_arms) {
    if (diff.at(c.x + a.x, c.y + a.y) != 0) return 0;
  }
  return value;
}

// Marks the pieces of a straight line along one row or column of `length`
// pixels, when they add up to `shortest`: `lit(i)` says whether pixel i is
// lit, `mark(i)` marks it. True when there is a line.
template <typename Lit, typename Mark>
bool mark_line(int length, int shortest, Lit lit, Mark mark,
               std::vector<std::pair<int, int>>& pieces) {
  pieces.clear();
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
      if (lit(i)) mark(i);
    }
  }
  return true;
}

}  // namespace

// Everything read from the pictures so far. `clean` is the picture without
// the cross-hair, which is what the lines and markers are read from;
// `seen` the picture as it came, which the cells are drawn from.
struct PlotReader::Analysis {
  int w = 0, h = 0;
  std::vector<uint8_t> seen, clean, flags;
  std::vector<uint8_t> row_line, column_line;
  // Lit pixels of `clean` in each row and column: fewer than a line needs,
  // and a row or column that was no line stays none.
  std::vector<int> row_lit, column_lit;
  int top = -1, bottom = -1, left = -1, right = -1;  // the frame
  PlotMarks marks;

  // Work space, kept between pictures.
  std::vector<uint8_t> diff, scratch, dirty_blocks, dirty_cells, rows, columns;
  std::vector<int> raw_changed, clean_changed, flag_changed, touched;
  std::vector<std::pair<int, int>> pieces;
  struct Extent {
    int left, top, right, bottom;
  };
  std::vector<Extent> changed_extent;
  std::vector<std::size_t> changed_blocks;

  std::size_t index(int x, int y) const { return std::size_t(y) * std::size_t(w) + std::size_t(x); }
  View view(const std::vector<uint8_t>& v) const { return {v.data(), w, h}; }

  void whole(const std::vector<uint8_t>& pixels, int width, int height,
             std::optional<CrossHair> cross_hair);
  void next(const IndexedPicture& picture);

  void lines_of_row(int y, std::vector<int>* changed);
  void lines_of_column(int x, std::vector<int>* changed);
  bool find_frame();
  bool grid_pixel(int x, int y) const;
  bool grid_cell(int row, int col) const;
  bool attached(int x, int y) const;
  bool stray(int x, int y) const;
  uint8_t square_at(int x, int y) const;
  bool plus_at(int x, int y, bool with_square) const;
  void markers_at(int x, int y, std::vector<PlotMarker>& out) const;
  void scan_markers(int x0, int y0, int x1, int y1);
  void all_marks();
  void follow_cross_hair(const uint8_t* now);
  bool in_cross_hair(int i) const;
};

void PlotReader::Analysis::lines_of_row(int y, std::vector<int>* changed) {
  const View p = view(clean);
  uint8_t* f = &flags[index(0, y)];
  if (changed) {
    scratch.resize(std::size_t(w));
    for (int x = 0; x < w; ++x) scratch[std::size_t(x)] = f[x] & ACROSS;
  }
  for (int x = 0; x < w; ++x) f[x] &= uint8_t(~ACROSS);
  row_line[std::size_t(y)] = mark_line(
      w, int(w * LINE_SHARE), [&](int x) { return p.lit(x, y); }, [&](int x) { f[x] |= ACROSS; },
      pieces);
  if (!changed) return;
  for (int x = 0; x < w; ++x) {
    if ((f[x] & ACROSS) != scratch[std::size_t(x)]) changed->push_back(int(index(x, y)));
  }
}

void PlotReader::Analysis::lines_of_column(int x, std::vector<int>* changed) {
  const View p = view(clean);
  if (changed) {
    scratch.resize(std::size_t(h));
    for (int y = 0; y < h; ++y) scratch[std::size_t(y)] = flags[index(x, y)] & DOWN;
  }
  for (int y = 0; y < h; ++y) flags[index(x, y)] &= uint8_t(~DOWN);
  column_line[std::size_t(x)] = mark_line(
      h, int(h * LINE_SHARE), [&](int y) { return p.lit(x, y); },
      [&](int y) { flags[index(x, y)] |= DOWN; }, pieces);
  if (!changed) return;
  for (int y = 0; y < h; ++y) {
    if ((flags[index(x, y)] & DOWN) != scratch[std::size_t(y)]) {
      changed->push_back(int(index(x, y)));
    }
  }
}

// The frame: the first and the last line each way. True when it moved.
bool PlotReader::Analysis::find_frame() {
  auto first = [](const std::vector<uint8_t>& v) {
    const auto it = std::find(v.begin(), v.end(), 1);
    return it == v.end() ? -1 : int(it - v.begin());
  };
  auto last = [](const std::vector<uint8_t>& v) {
    const auto it = std::find(v.rbegin(), v.rend(), 1);
    return it == v.rend() ? -1 : int(v.rend() - it - 1);
  };
  const int t = first(row_line), b = last(row_line), l = first(column_line), r = last(column_line);
  const bool moved = t != top || b != bottom || l != left || r != right;
  top = t, bottom = b, left = l, right = r;
  return moved;
}

bool PlotReader::Analysis::grid_pixel(int x, int y) const {
  const uint8_t f = flags[index(x, y)];
  if (f == 0) return false;
  const bool frame =
      ((f & ACROSS) && (y == top || y == bottom)) || ((f & DOWN) && (x == left || x == right));
  return !frame;
}

bool PlotReader::Analysis::grid_cell(int row, int col) const {
  const int cw = marks.cell_width, ch = marks.cell_height;
  int lit = 0, grid = 0;
  for (int y = row * ch; y < (row + 1) * ch; ++y) {
    for (int x = col * cw; x < (col + 1) * cw; ++x) {
      if (seen[index(x, y)] == 0) continue;
      ++lit;
      grid += grid_pixel(x, y);
    }
  }
  return lit > 0 && grid == lit;
}

// Whether a curve leaves the plus sign at (x, y): a lit pixel between its
// strokes, or one just beyond a stroke's end, that no straight line and no
// square explains.
bool PlotReader::Analysis::attached(int x, int y) const {
  const Shapes& s = shapes();
  const int r = SQUARE_MARKER_REACH;
  auto curve = [&](int px, int py) {
    if (!stray(px, py)) return false;
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) {
        if (square_at(px - dx, py - dy)) return false;
      }
    }
    return true;
  };
  for (int dy = -s.plus_reach; dy <= s.plus_reach; ++dy) {
    for (int dx = -s.plus_reach; dx <= s.plus_reach; ++dx) {
      if (!s.in_plus(dx, dy) && curve(x + dx, y + dy)) return true;
    }
  }
  for (const Stroke& k : s.plus_strokes) {
    for (const PixelPoint end : {k.before, k.after}) {
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int px = end.x + dx, py = end.y + dy;
          if (std::max(std::abs(px), std::abs(py)) > s.plus_reach && curve(x + px, y + py)) {
            return true;
          }
        }
      }
    }
  }
  return false;
}

// A square: its outline, and little inside it (the curves through the
// point, not a filled patch). Its pixel value, or 0 when there is none.
uint8_t PlotReader::Analysis::square_at(int x, int y) const {
  const View p = view(clean);
  if (!p.inside(x, y)) return 0;
  uint8_t value = 0;
  for (const PixelPoint o : shapes().square) {
    if (!p.lit_or_lost(x + o.x, y + o.y)) return 0;
    if (value == 0) value = p.at(x + o.x, y + o.y);
  }
  const int inside =
      stray(x - 1, y - 1) + stray(x + 1, y - 1) + stray(x - 1, y + 1) + stray(x + 1, y + 1);
  return inside <= 3 ? value : 0;
}

bool PlotReader::Analysis::stray(int x, int y) const {
  return view(clean).lit(x, y) && flags[index(x, y)] == 0;
}

// A plus sign: its strokes through a lit centre, with little lit between
// them (the curves that meet there: up to four where a square stands on the
// same point, for the two sets' curves).
bool PlotReader::Analysis::plus_at(int x, int y, bool with_square) const {
  const Shapes& s = shapes();
  const View p = view(clean);
  if (!p.lit(x, y)) return false;
  // With both its upper and its right arm cut off, a plus sign on the
  // screen's top right corner is no more than the corner of two lines.
  if (y - s.plus_reach < 0 && x + s.plus_reach >= w) return false;
  for (const PixelPoint o : s.plus) {
    if (!p.lit_or_lost(x + o.x, y + o.y)) return false;
  }
  const int corners =
      stray(x - 1, y - 1) + stray(x + 1, y - 1) + stray(x - 1, y + 1) + stray(x + 1, y + 1);
  if (corners > (with_square ? 4 : 2)) return false;
  // Where a stroke goes on beyond both its ends, something longer passes
  // through: with both, two lines or curves cross here.
  auto through = [&](const Stroke& k) {
    return p.lit(x + k.before.x, y + k.before.y) && p.lit(x + k.after.x, y + k.after.y);
  };
  if (std::all_of(s.plus_strokes.begin(), s.plus_strokes.end(), through)) return false;
  const uint8_t on = flags[index(x, y)];
  if (on == 0) return true;
  // On the frame's corner both lines end here, and the marker reaches
  // beyond both; where two straight lines meet anywhere else, one of them
  // goes on both ways.
  if (on == (ACROSS | DOWN)) {
    return std::none_of(s.plus_strokes.begin(), s.plus_strokes.end(), through);
  }
  // On one straight line, the other stroke crosses it, and is not a piece
  // of something wider: two curves crossing on the line, or the side of a
  // square, whose neighbours go along beside the stroke's both ends.
  for (const Stroke& k : s.plus_strokes) {
    if (k.direction == on) continue;
    if (through(k)) return false;
    const PixelPoint side = k.direction == ACROSS ? PixelPoint{0, 1} : PixelPoint{1, 0};
    // Inside the frame a flat curve crossing a grid or zero line makes
    // such a stroke too, a piece of a longer run that goes on beyond one of
    // its ends; nothing goes on beyond the frame's edges.
    const bool frame_edge = on == ACROSS ? (y == top || y == bottom) : (x == left || x == right);
    if (!frame_edge &&
        (stray(x + k.before.x, y + k.before.y) || stray(x + k.after.x, y + k.after.y))) {
      return false;
    }
    for (const int d : {-1, 1}) {
      if (with_square) break;
      if (stray(x + k.from.x + d * side.x, y + k.from.y + d * side.y) &&
          stray(x + k.to.x + d * side.x, y + k.to.y + d * side.y)) {
        return false;
      }
    }
    // Across the frame's bottom and left edges the ticks cross it too; a
    // marker is told from a tick by the curve that leaves it.
    const bool tick_edge = (on == ACROSS && y == bottom) || (on == DOWN && x == left);
    const bool ends =
        !p.lit(x + k.before.x, y + k.before.y) && !p.lit(x + k.after.x, y + k.after.y);
    if (tick_edge && ends && !attached(x, y)) return false;
  }
  // The side of a square that reaches above the screen is cut short: not a
  // plus sign either.
  for (const PixelPoint o : s.square) {
    if (square_at(x - o.x, y - o.y)) return false;
  }
  return true;
}

void PlotReader::Analysis::scan_markers(int x0, int y0, int x1, int y1) {
  // The plotter's markers stand in the frame (points beyond it are held on
  // its edges) or beside it, never below it, where the text rows are.
  if (bottom >= 0) y1 = std::min(y1, bottom + 1);
  const PixelPoint shared = shapes().shared;
  x0 = std::max(x0, -shared.x);
  for (int y = y0; y < y1; ++y) {
    const uint8_t* row = &clean[index(0, y + shared.y)];
    for (int x = x0; x < x1; ++x) {
      if (row[x + shared.x] != 0) markers_at(x, y, marks.markers);
    }
  }
}

void PlotReader::Analysis::markers_at(int x, int y, std::vector<PlotMarker>& out) const {
  const uint8_t square = square_at(x, y);
  if (square) out.push_back({{x, y}, true, square});
  if (!plus_at(x, y, square != 0)) return;
  // A plus sign just off a straight line makes one on the line beside it,
  // of the line and its own stroke: the one off the line is the marker. A
  // curve beside a marker's stroke across a line makes a second one on the
  // line: of such neighbours the first, row by row, is kept.
  if (flags[index(x, y)] != 0) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if ((dx == 0 && dy == 0) || !view(clean).inside(nx, ny)) continue;
        const bool earlier = dy < 0 || (dy == 0 && dx < 0);
        if (flags[index(nx, ny)] != 0 && !earlier) continue;
        if (plus_at(nx, ny, square_at(nx, ny) != 0)) return;
      }
    }
  }
  out.push_back({{x, y}, false, view(clean).at(x, y)});
}

void PlotReader::Analysis::all_marks() {
  marks.markers.clear();
  if (marks.cell_width == 0 || marks.cell_height == 0) return;
  scan_markers(0, 0, w, h);
  for (int row = 0; row < ROWS; ++row) {
    for (int col = 0; col < COLUMNS; ++col) {
      marks.grid_cells[std::size_t(row * COLUMNS + col)] = grid_cell(row, col);
    }
  }
}

void PlotReader::Analysis::whole(const std::vector<uint8_t>& pixels, int width, int height,
                                 std::optional<CrossHair> cross_hair) {
  w = width, h = height;
  seen = pixels;
  clean = pixels;
  marks = {};
  marks.cross_hair = cross_hair;
  if (cross_hair) {
    for (const PixelPoint a : shapes().arms) {
      const int x = cross_hair->centre.x + a.x, y = cross_hair->centre.y + a.y;
      if (view(clean).inside(x, y)) clean[index(x, y)] ^= cross_hair->value;
    }
  }
  flags.assign(pixels.size(), 0);
  row_line.assign(std::size_t(h), 0);
  column_line.assign(std::size_t(w), 0);
  row_lit.assign(std::size_t(h), 0);
  column_lit.assign(std::size_t(w), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool lit = clean[index(x, y)] != 0;
      row_lit[std::size_t(y)] += lit;
      column_lit[std::size_t(x)] += lit;
    }
  }
  for (int y = 0; y < h; ++y) lines_of_row(y, nullptr);
  for (int x = 0; x < w; ++x) lines_of_column(x, nullptr);
  top = bottom = left = right = -1;
  find_frame();
  marks.cell_width = w / COLUMNS;
  marks.cell_height = h / ROWS;
  marks.grid_cells.assign(std::size_t(ROWS * COLUMNS), false);
  all_marks();
  diff.assign(pixels.size(), 0);
}

bool PlotReader::Analysis::in_cross_hair(int i) const {
  if (!marks.cross_hair) return false;
  const int dx = i % w - marks.cross_hair->centre.x, dy = i / w - marks.cross_hair->centre.y;
  const auto& arms = shapes().arms;
  return std::find(arms.begin(), arms.end(), PixelPoint{dx, dy}) != arms.end();
}

// Where the cross-hair was, it is taken out of the difference between the
// two pictures; what is left holds the cross-hair where it is now (where it
// stayed, too).
void PlotReader::Analysis::follow_cross_hair(const uint8_t* now) {
  const std::optional<CrossHair> before = marks.cross_hair;
  touched = raw_changed;
  for (const int i : raw_changed) diff[std::size_t(i)] = uint8_t(seen[std::size_t(i)] ^ now[i]);
  if (before) {
    for (const PixelPoint a : shapes().arms) {
      const int x = before->centre.x + a.x, y = before->centre.y + a.y;
      if (!view(diff).inside(x, y)) continue;
      diff[index(x, y)] ^= before->value;
      touched.push_back(int(index(x, y)));
    }
  }
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  std::size_t changed = 0;
  for (const int i : touched) changed += diff[std::size_t(i)] != 0;

  marks.cross_hair.reset();
  if (changed <= MOST_CHANGED) {
    const View d = view(diff), shown{now, w, h};
    int best_shown = -1;
    for (const int i : touched) {
      if (diff[std::size_t(i)] == 0) continue;
      // Each changed pixel as the end of the upper arm.
      const PixelPoint arm_end = shapes().arm_strokes[0].to;
      const PixelPoint c{i % w - arm_end.x, i / w - arm_end.y};
      const uint8_t value = cross_at(d, c);
      if (value == 0) continue;
      // Of two crosses (one taken away, one drawn, the first not known),
      // the one drawn shows its arms' value on a plain background.
      int arms_shown = 0;
      for (const PixelPoint a : shapes().arms)
        arms_shown += shown.at(c.x + a.x, c.y + a.y) == value;
      if (arms_shown > best_shown) {
        best_shown = arms_shown;
        marks.cross_hair = CrossHair{c, value};
      }
    }
  }
  for (const int i : touched) diff[std::size_t(i)] = 0;
}

void PlotReader::Analysis::next(const IndexedPicture& picture) {
  if (picture.width != w || picture.height != h || picture.pixels.size() != seen.size()) {
    whole(picture.pixels, picture.width, picture.height, std::nullopt);
    return;
  }
  const uint8_t* now = picture.pixels.data();
  raw_changed.clear();
  for (int y = 0; y < h; ++y) {
    const std::size_t row = index(0, y);
    if (std::memcmp(now + row, seen.data() + row, std::size_t(w)) == 0) continue;
    // Eight pixels at a time: a step changes a few pixels of a row.
    int x = 0;
    for (; x + 8 <= w; x += 8) {
      if (std::memcmp(now + row + std::size_t(x), seen.data() + row + std::size_t(x), 8) == 0) {
        continue;
      }
      for (int k = x; k < x + 8; ++k) {
        if (now[row + std::size_t(k)] != seen[row + std::size_t(k)]) {
          raw_changed.push_back(int(row) + k);
        }
      }
    }
    for (; x < w; ++x) {
      if (now[row + std::size_t(x)] != seen[row + std::size_t(x)]) {
        raw_changed.push_back(int(row) + x);
      }
    }
  }
  if (raw_changed.empty()) return;
  if (raw_changed.size() > MOST_CHANGED) {
    whole(picture.pixels, w, h, std::nullopt);
    return;
  }

  const std::optional<CrossHair> before = marks.cross_hair;
  follow_cross_hair(now);
  // The picture without the cross-hair, where it changed.
  clean_changed.clear();
  auto refresh = [&](int i) {
    uint8_t want = now[i];
    if (in_cross_hair(i)) want ^= marks.cross_hair->value;
    const uint8_t had = clean[std::size_t(i)];
    if (had == want) return;
    clean[std::size_t(i)] = want;
    clean_changed.push_back(i);
    const int change = (want != 0) - (had != 0);
    row_lit[std::size_t(i / w)] += change;
    column_lit[std::size_t(i % w)] += change;
  };
  for (const int i : raw_changed) refresh(i);
  for (const std::optional<CrossHair>& c : {before, marks.cross_hair}) {
    if (!c) continue;
    for (const PixelPoint a : shapes().arms) {
      const int x = c->centre.x + a.x, y = c->centre.y + a.y;
      if (view(clean).inside(x, y)) refresh(int(index(x, y)));
    }
  }
  for (const int i : raw_changed) seen[std::size_t(i)] = now[i];
  if (marks.cell_width == 0 || marks.cell_height == 0) return;

  // The lines through what changed.
  flag_changed.clear();
  {
    rows.assign(std::size_t(h), 0);
    columns.assign(std::size_t(w), 0);
    for (const int i : clean_changed) rows[std::size_t(i / w)] = columns[std::size_t(i % w)] = 1;
    for (int y = 0; y < h; ++y) {
      if (!rows[std::size_t(y)]) continue;
      if (row_line[std::size_t(y)] || row_lit[std::size_t(y)] >= int(w * LINE_SHARE)) {
        lines_of_row(y, &flag_changed);
      }
    }
    for (int x = 0; x < w; ++x) {
      if (!columns[std::size_t(x)]) continue;
      if (column_line[std::size_t(x)] || column_lit[std::size_t(x)] >= int(h * LINE_SHARE)) {
        lines_of_column(x, &flag_changed);
      }
    }
  }
  if (find_frame()) {
    all_marks();
    return;
  }

  // The markers near what changed, block by block: the blocks within the
  // markers' reach of the changed pixels of each block.
  const int blocks_across = (w + BLOCK - 1) / BLOCK, blocks_down = (h + BLOCK - 1) / BLOCK;
  const std::size_t blocks = std::size_t(blocks_across * blocks_down);
  dirty_blocks.assign(blocks, 0);
  changed_extent.assign(blocks, {w, h, -1, -1});
  changed_blocks.clear();
  for (const std::vector<int>* list : {&clean_changed, &flag_changed}) {
    for (const int i : *list) {
      const int x = i % w, y = i / w;
      const std::size_t b = std::size_t(y / BLOCK * blocks_across + x / BLOCK);
      Extent& e = changed_extent[b];
      if (e.right < 0) changed_blocks.push_back(b);
      e = {std::min(e.left, x), std::min(e.top, y), std::max(e.right, x), std::max(e.bottom, y)};
    }
  }
  const int r = shapes().reach;
  for (const std::size_t b : changed_blocks) {
    const Extent& e = changed_extent[b];
    for (int by = std::max(e.top - r, 0) / BLOCK; by <= std::min(e.bottom + r, h - 1) / BLOCK;
         ++by) {
      for (int bx = std::max(e.left - r, 0) / BLOCK; bx <= std::min(e.right + r, w - 1) / BLOCK;
           ++bx) {
        dirty_blocks[std::size_t(by * blocks_across + bx)] = 1;
      }
    }
  }
  auto dirty = [&](PixelPoint c) {
    return dirty_blocks[std::size_t(c.y / BLOCK * blocks_across + c.x / BLOCK)] != 0;
  };
  std::erase_if(marks.markers, [&](const PlotMarker& m) { return dirty(m.centre); });
  for (int by = 0; by < blocks_down; ++by) {
    for (int bx = 0; bx < blocks_across; ++bx) {
      if (!dirty_blocks[std::size_t(by * blocks_across + bx)]) continue;
      scan_markers(bx * BLOCK, by * BLOCK, std::min((bx + 1) * BLOCK, w),
                   std::min((by + 1) * BLOCK, h));
    }
  }
  std::sort(marks.markers.begin(), marks.markers.end(),
            [](const PlotMarker& a, const PlotMarker& b) {
              // As a reading of the whole picture finds them: row by row, a
              // square before a plus sign on the same point.
              return std::tuple(a.centre.y, a.centre.x, !a.square) <
                     std::tuple(b.centre.y, b.centre.x, !b.square);
            });

  // The cells whose pixels or lines changed.
  const int cw = marks.cell_width, ch = marks.cell_height;
  dirty_cells.assign(std::size_t(ROWS * COLUMNS), 0);
  for (const std::vector<int>* list : {&raw_changed, &flag_changed}) {
    for (const int i : *list) {
      const int row = i / w / ch, col = i % w / cw;
      if (row < ROWS && col < COLUMNS) dirty_cells[std::size_t(row * COLUMNS + col)] = 1;
    }
  }
  for (int row = 0; row < ROWS; ++row) {
    for (int col = 0; col < COLUMNS; ++col) {
      if (dirty_cells[std::size_t(row * COLUMNS + col)]) {
        marks.grid_cells[std::size_t(row * COLUMNS + col)] = grid_cell(row, col);
      }
    }
  }
}

PlotMarks read_plot(const IndexedPicture& picture, std::optional<CrossHair> cross_hair) {
  PlotReader::Analysis analysis;
  analysis.whole(picture.pixels, picture.width, picture.height, cross_hair);
  return analysis.marks;
}

PlotReader::PlotReader() : analysis_(std::make_unique<Analysis>()) {}
PlotReader::~PlotReader() = default;

const PlotMarks& PlotReader::read(const IndexedPicture& picture) {
  analysis_->next(picture);
  return analysis_->marks;
}

const PlotMarks& PlotReader::marks() const {
  return analysis_->marks;
}

uint8_t lighter_colour(uint8_t colour, uint8_t background) {
  uint8_t lighter = colour;
  if (colour >= 9) {
    lighter = uint8_t(colour - 8);  // the intense colours' normal forms
  } else if (colour >= 1 && colour <= 7) {
    lighter = 8;  // dark grey, for colours with no dimmer form
  }
  return lighter == background ? colour : lighter;
}

void mark_cells(const PlotMarks& marks, const uint8_t (&colour_of_value)[4], bool ascii,
                const std::vector<bool>& text_cells, CellGrid* cells) {
  const int cw = marks.cell_width, ch = marks.cell_height;
  if (cw == 0 || ch == 0) return;
  auto cell_index = [](int row, int col) { return std::size_t(row * COLUMNS + col); };
  auto text_at = [&](int row, int col) {
    return !text_cells.empty() && text_cells[cell_index(row, col)];
  };

  for (int row = 0; row < ROWS; ++row) {
    for (int col = 0; col < COLUMNS; ++col) {
      if (marks.grid_cells.empty() || !marks.grid_cells[cell_index(row, col)]) continue;
      ShownCell& cell = cells->at(row, col);
      cell.foreground = lighter_colour(cell.foreground, cell.background);
      if (!ascii && cell.character > BRAILLE && cell.character <= BRAILLE + 0xFF) {
        const uint32_t dots = uint32_t(cell.character - BRAILLE);
        if (dots & EVERY_OTHER_DOT) cell.character = BRAILLE + (dots & EVERY_OTHER_DOT);
      }
    }
  }

  // Which signs each cell shows, and in what colour.
  constexpr uint8_t PLUS = 1, SQUARE = 2;
  std::array<uint8_t, ROWS * COLUMNS> kinds{}, colours{};
  for (const PlotMarker& m : marks.markers) {
    const int row = m.centre.y / ch, col = m.centre.x / cw;
    if (row >= ROWS || col >= COLUMNS || text_at(row, col)) continue;
    const uint8_t kind = m.square ? SQUARE : PLUS;
    std::size_t place = cell_index(row, col);
    if (kinds[place] & kind) {
      // Taken by a sign of its own set: the free cell beside it that lies
      // nearest to the point.
      int nearest = -1;
      for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
          const int r = row + dr, c = col + dc;
          if (r < 0 || c < 0 || r >= ROWS || c >= COLUMNS) continue;
          if (kinds[cell_index(r, c)] != 0 || text_at(r, c)) continue;
          const int ex = (2 * c + 1) * cw - 2 * m.centre.x, ey = (2 * r + 1) * ch - 2 * m.centre.y;
          const int distance = ex * ex + ey * ey;
          if (nearest < 0 || distance < nearest) nearest = distance, place = cell_index(r, c);
        }
      }
      if (nearest < 0) continue;
    }
    if (kinds[place] == 0 || kind == PLUS) colours[place] = colour_of_value[m.value & 3];
    kinds[place] |= kind;
  }
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i] == 0) continue;
    ShownCell& cell = cells->cells[i];
    switch (kinds[i]) {
      case PLUS: cell.character = U'+'; break;
      case SQUARE: cell.character = ascii ? U'o' : U'\u25A1'; break;  // □
      default: cell.character = ascii ? U'@' : U'\u229E'; break;      // ⊞, one of each
    }
    cell.foreground = colours[i];
  }

  if (marks.cross_hair) {
    const int row = marks.cross_hair->centre.y / ch, col = marks.cross_hair->centre.x / cw;
    if (row >= 0 && row < ROWS && col >= 0 && col < COLUMNS) cells->at(row, col).reverse = true;
  }
}

}  // namespace movilex
