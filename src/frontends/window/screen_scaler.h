#pragma once
// The adapter's picture in a window of any size: at the monitor's 4:3 shape,
// as large as the window holds it, in the middle with black around it, each
// window pixel showing the picture's pixel under its centre (no smoothing, so
// that a one-pixel line stays one colour).

#include <array>
#include <cstdint>
#include <vector>

#include "render/picture.h"

namespace movilex {

struct ScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ScreenArea&) const = default;
};

// Where the picture goes in a window of this size.
ScreenArea picture_area(int window_width, int window_height);

// 32-bit pixels, rows `pitch` pixels apart.
struct PixelTarget {
  uint32_t* pixels = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
};

// Rows of the window, first to last inclusive; empty when last < first.
struct RowSpan {
  int first = 0, last = -1;
};

class ScreenScaler {
 public:
  // Draws the picture (the adapter's own resolution, from render_indexed at
  // scale 1) into the target, with `colours` the pixel values of its palette
  // and `black` the borders' in the target's format. Only the picture's rows that differ from the
  // picture drawn last are drawn again, unless the target's size, the
  // picture's width or its palette changed, or `everything` asks for all.
  // Gives the window rows that were drawn.
  RowSpan draw(const IndexedPicture& picture, const std::array<uint32_t, 16>& colours,
               uint32_t black, const PixelTarget& target, bool everything);

 private:
  void draw_rows(const IndexedPicture& picture, const PixelTarget& target, int first_row,
                 int last_row);

  ScreenArea area_;
  int target_width_ = -1, target_height_ = -1;
  std::vector<uint16_t> column_source_;  // picture column for each column of the area
  std::vector<int> row_source_;          // picture row for each row of the area
  std::array<uint32_t, 16> colours_{};
  IndexedPicture shown_;
};

}  // namespace movilex
