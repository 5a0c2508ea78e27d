#pragma once
// The small shapes the plotter draws around one pixel: the cross-hair and
// the markers of the two point sets. A front-end that shows the picture in
// character cells has to find them again in its pixels, and it may not
// reach into the plotter; so the shapes are described once here, below
// both, and the drawing and the finding read the same description.

#include <array>

namespace movilex {

// A straight stroke from (x0, y0) to (x1, y1), as offsets from the centre.
struct ShapeStroke {
  int x0, y0, x1, y1;
};

// The cross-hair: four arms of three pixels, the centre left alone. It is
// drawn by exclusive or, so drawing it again takes it away.
inline constexpr std::array<ShapeStroke, 4> CROSS_HAIR_ARMS{
    {{0, -1, 0, -3}, {0, 1, 0, 3}, {-3, 0, -1, 0}, {1, 0, 3, 0}}};

// The first set's marker, a plus sign: a stroke across, then one down.
inline constexpr std::array<ShapeStroke, 2> PLUS_MARKER{{{-2, 0, 2, 0}, {0, -2, 0, 2}}};

// The second set's marker: the outline of a square whose sides stand this
// far from its centre.
inline constexpr int SQUARE_MARKER_REACH = 2;

}  // namespace movilex
