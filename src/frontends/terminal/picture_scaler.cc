/*
 * Resamples an indexed picture to another size while staying in palette indices. The constructor
 * works out, for each axis separately, which source pixels feed each new pixel and with what
 * weight. scale() combines the two tables for the part asked for, and shown_area() reads them
 * backwards to find the new pixels a source area touches. palette() and scale() must keep the same
 * order of shades, since scale() computes indices into the list that palette() builds.
 */
#include "frontends/terminal/picture_scaler.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace movilex {

namespace {

// Shades fit the 16 entries of an indexed picture for the graphics modes'
// two and four colours; pictures of more colours reduce to full colours.
constexpr std::size_t MOST_SHADED_COLOURS = 4;

// Mixes each 8-bit channel separately; whole / 2 rounds to the nearest. One part of four from 0x00
// to 0xFF is (255 + 2) / 4 = 64, so black towards white gives 0x404040.
uint32_t blend(uint32_t from, uint32_t to, int part, int whole) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = int(from >> shift) & 255, b = int(to >> shift) & 255;
    out |= uint32_t((a * (whole - part) + b * part + whole / 2) / whole) << shift;
  }
  return out;
}

}  // namespace

// Members are initialised in the order the class declares them, and this list depends on it: the
// sizes, then the reduce flags, then the taps made from both. Raising sizes to at least 1 keeps
// the divisions in taps() defined.
PictureScaler::PictureScaler(int source_width, int source_height, int width, int height)
    : source_width_(std::max(source_width, 1)),
      source_height_(std::max(source_height, 1)),
      width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      reduce_x_(width_ < source_width_),
      reduce_y_(height_ < source_height_),
      x_(taps(source_width_, width_, reduce_x_)),
      y_(taps(source_height_, height_, reduce_y_)) {}

PictureScaler::Taps PictureScaler::taps(int source, int size, bool reduce) {
  Taps t;
  t.first.resize(std::size_t(size));
  t.count.resize(std::size_t(size));
  t.offset.resize(std::size_t(size));
  if (!reduce) {
    // Each new pixel repeats the source pixel it falls on.
    for (int o = 0; o < size; ++o) {
      // Four source pixels shown as six give 0, 0, 1, 2, 2, 3. The product is taken in 64 bits so
      // that it cannot overflow before the division.
      t.first[o] = int(int64_t(o) * source / size);
      t.count[o] = 1;
      t.offset[o] = o;
      // One weight of 1 out of a total of 1 lets scale() treat an axis that keeps or gains pixels
      // like a reduced one when the other axis shrinks.
      t.weights.push_back(1);
    }
    return t;
  }
  // In units where a source pixel is `size` long and a new pixel `source`
  // long, new pixel o covers [o * source, (o + 1) * source).
  t.total = source;
  for (int o = 0; o < size; ++o) {
    const int64_t from = int64_t(o) * source, to = from + source;
    // The range is half open, hence to - 1: a new pixel that ends on a source boundary must not
    // take in the next source pixel. From 8 to 6, new pixel 1 covers [8, 16) and source pixels are
    // 6 long, so it takes pixels 1 and 2 with 4 units of each. The weights of a new pixel add up
    // to `total`.
    const int first = int(from / size), last = int((to - 1) / size);
    t.first[o] = first;
    t.count[o] = last - first + 1;
    t.offset[o] = int(t.weights.size());
    for (int s = first; s <= last; ++s) {
      const int64_t overlap =
          std::min(to, int64_t(s + 1) * size) - std::max(from, int64_t(s) * size);
      t.weights.push_back(int(overlap));
    }
  }
  return t;
}

std::vector<uint32_t> PictureScaler::palette(const std::vector<uint32_t>& source) const {
  std::vector<uint32_t> out = source;
  // Without a reduction, or with a number of colours outside 2 to 4, the palette stays as it is.
  // Four colours grow to 4 + 3 * 3 = 13, which still fits 16 entries.
  if (!reduces() || source.size() < 2 || source.size() > MOST_SHADED_COLOURS) return out;
  for (std::size_t k = 1; k < source.size(); ++k) {
    for (int level = 1; level < SHADES; ++level)
      out.push_back(blend(source[0], source[k], level, SHADES));
  }
  return out;
}

