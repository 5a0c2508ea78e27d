#pragma once
// The graphics screen at any size in pixels, for terminals whose character
// cells are not 8x16. Enlarging repeats pixels (never smooths), so the
// picture stays as sharp as the adapter's. Reducing takes the area each new
// pixel covers: the pixel shows the commonest colour drawn there, in a
// shade between the background and that colour by how much of the area is
// drawn, and never the bare background while anything at all is drawn under
// it. No line, row or column of the picture is ever dropped.
//
// Each cell of the screen goes to whole pixels of its own when the size is
// a whole number of cells, so a part of the picture can be made alone and
// matches the same part of the whole.

#include <cstdint>
#include <vector>

#include "render/picture.h"

namespace movilex {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const PixelRect&) const = default;
};

class PictureScaler {
 public:
  // For pictures of `source_width` x `source_height` (pixel 0 the
  // background) and a palette of `colours` entries, shown at `width` x
  // `height`.
  PictureScaler(int source_width, int source_height, int width, int height);

  int source_width() const { return source_width_; }
  int width() const { return width_; }
  int height() const { return height_; }
  bool reduces() const { return reduce_x_ || reduce_y_; }

  // The scaled picture's palette: the source's, followed when reducing by
  // the shades between its background (entry 0) and each other colour.
  std::vector<uint32_t> palette(const std::vector<uint32_t>& source) const;

  // The part `area` of the scaled picture (clipped to it), with the palette
  // above. `source` must be of the size given at construction.
  IndexedPicture scale(const IndexedPicture& source, PixelRect area) const;
  IndexedPicture scale(const IndexedPicture& source) const {
    return scale(source, {0, 0, width_, height_});
  }

  // The pixels of the scaled picture that show any of the source pixels in
  // `source_area`.
  PixelRect shown_area(PixelRect source_area) const;

  // Steps from the background to a full colour when reducing.
  static constexpr int SHADES = 4;

 private:
  // Where each pixel of one axis of the scaled picture comes from: source
  // pixels first..first+count-1, with weights (out of `total`).
  struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int> weights;  // count entries per pixel, flattened
    std::vector<int> offset;   // into weights
    int total = 1;
  };
  static Taps taps(int source, int size, bool reduce);
  static std::pair<int, int> outputs_showing(const Taps& t, int from, int to);

  int source_width_, source_height_, width_, height_;
  bool reduce_x_, reduce_y_;
  Taps x_, y_;
};

}  // namespace movilex
