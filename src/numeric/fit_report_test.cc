/*
 * Small point sets are fitted inside a session, and the screen cells, the coefficient array and
 * the machine's memory blocks are read back afterwards. Between them the tests reach the full
 * report, the memory warning, the undetermined points and the overflows. The row and column
 * numbers follow from the newlines and tabs the report prints, so a change to its layout moves
 * them. Coefficients start at 0.0, which is how an untouched array is recognised.
 */
#include "numeric/fit_report.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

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
  // The merit is 100 * sqrt(1 - residual squares / squares about the mean). For the scattered
  // points the line gives 0.2, 0.4, 0.6, 0.8, so the residual squares add up to 0.8 against 1.0
  // about the mean 0.5, and sqrt(0.2) prints as 44.72. With all Y equal the squares about the mean
  // are 0, and 100 is returned without dividing.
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
      // The two blanks after the number show that no further digit or exponent place follows; the
      // expected exponents are written E0 and E-1, not e+00 as in standard C.
      EXPECT_EQ(s.text_at(9 + int(k), 16 + int(line.size()), int(c.coefficients[k].size()) + 2),
                c.coefficients[k] + "  ");
    }
    const int m = c.degree + 1;
    const std::string merit = "The fit is " + c.percent + " percent true to the data  ";
    // The m coefficient lines fill rows 9 to 8 + m and leave the cursor on row 9 + m; the leading
    // newline of the merit line then puts it on row 10 + m.
    EXPECT_EQ(s.text_at(10 + m, 16, int(merit.size())), merit);
    for (int k = m + 1; k < 32; ++k) EXPECT_EQ(got[size_t(k)], 0.0) << k;
  }
}

TEST(FitPolynomial, WithoutMemoryShowsOnlyTheWarning) {
  // The program takes 0x1810 paragraphs and a control paragraph; each
  // matrix 3,840 and one.
  struct Case {
    const char* what;
    uint16_t pool;
  };
  // After the program's 0x1811 paragraphs the first pool has 100 left, too few for one matrix of
  // 3,841; the second has 1,000 left once the first matrix is taken.
  const Case cases[] = {{"room for neither matrix", 0x1811 + 100},
                        {"room for one matrix", 0x1811 + 3841 + 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SessionOptions o;
    o.pool_paragraphs = c.pool;
    Session s(o);
    const std::vector<double> x{0, 1, 2}, y{1, 3, 5};
    // The second attempt runs in the same session, so a block kept by the first would show in the
    // count below.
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
      // The warning has no newline and stays on row 24; blank rows above it prove that the report
      // header was not drawn.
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
  // With X = 1, 1, 2, 2 the sums of the powers 0 to 4 are 4, 6, 10, 18, 34, and the elimination
  // reaches the third pivot as 9 - 3 * 3 = 0. With no points the first pivot is already 0. The
  // infinite X came in with the data, so it must lead to this message and not to the one for
  // overflow.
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
    // Row 9 is where the first coefficient would stand.
    EXPECT_EQ(s.row_text(9), std::string(80, ' '));
    for (double v : got) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(s.machine().memory.blocks.size(), 1u);
  }
}

// Results beyond the largest double: errno 31 once for each step of the
// arithmetic that overflowed, and no coefficient made from an infinity.
TEST(FitPolynomial, ReportsOverflowOnceAStepAndShowsNoCoefficientsMadeFromIt) {
  struct Case {
    const char* what;
    std::vector<double> x, y;
    int16_t degree;
    std::vector<std::string> rows;  // from row 6 on
  };
  // In the parabola the powers stay finite, at most 9E160, and so do the right-hand sums; only the
  // normal matrix and the elimination overflow, hence two reports on row 6. For degree 0 the mean
  // is 0 and both sums of squares become infinite; their quotient is not a number, which gives
  // 0.00, and the overflow is told once, between the coefficient and the merit.
  const Case cases[] = {
      // Three distinct X determine a parabola, but the sums of X^4 pass the
      // largest double, and so do products of the elimination.
      {"a parabola through X = 1E80, 2E80, 3E80",
       {1e80, 2e80, 3e80},
       {1, 2, 3},
       2,
       {"errno=31  *Overflow*errno=31  *Overflow*",
        "        The points are too large for a polynomial of this degree", ""}},
      // The mean is exact, but the squares about it pass the largest double.
      {"degree 0 of Y = 1E200, -1E200",
       {1, 2},
       {1e200, -1e200},
       0,
       {"", "                Coefficients", "",
        "                  X ^ 0      Coefficient = +0.00000000E0", "errno=31  *Overflow*",
        "                The fit is   0.00 percent true to the data"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    Coefficients got = fit(s, c.x, c.y, c.degree);
    EXPECT_EQ(s.text_at(5, 16, 18), "Degree of Fit = " + std::to_string(c.degree) + " ");
    for (size_t k = 0; k < c.rows.size(); ++k) {
      std::string row = s.row_text(6 + int(k));
      row.erase(row.find_last_not_of(' ') + 1);
      EXPECT_EQ(row, c.rows[k]) << "row " << 6 + k;
    }
    for (double v : got) EXPECT_EQ(v, 0.0);
    // An overflow is reported and the run goes on to its normal end.
    EXPECT_FALSE(s.terminated_with());
    EXPECT_EQ(s.machine().memory.blocks.size(), 1u);
  }
}

}  // namespace
}  // namespace movilex