IndexedPicture PictureScaler::scale(const IndexedPicture& source, PixelRect area) const {
  IndexedPicture out;
  const int x0 = std::clamp(area.x, 0, width_), y0 = std::clamp(area.y, 0, height_);
  // The far edges are clamped from x0 and y0 upwards, so an area wholly outside gives a size of 0
  // and never a negative one.
  const int x1 = std::clamp(area.x + area.width, x0, width_);
  const int y1 = std::clamp(area.y + area.height, y0, height_);
  out.width = x1 - x0;
  out.height = y1 - y0;
  out.palette = palette(source.palette);
  out.pixels.resize(std::size_t(out.width) * out.height);
  // A source of another size than the taps were made for would be read out of bounds; the result
  // is then the requested size filled with index 0.
  if (out.pixels.empty() || source.width != source_width_ || source.height != source_height_ ||
      source.pixels.size() < std::size_t(source_width_) * source_height_) {
    return out;
  }
  const uint8_t* in = source.pixels.data();

  if (!reduces()) {
    for (int y = y0; y < y1; ++y) {
      uint8_t* row = &out.pixels[std::size_t(y - y0) * out.width];
      // Rows that repeat the same source row are copied from the one above. The first row of the
      // part has none above it in `out`, hence y > y0.
      if (y > y0 && y_.first[y] == y_.first[y - 1]) {
        std::memcpy(row, row - out.width, std::size_t(out.width));
        continue;
      }
      const uint8_t* from = in + std::size_t(y_.first[y]) * source_width_;
      for (int x = x0; x < x1; ++x) row[x - x0] = from[x_.first[x]];
    }
    return out;
  }

  const int colours = int(source.palette.size());
  const bool shaded = colours >= 2 && colours <= int(MOST_SHADED_COLOURS);
  // The weights under one new pixel add up to this product, so cover[v] / total is the share of
  // its area that colour v takes.
  const int total = x_.total * y_.total;
  for (int y = y0; y < y1; ++y) {
    uint8_t* row = &out.pixels[std::size_t(y - y0) * out.width];
    for (int x = x0; x < x1; ++x) {
      std::array<int, 16> cover{};
      for (int j = 0; j < y_.count[y]; ++j) {
        const uint8_t* line = in + std::size_t(y_.first[y] + j) * source_width_ + x_.first[x];
        const int wy = y_.weights[std::size_t(y_.offset[y] + j)];
        for (int i = 0; i < x_.count[x]; ++i) {
          cover[line[i] & 15] += wy * x_.weights[std::size_t(x_.offset[x] + i)];
        }
      }
      const int drawn = total - cover[0];
      if (drawn == 0) {
        row[x - x0] = 0;
        continue;
      }
      // The background is left out of the contest, however much of the area it covers. On a tie
      // the lower index wins.
      int commonest = 1;
      for (int v = 2; v < 16; ++v) {
        if (cover[v] > cover[commonest]) commonest = v;
      }
      // The share is rounded to quarters but never below 1, which keeps a thin line visible. With
      // a total of 8, covers of 2, 4 and 6 give levels 1, 2 and 3.
      const int level = std::clamp((drawn * SHADES + total / 2) / total, 1, SHADES);
      // Shades follow the source's colours, three for each colour from 1 on. With four colours,
      // colour 3 at level 3 is 4 + 2 * 3 + 2 = 12.
      row[x - x0] = level == SHADES || !shaded || commonest >= colours
                        ? uint8_t(commonest)
                        : uint8_t(colours + (commonest - 1) * (SHADES - 1) + level - 1);
    }
  }
  return out;
}

// Returns the half-open range of new pixels fed by source pixels [from, to). Starts and ends of
// the taps never decrease along the axis, so those pixels are contiguous and two forward scans
// find them. The range is empty when the source range lies past the end.
std::pair<int, int> PictureScaler::outputs_showing(const Taps& t, int from, int to) {
  const int size = int(t.first.size());
  int lo = 0;
  while (lo < size && t.first[lo] + t.count[lo] <= from) ++lo;
  int hi = lo;
  while (hi < size && t.first[hi] < to) ++hi;
  return {lo, hi};
}

PixelRect PictureScaler::shown_area(PixelRect source_area) const {
  if (source_area.empty()) return {};
  const auto [x0, x1] = outputs_showing(x_, source_area.x, source_area.x + source_area.width);
  const auto [y0, y1] = outputs_showing(y_, source_area.y, source_area.y + source_area.height);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace movilex
