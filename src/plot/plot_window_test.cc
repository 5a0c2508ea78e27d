/*
 * Checks the window arithmetic without a screen: the column searches first, then the range that
 * find_plot_range builds from them, then the mapping of data to pixels. Each test makes its own
 * arrays, run or window, so none touches the shared plot_window() record and their order is free.
 * Results are compared exactly, with no tolerance.
 */
#include "plot/plot_window.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

namespace movilex {
namespace {

// Given by bit pattern because the searches' own constants are local to their source file; a
// change there must be repeated here.
const double MINIMUM_START = std::bit_cast<double>(uint64_t{0x40F869FFFFFFFFFE});
const double MAXIMUM_START = std::bit_cast<double>(uint64_t{0xC12E847FFFFFFFFC});

TEST(PlotWindow, SearchesStartFromTheirOddValues) {
  EXPECT_EQ(MINIMUM_START, 100000.0 - 0x1p-35);
  EXPECT_EQ(MAXIMUM_START, -(1000000.0 - 0x1p-31));

  // All three lie above the minimum's start value, so none replaces it and the result is no
  // element of the column.
  const double high[] = {300000.0, 200000.0, 250000.0};
  EXPECT_EQ(column_minimum(high, 0, 3), MINIMUM_START);
  EXPECT_EQ(column_maximum(high, 0, 3), 300000.0);
  const double low[] = {-2e6, -3e6};
  EXPECT_EQ(column_maximum(low, 0, 2), MAXIMUM_START);
  EXPECT_EQ(column_minimum(low, 0, 2), -3e6);

  // Only the range start .. end - 1 counts; an empty one gives the start.
  const double values[] = {-7.0, 4.0, 2.0, 9.0};
  EXPECT_EQ(column_minimum(values, 1, 3), 2.0);
  EXPECT_EQ(column_maximum(values, 1, 3), 4.0);
  EXPECT_EQ(column_minimum(values, 2, 2), MINIMUM_START);
  // A start beyond the end reads nothing, just as an equal pair does.
  EXPECT_EQ(column_maximum(values, 3, 1), MAXIMUM_START);

  // A value that is not a number is never taken.
  const double nan_first[] = {std::numeric_limits<double>::quiet_NaN(), 5.0};
  EXPECT_EQ(column_minimum(nan_first, 0, 2), 5.0);
  EXPECT_EQ(column_maximum(nan_first, 0, 2), 5.0);
}

TEST(PlotWindow, RangeOfBothSetsOrOfTheOneThatIsThere) {
  const double x1[] = {1.0, 2.0, 3.0}, y1[] = {-4.0, 0.5, 8.0};
  const double x2[] = {-1.0, 2.5}, y2[] = {0.0, 9.0};
  PlotRun run;
  run.sets[0] = {x1, y1, 3, 0, 3};
  run.sets[1] = {x2, y2, 2, 0, 2};
  find_plot_range(run);
  EXPECT_EQ(run.xmin, -1.0);
  EXPECT_EQ(run.xmax, 3.0);
  EXPECT_EQ(run.ymin, -4.0);
  EXPECT_EQ(run.ymax, 9.0);

  // The arrays stay in place: the empty index range alone drops the set, since find_plot_range
  // never looks at count.
  run.sets[1] = {x2, y2, 0, 0, 0};
  find_plot_range(run);
  EXPECT_EQ(run.xmin, 1.0);
  EXPECT_EQ(run.ymax, 8.0);

  // Narrowed index ranges, as a zoom leaves them.
  run.sets[0].start = 1;
  run.sets[0].end = 2;
  find_plot_range(run);
  // Only point 1, (2.0, 0.5), is left, so minimum and maximum coincide.
  EXPECT_EQ(run.xmin, 2.0);
  EXPECT_EQ(run.xmax, 2.0);
  EXPECT_EQ(run.ymin, 0.5);
}

TEST(PlotWindow, PointsOutsideTheWindowAreHeldOnTheFrame) {
  // Mode 6's frame for X from -5 to 5 and Y from -1 to 1.
  PlotWindow w{96, 533, 177, 53.3, -5 * 53.3, 88.5, -88.5};
  const double huge = 1e300, inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double x, y;
    int16_t px, py;
  } cases[] = {
      {-5.0, -1.0, 96, 177}, {5.0, 1.0, 629, 0},      {0.0, 0.0, 362, 88},
      {huge, huge, 629, 0},  {-huge, -huge, 96, 177}, {inf, -inf, 629, 177},
      {-6.0, 0.0, 96, 88},   {nan, nan, 96, 0},  // not a number: the low edges
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
    // Pixels are cut, not rounded: (0, 0) gives 266.5 + 96 = 362.5, hence 362, and 177 - 88.5 =
    // 88.5, hence 88.
    const Pixel p = map_point(w, c.x, c.y);
    EXPECT_EQ(p.x, c.px);
    EXPECT_EQ(p.y, c.py);
  }
}

}  // namespace
}  // namespace movilex
