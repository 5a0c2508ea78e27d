/*
 * Scales a picture of colour indices to a 4:3 area centred in the window, taking the nearest
 * source pixel, and redraws only what changed. draw keeps a copy of the last picture and colours,
 * works out the span of rows that differ, and hands it to draw_rows, which looks pixels up through
 * the column and row maps. Since the other rows are left alone, the target must still hold the
 * last drawing unless `everything` is passed.
 */
#include "frontends/window/screen_scaler.h"

#include <algorithm>
#include <cstring>

namespace movilex {

// The largest 4:3 area that fits. 1920 by 1080 is wider than 4:3, so the height stays 1080, the
// width becomes 1440 and x is 240; 800 by 1000 gives 800 by 600 with y at 200.
ScreenArea picture_area(int window_width, int window_height) {
  if (window_width <= 0 || window_height <= 0) return {};
  ScreenArea a;
  if (int64_t(window_width) * 3 >= int64_t(window_height) * 4) {
    a.height = window_height;
    a.width = std::max(1, int((int64_t(window_height) * 4 + 1) / 3));
    a.width = std::min(a.width, window_width);
  } else {
    a.width = window_width;
    a.height = std::max(1, int((int64_t(window_width) * 3 + 2) / 4));
    a.height = std::min(a.height, window_height);
  }
  a.x = (window_width - a.width) / 2;
  a.y = (window_height - a.height) / 2;
  return a;
}

namespace {

// The source index under the centre of destination pixel `i` of `count`.
int source_of(int i, int count, int source_count) {
  // With 2 source pixels over 4, i = 0 to 3 gives 0, 0, 1, 1. As 2i + 1 is less than 2 * count,
  // the result stays below source_count.
  return int((int64_t(2 * i + 1) * source_count) / (int64_t(2) * count));
}

void fill(const PixelTarget& t, int x, int y, int width, int height, uint32_t value) {
  for (int row = y; row < y + height; ++row) {
    std::fill_n(t.pixels + size_t(row) * t.pitch + x, width, value);
  }
}

}  // namespace

RowSpan ScreenScaler::draw(const IndexedPicture& picture, const std::array<uint32_t, 16>& colours,
                           uint32_t black, const PixelTarget& target, bool everything) {
  if (target.width <= 0 || target.height <= 0 || picture.width <= 0 || picture.height <= 0) {
    return {};
  }
  if (target.width != target_width_ || target.height != target_height_) {
    target_width_ = target.width;
    target_height_ = target.height;
    area_ = picture_area(target.width, target.height);
    everything = true;
  }
  // The maps depend on both sizes, and rows of pictures of different sizes cannot be compared, so
  // either change means a full redraw.
  if (everything || picture.width != shown_.width || picture.height != shown_.height) {
    column_source_.resize(size_t(area_.width));
    for (int x = 0; x < area_.width; ++x) {
      column_source_[x] = uint16_t(source_of(x, area_.width, picture.width));
    }
    row_source_.resize(size_t(area_.height));
    for (int y = 0; y < area_.height; ++y) {
      row_source_[y] = source_of(y, area_.height, picture.height);
    }
    everything = true;
  }
  // The row comparison below sees indices only and would miss a change of palette.
  everything = everything || colours != colours_;

  int first = 0, last = picture.height - 1;
  if (!everything) {
    const size_t row_bytes = size_t(picture.width);
    auto same = [&](int row) {
      return std::memcmp(&picture.pixels[row * row_bytes], &shown_.pixels[row * row_bytes],
                         row_bytes) == 0;
    };
    while (first <= last && same(first)) ++first;
    while (last >= first && same(last)) --last;
  }
  // Stored before drawing, as draw_rows reads colours_ and not the argument.
  colours_ = colours;
  shown_.width = picture.width;
  shown_.height = picture.height;
  shown_.pixels = picture.pixels;
  if (first > last) return {};

  if (everything) {
    const ScreenArea& a = area_;
    fill(target, 0, 0, target.width, a.y, black);
    fill(target, 0, a.y + a.height, target.width, target.height - a.y - a.height, black);
    fill(target, 0, a.y, a.x, a.height, black);
    fill(target, a.x + a.width, a.y, target.width - a.x - a.width, a.height, black);
  }
  draw_rows(picture, target, first, last);
  if (everything) return {0, target.height - 1};
  // The window rows whose centres fall on the picture's rows first to last.
  const auto begin = std::lower_bound(row_source_.begin(), row_source_.end(), first);
  const auto end = std::upper_bound(row_source_.begin(), row_source_.end(), last);
  if (begin == end) return {};
  return {area_.y + int(begin - row_source_.begin()), area_.y + int(end - row_source_.begin()) - 1};
}

void ScreenScaler::draw_rows(const IndexedPicture& picture, const PixelTarget& target,
                             int first_row, int last_row) {
  const uint32_t* previous = nullptr;
  int previous_source = -1;
  for (int y = 0; y < area_.height; ++y) {
    const int source = row_source_[y];
    if (source < first_row) continue;
    if (source > last_row) break;
    uint32_t* out = target.pixels + size_t(area_.y + y) * target.pitch + area_.x;
    // An enlarged picture repeats source rows, so the row just drawn is copied instead of looked
    // up again.
    if (source == previous_source) {
      std::memcpy(out, previous, size_t(area_.width) * sizeof(uint32_t));
      continue;
    }
    const uint8_t* in = &picture.pixels[size_t(source) * picture.width];
    // The mask keeps any index byte within the 16 colours.
    for (int x = 0; x < area_.width; ++x) out[x] = colours_[in[column_source_[x]] & 15];
    previous = out;
    previous_source = source;
  }
}

}  // namespace movilex
