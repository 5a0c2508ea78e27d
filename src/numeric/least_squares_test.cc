#include "numeric/least_squares.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "support/session.h"

namespace movilex {
namespace {

using testing::Session;

using Coefficients = std::array<double, 32>;

// Solves in a session of its own, which holds the matrix storage: the
// coefficients all 0.0 beforehand.
Coefficients fit(Session& s, const std::vector<double>& x, const std::vector<double>& y,
                 int16_t degree) {
  Coefficients c{};
  s.run([&] {
    EXPECT_EQ(solve_least_squares(x.data(), y.data(), int16_t(x.size()), degree, c.data()).outcome,
              FitOutcome::SOLVED);
  });
  return c;
}

TEST(SolveLeastSquares, PutsTheCoefficientsInPlace) {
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

TEST(SolveLeastSquares, AgreesWithAnIndependentSolutionToThePrintedDigits) {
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

// The coefficients to the last bit, as the elimination in its order gives
// them: a quicker way to the matrix elements must not change one of them.
TEST(SolveLeastSquares, CoefficientsStayTheSameToTheBit) {
  struct Case {
    int16_t degree;
    std::vector<uint64_t> bits;
  };
  const Case CASES[] = {
      {5,
       {0x3FA928F1E5D40C0E, 0x4007CB3B60884507, 0x3F886A28948A1703, 0xC01102CEF18BE03A,
        0xBF9217B2995F0452, 0x3FF6F1BD342DE88D}},
      {12,
       {0x3FA94D26607F7D5F, 0x4007EF1401E7CABA, 0x3FAB22174AF3968D, 0xC01123E2EF0C4671,
        0xBFE857D3E4911DC2, 0x3FE099AE03529290, 0x400F52CFABDEB0EE, 0x400DEEEE47D59B7D,
        0xC021EC9A749F59E0, 0xC0138686135AFA60, 0x4022A59F7EBCF5E1, 0x400093272753F37B,
        0xC00CBD71994035EC}},
  };
  std::vector<double> x, y;
  for (int i = 0; i < 128; ++i) {
    x.push_back(-1.0 + 2.0 * i / 127.0);
    y.push_back(std::sin(3.0 * x.back()) + 0.01 * ((i * 37) % 11));
  }
  for (const Case& c : CASES) {
    SCOPED_TRACE(::testing::Message() << "degree " << c.degree);
    Session s;
    const Coefficients got = fit(s, x, y, c.degree);
    for (size_t k = 0; k < c.bits.size(); ++k) {
      EXPECT_EQ(std::bit_cast<uint64_t>(got[k + 1]), c.bits[k]) << "X ^ " << k;
    }
  }
}

// An overflow is an infinity made from finite operands: the steps counted
// for the report. Powers that are infinite because an X is do not count, but
// a finite product beside them that overflows does.
TEST(SolveLeastSquares, CountsTheStepsThatOverflowed) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::vector<double> x;
    int16_t degree;
    FitOutcome outcome;
    int16_t overflowed_steps;
  };
  const Case cases[] = {
      {"X = 1E80 .. 3E80, degree 2: the normal matrix and the elimination",
       {1e80, 2e80, 3e80},
       2,
       FitOutcome::TOO_LARGE,
       2},
      {"X = 1E200: the powers, the normal matrix, the elimination",
       {1e200, 1, 2},
       2,
       FitOutcome::TOO_LARGE,
       3},
      {"an infinite X alone overflows nothing", {inf, 1, 2}, 1, FitOutcome::UNDETERMINED, 0},
      {"an infinite X beside 1E200: the normal matrix",
       {inf, 1e200, 1},
       1,
       FitOutcome::TOO_LARGE,
       1},
      {"a number that is not one overflows nothing",
       {std::numeric_limits<double>::quiet_NaN(), 1, 2},
       1,
       FitOutcome::UNDETERMINED,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    const std::vector<double> y{1, 2, 3};
    Coefficients got{};
    s.run([&] {
      const FitResult result = solve_least_squares(c.x.data(), y.data(), 3, c.degree, got.data());
      EXPECT_EQ(result.outcome, c.outcome);
      EXPECT_EQ(result.overflowed_steps, c.overflowed_steps);
    });
    for (double v : got) EXPECT_EQ(v, 0.0);
  }
}

TEST(DistinctXCount, CountsEachValueOnce) {
  struct Case {
    std::vector<double> x;
    int16_t expected;
  };
  const Case cases[] = {
      {{}, 0},
      {{4}, 1},
      {{1, 1, 1}, 1},
      {{3, 1, 2, 1, 3}, 3},
      {{-0.0, 0.0, 1e-300}, 2},
      {{HUGE_VAL, -HUGE_VAL, HUGE_VAL}, 2},
      // A NaN equals no value, itself included.
      {{NAN, 1, NAN, 1}, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(distinct_x_count(c.x.data(), int16_t(c.x.size())), c.expected);
  }
}

}  // namespace
}  // namespace movilex
