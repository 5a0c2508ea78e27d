#include "numeric/cubic_interpolation.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/session.h"

namespace movilex {
namespace {

using testing::Session;

const double NOT_WRITTEN = std::numeric_limits<double>::quiet_NaN();

struct Table {
  std::vector<double> x, y;
  int written = 0;  // leading places that the routine filled
};

// The spline into columns one place longer than the table should be, so
// that a point too many shows.
Table spline(const std::vector<double>& x, const std::vector<double>& y, int16_t k) {
  const int16_t n = int16_t(x.size());
  const size_t expected = n > 0 ? size_t((n - 1) * k + 1) : 0;
  Table t{std::vector<double>(expected + 1, NOT_WRITTEN),
          std::vector<double>(expected + 1, NOT_WRITTEN)};
  Session s;
  s.run([&] { interpolate_cubic(x.data(), y.data(), n, k, t.x.data(), t.y.data()); });
  while (t.written < int(t.x.size()) && !std::isnan(t.x[size_t(t.written)])) ++t.written;
  return t;
}

// Lagrange's parabola through three points, in long double.
long double parabola(const double* x, const double* y, long double at) {
  long double sum = 0.0L;
  for (int i = 0; i < 3; ++i) {
    long double term = y[i];
    for (int j = 0; j < 3; ++j) {
      if (j != i) term *= (at - x[j]) / (long double)(x[i] - x[j]);
    }
    sum += term;
  }
  return sum;
}

TEST(PowerByProducts, MultipliesWholeTimes) {
  struct Case {
    double base, exponent, expected;
  };
  const Case cases[] = {{-1.5, 3.0, -3.375}, {7.0, 0.0, 1.0},  {2.0, 0.5, 1.0},
                        {3.0, 2.0, 9.0},     {-2.0, 2.0, 4.0}, {0.5, 3.0, 0.125}};
  for (const Case& c : cases) {
    EXPECT_EQ(power_by_products(c.base, c.exponent), c.expected) << c.base << " " << c.exponent;
  }
}

TEST(InterpolateCubic, WritesKPointsAnIntervalAndTheLastPointExactly) {
  struct Case {
    int16_t n, k;
  };
  const Case cases[] = {{2, 4}, {3, 1}, {5, 10}, {200, 1}, {74, 7}, {4, 3}};
  for (const Case& c : cases) {
    std::vector<double> x, y;
    for (int i = 0; i < c.n; ++i) {
      x.push_back(0.3 + 1.7 * i);
      y.push_back(std::sin(0.9 * i) * 10.0);
    }
    Table t = spline(x, y, c.k);
    EXPECT_EQ(t.written, (c.n - 1) * c.k + 1) << c.n << " points, " << c.k;
    EXPECT_EQ(t.x[size_t(t.written - 1)], x.back());
    EXPECT_EQ(t.y[size_t(t.written - 1)], y.back());
    // Each interval starts at its data X in single precision.
    for (int s = 0; s < c.n - 1; ++s) EXPECT_EQ(t.x[size_t(s * c.k)], double(float(x[size_t(s)])));
  }
}

TEST(InterpolateCubic, TwoPointsGiveTheLineThroughThem) {
  Table t = spline({1.0, 3.0}, {2.0, -4.0}, 4);
  ASSERT_EQ(t.written, 5);
  const double xs[] = {1.0, 1.5, 2.0, 2.5, 3.0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(t.x[size_t(i)], xs[i]);
    EXPECT_NEAR(t.y[size_t(i)], 2.0 - 3.0 * (xs[i] - 1.0), 1e-5) << i;
  }
}

TEST(InterpolateCubic, ParabolasAreReproduced) {
  struct Case {
    const char* what;
    std::vector<double> x, y;
  };
  const Case cases[] = {
      {"y = x^2 through four points", {0, 1, 2, 3}, {0, 1, 4, 9}},
      {"y = x^2 through six uneven points", {-2, -0.5, 0, 1, 2.5, 3}, {4, 0.25, 0, 1, 6.25, 9}},
      {"the one parabola through three points", {0, 2, 3}, {1, -3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table t = spline(c.x, c.y, 8);
    const double* x = c.x.data();
    const double* y = c.y.data();
    for (int i = 0; i < t.written; ++i) {
      const long double want = parabola(x, y, t.x[size_t(i)]);
      EXPECT_NEAR(t.y[size_t(i)], double(want), 1e-5 * (1.0 + std::fabs(double(want))))
          << "at " << t.x[size_t(i)];
    }
  }
}

TEST(InterpolateCubic, InnerPiecesBlendTheNeighbouringParabolas) {
  // Data far from any one polynomial, so that every coefficient of the
  // inner cubics matters.
  const std::vector<double> x{0.0, 1.0, 1.5, 3.0, 4.0, 6.0, 6.5};
  const std::vector<double> y{1.0, 2.0, 0.0, 3.0, -1.0, 5.0, 4.0};
  const int16_t k = 5;
  Table t = spline(x, y, k);
  ASSERT_EQ(t.written, 31);
  for (int s = 1; s + 2 < int(x.size()); ++s) {
    const double x1 = x[size_t(s)], x2 = x[size_t(s) + 1];
    for (int i = 0; i < k; ++i) {
      const double at = t.x[size_t(s * k + i)];
      const long double p = parabola(&x[size_t(s) - 1], &y[size_t(s) - 1], at);
      const long double q = parabola(&x[size_t(s)], &y[size_t(s)], at);
      const long double want = ((x2 - at) * p + (at - x1) * q) / (x2 - x1);
      EXPECT_NEAR(t.y[size_t(s * k + i)], double(want), 1e-4) << "interval " << s << " at " << at;
    }
  }
  // The curve passes through the data points.
  for (size_t p = 0; p < x.size(); ++p) EXPECT_NEAR(t.y[p * k], y[p], 1e-4) << p;
}

TEST(InterpolateCubic, FewerThanTwoPoints) {
  Table one = spline({2.5}, {7.0}, 4);
  ASSERT_EQ(one.written, 1);
  EXPECT_EQ(one.x[0], 2.5);
  EXPECT_EQ(one.y[0], 7.0);
  Table none = spline({}, {}, 4);
  EXPECT_EQ(none.written, 0);
}

// Two equal X values divide by zero inside the interpolation, and the
// harness ends the run there by unwinding, as the play front-end does: the
// work arrays are given back all the same. (The sanitizer build's leak check
// sees the same from outside.)
TEST(InterpolateCubic, AnErrorThatEndsTheRunStillGivesBackTheWorkArrays) {
  constexpr int16_t N = 200;
  std::vector<double> x(N), y(N, 1.0), x_out(N), y_out(N);
  for (int16_t i = 0; i < N; ++i) x[size_t(i)] = i;
  x[N - 1] = x[N - 2];
  const auto end_a_run = [&] {
    Session s;
    EXPECT_FALSE(
        s.run([&] { interpolate_cubic(x.data(), y.data(), N, 1, x_out.data(), y_out.data()); }));
    EXPECT_EQ(s.terminated_with(), 2);
  };
  end_a_run();  // once first, so that whatever a process makes once is made
  const auto before = static_cast<long long>(mallinfo2().uordblks);
  end_a_run();
  const auto kept = static_cast<long long>(mallinfo2().uordblks) - before;
  EXPECT_LT(kept, 10LL * N * static_cast<long long>(sizeof(float)));
}

TEST(InterpolateAt, ReadsTheTableByStraightLines) {
  const double x[] = {0.0, 1.0, 2.0, 4.0};
  const double y[] = {10.0, 20.0, 0.0, 8.0};
  struct Case {
    const char* what;
    double at, expected;
  };
  const Case cases[] = {
      {"a table X", 1.0, 20.0},
      {"half way", 0.5, 15.0},
      {"a quarter of a wider interval", 2.5, 2.0},
      {"the last table X", 4.0, 8.0},
      {"the first table X", 0.0, 10.0},
      {"just below the table: along the first interval", -0.5, 5.0},
      {"above the table: along the last interval", 5.0, 12.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(interpolate_at(c.at, x, y, 4), c.expected) << c.what;
  }
}

TEST(InterpolateAt, HandlesDegenerateTables) {
  const double x[] = {1.0, 2.0, 2.0};
  const double y[] = {3.0, 5.0, 7.0};
  EXPECT_EQ(interpolate_at(2.0, x, y, 3), 7.0);  // a step lost to rounding: the later point
  EXPECT_EQ(interpolate_at(9.0, x, y, 1), 3.0);
  EXPECT_EQ(interpolate_at(9.0, x, y, 0), 0.0);
}

TEST(XStrictlyIncreases, AsksForWidthsThatSinglePrecisionKeeps) {
  struct Case {
    std::vector<double> x;
    bool expected;
  };
  const Case cases[] = {
      {{}, true},
      {{5}, true},
      {{1, 2, 3}, true},
      {{1, 2, 2}, false},
      {{1, 3, 2}, false},
      {{1e-46, 2e-46}, false},  // the width rounds to 0 in single precision
      {{0, 1e-45}, true},       // it rounds to the smallest single
      {{0, std::nan("")}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(x_strictly_increases(c.x.data(), int16_t(c.x.size())), c.expected)
        << c.x.size() << " values";
  }
}

}  // namespace
}  // namespace movilex
