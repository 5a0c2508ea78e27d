#include "numeric/least_squares.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "numeric/matrix.h"
#include "platform/machine.h"
#include "shell/console.h"
#include "support/session.h"

namespace movilex {
namespace {

using testing::Session;
using testing::SessionOptions;

using Coefficients = std::array<double, 32>;

// Runs the fit in a session of its own, as the main loop calls it: the
// coefficients all 0.0 beforehand.
Coefficients fit(Session& s, const std::vector<double>& x, const std::vector<double>& y,
                 int16_t degree) {
  Coefficients c{};
  s.run([&] {
    get_video_mode();
    fit_polynomial(x.data(), y.data(), int16_t(x.size()), degree, c.data());
  });
  return c;
}

TEST(FitPolynomial, ReportsTheCoefficientsAndHowTrueTheFitIs) {
  struct Case {
    const char* what;
    std::vector<double> x, y;
    int16_t degree;
    std::vector<std::string> coefficients;  // as printed; empty: not checked
    std::string percent;
  };
  const Case cases[] = {
      {"a line through three points",
       {0, 1, 2},
       {1, 3, 5},
       1,
       {"+1.00000000E0", "+2.00000000E0"},
       "100.00"},
      {"degree 0 gives the mean", {0, 1, 2}, {1, 2, 6}, 0, {"+3.00000000E0"}, "  0.00"},
      {"a line through scattered points",
       {0, 1, 2, 3},
       {0, 1, 0, 1},
       1,
       {"+2.00000000E-1", "+2.00000000E-1"},
       " 44.72"},
      {"three points matched by a parabola", {-1, 0.5, 3}, {2, 1, 7}, 2, {}, "100.00"},
      {"all Y equal", {0, 1, 2, 3}, {5, 5, 5, 5}, 2, {}, "100.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    Coefficients got = fit(s, c.x, c.y, c.degree);
    EXPECT_EQ(s.text_at(3, 27, 26), "Polynomial Fitting Routine");
    EXPECT_EQ(s.text_at(5, 16, 18), "Degree of Fit = " + std::to_string(c.degree) + " ");
    EXPECT_EQ(s.text_at(7, 16, 18), "Coefficients      ");
    EXPECT_EQ(s.attr_at(7, 16), 0x0C);
    for (size_t k = 0; k < c.coefficients.size(); ++k) {
      const std::string line = "  X ^ " + std::to_string(k) + "      Coefficient = ";
      EXPECT_EQ(s.text_at(9 + int(k), 16, int(line.size())), line);
      EXPECT_EQ(s.text_at(9 + int(k), 16 + int(line.size()), int(c.coefficients[k].size()) + 2),
                c.coefficients[k] + "  ");
    }
    const int m = c.degree + 1;
    const std::string merit = "The fit is " + c.percent + " percent true to the data  ";
    EXPECT_EQ(s.text_at(10 + m, 16, int(merit.size())), merit);
    for (int k = m + 1; k < 32; ++k) EXPECT_EQ(got[size_t(k)], 0.0) << k;
  }
}

TEST(FitPolynomial, PutsTheCoefficientsInPlace) {
  Session s;
  // y = 0.5 - x + 0.25 x^2, exactly at five points.
  std::vector<double> x{-2, -1, 0, 1, 2}, y;
  for (double v : x) y.push_back(0.5 - v + 0.25 * v * v);
  Coefficients c = fit(s, x, y, 2);
  EXPECT_EQ(c[0], 0.0);
  EXPECT_NEAR(c[1], 0.5, 1e-12);
  EXPECT_NEAR(c[2], -1.0, 1e-12);
  EXPECT_NEAR(c[3], 0.25, 1e-12);
  EXPECT_EQ(c[4], 0.0);
}

// The least-squares solution by Householder reflections on the matrix of
// powers itself, in long double: another method in more precision.
std::vector<long double> reference_fit(const std::vector<double>& x, const std::vector<double>& y,
                                       int degree) {
  const size_t n = x.size(), m = size_t(degree) + 1;
  std::vector<std::vector<long double>> a(n, std::vector<long double>(m));
  std::vector<long double> b(y.begin(), y.end());
  for (size_t i = 0; i < n; ++i) {
    long double p = 1.0L;
    for (size_t j = 0; j < m; ++j, p *= x[i]) a[i][j] = p;
  }
  for (size_t j = 0; j < m; ++j) {
    long double norm = 0.0L;
    for (size_t i = j; i < n; ++i) norm += a[i][j] * a[i][j];
    norm = std::sqrt(norm);
    const long double alpha = a[j][j] > 0 ? -norm : norm;
    std::vector<long double> v(n, 0.0L);
    for (size_t i = j; i < n; ++i) v[i] = a[i][j];
    v[j] -= alpha;
    long double vv = 0.0L;
    for (size_t i = j; i < n; ++i) vv += v[i] * v[i];
    for (size_t col = j; col < m; ++col) {
      long double dot = 0.0L;
      for (size_t i = j; i < n; ++i) dot += v[i] * a[i][col];
      for (size_t i = j; i < n; ++i) a[i][col] -= 2.0L * dot / vv * v[i];
    }
    long double dot = 0.0L;
    for (size_t i = j; i < n; ++i) dot += v[i] * b[i];
    for (size_t i = j; i < n; ++i) b[i] -= 2.0L * dot / vv * v[i];
  }
  std::vector<long double> c(m);
  for (size_t j = m; j-- > 0;) {
    long double sum = b[j];
    for (size_t k = j + 1; k < m; ++k) sum -= a[j][k] * c[k];
    c[j] = sum / a[j][j];
  }
  return c;
}

TEST(FitPolynomial, AgreesWithAnIndependentSolutionToThePrintedDigits) {
  std::vector<double> x, y;
  for (int i = 0; i < 25; ++i) {
    const double v = -1.0 + i / 12.0;
    x.push_back(v);
    // A quartic with a deterministic wobble, so that the fit is not exact.
    y.push_back(0.5 - 1.25 * v + 2.0 * v * v + 0.75 * v * v * v - 0.3 * v * v * v * v +
                0.05 * std::sin(7.0 * i));
  }
  const int degree = 4;
  Session s;
  Coefficients got = fit(s, x, y, degree);
  std::vector<long double> want = reference_fit(x, y, degree);
  for (int k = 0; k <= degree; ++k) {
    // Nine significant digits are printed: within half of the last one.
    const long double tolerance = 0.5e-8L * std::fabs(want[size_t(k)]);
    EXPECT_LE(std::fabs(got[size_t(k) + 1] - want[size_t(k)]), tolerance) << "X ^ " << k;
  }
}

TEST(FitPolynomial, WithoutMemoryShowsOnlyTheWarning) {
  // The program takes 0x1810 paragraphs and a control paragraph; each
  // matrix 3,840 and one.
  struct Case {
    const char* what;
    uint16_t pool;
  };
  const Case cases[] = {{"room for neither matrix", 0x1811 + 100},
                        {"room for one matrix", 0x1811 + 3841 + 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SessionOptions o;
    o.pool_paragraphs = c.pool;
    Session s(o);
    const std::vector<double> x{0, 1, 2}, y{1, 3, 5};
    for (int attempt = 0; attempt < 2; ++attempt) {
      Coefficients got{};
      s.run([&] {
        get_video_mode();
        clear_screen();
        set_cursor(24, 0);
        fit_polynomial(x.data(), y.data(), 3, 1, got.data());
      });
      EXPECT_EQ(s.text_at(24, 0, 30), "            Not Enough Memory ");
      for (int col = 0; col < 30; ++col) EXPECT_EQ(s.attr_at(24, col), 0x8F) << col;
      for (int row = 0; row < 24; ++row) {
        EXPECT_EQ(s.row_text(row), std::string(80, ' ')) << row;
      }
      for (double v : got) EXPECT_EQ(v, 0.0);
      // Both records are given back: only the program's block is left.
      EXPECT_EQ(s.machine().memory.blocks.size(), 1u);
    }
  }
}

TEST(FitPolynomial, SaysSoWhenThePointsCannotDetermineTheDegree) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::vector<double> x, y;
    int16_t degree;
  };
  const Case cases[] = {
      {"two distinct X for a parabola", {1, 1, 2, 2}, {1, 2, 3, 4}, 2},
      {"no points", {}, {}, 0},
      {"an X beyond the range of the powers", {0, 1, inf}, {1, 2, 3}, 1},
      {"a degree the matrices cannot hold", {0, 1, 2, 3}, {1, 2, 3, 4}, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    Coefficients got = fit(s, c.x, c.y, c.degree);
    EXPECT_EQ(s.text_at(3, 27, 26), "Polynomial Fitting Routine");
    const std::string message = "The points cannot determine a polynomial of this degree ";
    EXPECT_EQ(s.text_at(7, 8, int(message.size())), message);
    EXPECT_EQ(s.attr_at(7, 8), 0x0C);
    EXPECT_EQ(s.row_text(9), std::string(80, ' '));
    for (double v : got) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(s.machine().memory.blocks.size(), 1u);
  }
}

TEST(DistinctXCount, CountsEachValueOnce) {
  struct Case {
    std::vector<double> x;
    int16_t expected;
  };
  const Case cases[] = {
      {{}, 0}, {{4}, 1}, {{1, 1, 1}, 1}, {{3, 1, 2, 1, 3}, 3}, {{-0.0, 0.0, 1e-300}, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(distinct_x_count(c.x.data(), int16_t(c.x.size())), c.expected);
  }
}

}  // namespace
}  // namespace movilex
