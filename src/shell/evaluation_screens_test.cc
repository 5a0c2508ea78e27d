/*
 * Runs the screens for the user's polynomial, Expand, Interpolate and Review with scripted
 * answers, then compares the screen, the workspace and the error tones. Answers and checks are
 * queued before the run and taken in order, so a check sees the screen as the answers before it
 * left it. A refused answer costs one tone, which is how the tests count refusals. The evaluation
 * screens need a workspace already filled as a fit or a spline would leave it, which the helpers
 * below or the test itself provide.
 */
#include "shell/evaluation_screens.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "numeric/cubic_interpolation.h"
#include "numeric/polynomial.h"
#include "shell/console.h"
#include "support/session.h"

namespace movilex {
namespace {

using testing::Session;

// The text at (row, col), as long as the expected one.
void expect_text(const Session& s, int row, int col, const std::string& text) {
  // The position goes into the message because a failure in here is reported at this line, not at
  // the caller's.
  EXPECT_EQ(s.text_at(row, col, int(text.size())), text) << "at " << row << "," << col;
}

// Types each answer followed by Enter.
void answer(Session& s, const std::vector<std::string>& answers) {
  for (const std::string& a : answers) s.type("\"" + a + "\" Enter");
}

std::unique_ptr<Workspace> workspace_with_array1(const std::vector<double>& x,
                                                 const std::vector<double>& y) {
  // An empty y leaves the Y values at 0; otherwise y must be at least as long as x.
  auto w = std::make_unique<Workspace>();
  for (size_t i = 0; i < x.size(); ++i) {
    w->array1.x[i] = x[i];
    w->array1.y[i] = y.empty() ? 0.0 : y[i];
  }
  w->array1.count = int16_t(x.size());
  return w;
}

// A fit of y = 1 + 2x as the main loop leaves it: Array #2 and the residuals
// filled at Array #1's X values.
void set_line_fit(Workspace& w) {
  w.fit_degree = 1;
  // The coefficients count from 1: place 1 is the constant and place 2 the factor of X, so a fit
  // of degree 1 has a count of 2.
  w.coefficient_count = 2;
  w.coefficients[1] = 1.0;
  w.coefficients[2] = 2.0;
  w.array2.count = w.array1.count;
  bool overflow = false;
  for (size_t i = 0; i < size_t(w.array1.count); ++i) {
    w.array2.x[i] = w.array1.x[i];
    w.array2.y[i] = evaluate_polynomial(w.array1.x[i], 2, w.coefficients.data(), overflow);
    w.residuals[i] = w.array1.y[i] - w.array2.y[i];
  }
}

bool run_screen(Session& s, void (*screen)(Workspace&), Workspace& w) {
  return s.run([&] {
    // The console routines work from the recorded screen state, so the mode has to be read before
    // a screen draws anything.
    get_video_mode();
    screen(w);
  });
}

TEST(UserPolynomial, AsksForEachCoefficientAndTabulates) {
  Session s;
  auto w = std::make_unique<Workspace>();
  // The answers in order are order 1, constant 2, coefficient 3, then X from 0 to 1 by 0.25, which
  // tabulates 2 + 3x at five points.
  answer(s, {"1"});
  s.check([&] { expect_text(s, 8, 16, "For the Constant  ! "); });
  answer(s, {"2"});
  s.check([&] {
    expect_text(s, 8, 16, "For X ^ 1 power  ! ");
    expect_text(s, 9, 0, "                Enter the coefficient  ...: ");
  });
  answer(s, {"3", "0", "1", "0.25"});
  ASSERT_TRUE(run_screen(s, enter_user_polynomial, *w));

  expect_text(s, 3, 31, "Input Data Routine");
  expect_text(s, 7, 0, "                Enter a minimum X ...............: ");
  expect_text(s, 9, 0, "                Enter the increment between points ");
  const char* rows[] = {
      "       0     X =  +0.000000        Y =  +2.000000  ",
      "       1     X =  +0.250000        Y =  +2.750000  ",
      "       2     X =  +0.500000        Y =  +3.500000  ",
      "       3     X =  +0.750000        Y =  +4.250000  ",
      "       4     X =  +1.000000        Y =  +5.000000  ",
  };
  for (int i = 0; i < 5; ++i) expect_text(s, 11 + i, 8, rows[i]);
  EXPECT_EQ(s.row_text(16), std::string(80, ' '));
  EXPECT_EQ(w->coefficient_count, 2);
  ASSERT_EQ(w->array1.count, 5);
  // 0.25 and its multiples are exact in binary, so the repeated additions reach 1 exactly and
  // equality can be asked for.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w->array1.x[size_t(i)], 0.25 * i);
  EXPECT_EQ(s.take_error_tones(), 0);
}

TEST(UserPolynomial, RefusesIncrementsThatWouldOverfillArray1OrNeverEnd) {
  struct Case {
    const char* what;
    std::string min, max;
    std::vector<std::string> increments;  // all but the last are refused
    int16_t points;
  };
  // From 0 to 1 the limit lies just above 1/512 = 0.001953125. That increment would give 513
  // points and is refused, while 0.0019532 fits 511 times and gives 512. At 60000000 the margin
  // alone sets a limit of about 0.000055, which refuses 0.000000001. Where both ends are 0 the
  // limit is the smallest positive double, so only 0 itself fails. From 5 down to 2 the limit is 0
  // and the table stays empty.
  const Case cases[] = {
      {"0 over a range", "0", "1", {"0", "0.001", "0.5"}, 3},
      {"513 points", "0", "1", {"0.001953125", "0.0019532"}, 512},
      {"exactly 512 points", "0", "511", {"1"}, 512},
      {"0 where the additions never start", "0", "0", {"0", "1"}, 1},
      {"a step that the additions lose", "60000000", "60000000", {"0.000000001", "1"}, 1},
      {"0 over an empty range", "5", "2", {"0"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    auto w = std::make_unique<Workspace>();
    answer(s, {"1", "0", "1", c.min, c.max});
    for (size_t i = 0; i + 1 < c.increments.size(); ++i) {
      answer(s, {c.increments[i]});
      s.check([&] { expect_text(s, 10, 0, "                Value out of range, try again..."); });
    }
    answer(s, {c.increments.back()});
    ASSERT_TRUE(run_screen(s, enter_user_polynomial, *w));
    EXPECT_EQ(s.take_error_tones(), int(c.increments.size()) - 1);
    EXPECT_EQ(w->array1.count, c.points);
    EXPECT_EQ(w->x_step, std::stod(c.increments.back()));
  }
}

TEST(Expand, TabulatesTheFitFromTheFirstXByTheIncrement) {
  struct Case {
    std::string increment;
    std::vector<double> x;
  };
  // The count is the steps plus 1.5, cut to a whole number. Over 0 to 10, increment 3 gives 4.83,
  // so 4 points ending short at 9; increment 4 gives exactly 4, so the table runs past the last X
  // to 12.
  const Case cases[] = {{"3", {0, 3, 6, 9}}, {"4", {0, 4, 8, 12}}, {"10", {0, 10}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.increment);
    Session s;
    auto w = workspace_with_array1({0, 2.5, 5, 7.5, 10}, {1, 6, 11, 16, 21});
    set_line_fit(*w);
    // A value that the fit does not produce here, to tell places that Expand clears or writes from
    // those it leaves alone.
    w->array2.x.fill(7.0);
    w->array2.y.fill(7.0);
    answer(s, {c.increment});
    ASSERT_TRUE(run_screen(s, expand_fit, *w));

    expect_text(s, 3, 31, "Evaluation Routine");
    expect_text(s, 5, 8, "The first X =    0.000000   the last X =   10.000000 ");
    expect_text(s, 7, 0, "        Enter the increment between points ");
    ASSERT_EQ(w->array2.count, int16_t(c.x.size()));
    for (size_t i = 0; i < c.x.size(); ++i) {
      EXPECT_EQ(w->array2.x[i], c.x[i]);
      EXPECT_EQ(w->array2.y[i], 1.0 + 2.0 * c.x[i]);
    }
    const std::string first = "       0     X =  +0.000000        Y =  +1.000000  ";
    expect_text(s, 10, 8, first);
    EXPECT_EQ(s.row_text(10 + int(c.x.size())), std::string(80, ' '));
    for (size_t i = c.x.size(); i <= 255; ++i) {
      ASSERT_EQ(w->array2.x[i], 0.0) << i;
      ASSERT_EQ(w->array2.y[i], 0.0) << i;
    }
    // The clearing stops at place 255, so the next one still holds the fill.
    EXPECT_EQ(w->array2.x[256], 7.0);
  }
}

TEST(Expand, KeepsEveryIncrementPromptAnswerable) {
  struct Case {
    const char* what;
    std::vector<double> x;
    std::vector<std::string> increments;  // all but the last are refused
    int16_t count;
    std::vector<double> table;  // the X values tabulated, where checked
  };
  // Over 0 to 10 the lower limit is 10 / 511.5, about 0.01955, so 0.0195 fails and 0.02 gives 501
  // points. Where the last X is no usable upper limit, the distance takes over: 8 for -10 to -2,
  // 10 for 10 to 0, and 1 for a single point. For -1e308 to 1e308 the distance overflows, so it is
  // taken in halves, giving a lower limit near 3.9e305. An X that is not a number gets the upper
  // limit 1 and a single row.
  const Case cases[] = {
      {"0 and above the last X", {0, 10}, {"0", "11", "10"}, 2, {0, 10}},
      {"more than 512 points", {0, 10}, {"0.01", "0.0195", "0.02"}, 501, {}},
      {"a last X below 0", {-10, -2}, {"9", "8"}, 2, {-10, -2}},
      {"a single point below 0", {-3}, {"0", "2", "1"}, 1, {-3}},
      {"X running downward", {10, 0}, {"11", "4"}, 4, {10, 6, 2, -2}},
      {"a distance beyond a double", {-1e308, 1e308}, {"1e305", "1e306"}, 201, {}},
      {"an X that is not a number", {0, std::nan("")}, {"2", "0.5"}, 1, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    auto w = workspace_with_array1(c.x, {});
    set_line_fit(*w);
    for (size_t i = 0; i + 1 < c.increments.size(); ++i) {
      answer(s, {c.increments[i]});
      s.check([&] { expect_text(s, 8, 0, "                Value out of range, try again..."); });
    }
    answer(s, {c.increments.back()});
    ASSERT_TRUE(run_screen(s, expand_fit, *w));
    EXPECT_EQ(s.take_error_tones(), int(c.increments.size()) - 1);
    EXPECT_EQ(w->array2.count, c.count);
    for (size_t i = 0; i < c.table.size(); ++i) EXPECT_EQ(w->array2.x[i], c.table[i]) << i;
  }
}

TEST(Interpolate, ReadsOneYOffTheSplineTable) {
  struct Case {
    std::vector<std::string> answers;  // all but the last are refused
    std::string shown;
  };
  // Array #1 sets the limits 0 to 3, both ends included, so 3.5 and -1 are refused while 0 and 3
  // pass.
  const Case cases[] = {
      {{"1.5"}, "2.250000E0"}, {{"3.5", "-1", "0"}, "0.000000E0"}, {{"3"}, "9.000000E0"}};
  for (const Case& c : cases) {
    Session s;
    auto w = workspace_with_array1({0, 1, 2, 3}, {0, 1, 4, 9});
    Workspace& ws = *w;
    s.run([&] {
      interpolate_cubic(ws.array1.x.data(), ws.array1.y.data(), 4, 4, ws.array2.x.data(),
                        ws.array2.y.data());
    });
    // Interpolate takes the table's length from the count, which has to be set by hand here; place
    // 12 is then the last X, shown as 3.
    w->array2.count = 13;
    answer(s, c.answers);
    ASSERT_TRUE(run_screen(s, interpolate_point, *w));
    EXPECT_EQ(s.take_error_tones(), int(c.answers.size()) - 1);
    expect_text(s, 7, 8, "The first X =    0.000000   the last X =    3.000000 ");
    expect_text(s, 9, 0, "        Enter the X to interpolate Y for  ");
    const std::string result = "The interpolated Y = " + c.shown + "  ";
    expect_text(s, 11, 8, result);
    EXPECT_EQ(w->interp_x, std::stod(c.answers.back()));
  }
}

TEST(Interpolate, AcceptsAnXBetweenEndsGivenInEitherOrder) {
  Session s;
  // Array #1 runs downward while the table runs upward. The limits are sorted to 2 and 4, so 3 is
  // accepted, and it lies halfway between Y 4 and Y 8.
  auto w = workspace_with_array1({4, 2}, {8, 4});
  w->array2.count = 2;
  w->array2.x[0] = 2;
  w->array2.y[0] = 4;
  w->array2.x[1] = 4;
  w->array2.y[1] = 8;
  answer(s, {"3"});
  ASSERT_TRUE(run_screen(s, interpolate_point, *w));
  EXPECT_EQ(s.take_error_tones(), 0);
  EXPECT_EQ(w->interp_y, 6.0);
}

TEST(Review, ShowsTheFittedValueAtEachXAlsoAfterExpand) {
  for (bool expanded : {false, true}) {
    SCOPED_TRACE(expanded ? "after Expand" : "right after the fit");
    Session s;
    auto w = workspace_with_array1({0, 1, 2}, {1.1, 2.9, 5.2});
    set_line_fit(*w);
    if (expanded) {
      // Array #2 now holds X = 0, 0.5, 1, 1.5, 2. A Review that took Yc from it would show 2
      // instead of 3 in row 1.
      answer(s, {"0.5"});
      ASSERT_TRUE(run_screen(s, expand_fit, *w));
      ASSERT_EQ(w->array2.count, 5);
    }
    ASSERT_TRUE(run_screen(s, review_fit, *w));
    expect_text(s, 5, 8, "Degree of fit = 1 ");
    struct Row {
      const char *x, *y, *yc, *d;
    };
    const Row rows[] = {
        {"  0  X = +0.000E0", "Y = +1.1000E0", "Yc = +1.0000E0", " d = +1.0000E-1 "},
        {"  1  X = +1.000E0", "Y = +2.9000E0", "Yc = +3.0000E0", " d = -1.0000E-1 "},
        {"  2  X = +2.000E0", "Y = +5.2000E0", "Yc = +5.0000E0", " d = +2.0000E-1 "}};
    // The columns are tab stops: the X part is 17 characters long and ends before 24, Y ends
    // before 40 and Yc before 56.
    for (int i = 0; i < 3; ++i) {
      expect_text(s, 7 + i, 0, rows[i].x);
      expect_text(s, 7 + i, 24, rows[i].y);
      expect_text(s, 7 + i, 40, rows[i].yc);
      expect_text(s, 7 + i, 56, rows[i].d);
    }
    // After Expand this row held the first line of its table, so a blank here also shows that the
    // old screen was cleared.
    EXPECT_EQ(s.row_text(10), std::string(80, ' '));
  }
}

// A fit whose values pass the largest double at the larger X: each table
// holds the largest double there and reports the overflow once, on the row
// below its last.
TEST(Expand, AndReviewReportAnOverflowOnceBelowTheTable) {
  Session s;
  auto w = workspace_with_array1({0, 1e10, 2e10}, {0, 0, 0});
  w->fit_degree = 1;
  w->coefficient_count = 2;
  w->coefficients[1] = 0.0;
  // At X = 1e10 the product would be 1e310, beyond a double, so rows 1 and 2 both overflow while
  // row 0 stays 0.
  w->coefficients[2] = 1e300;
  answer(s, {"1e10"});
  ASSERT_TRUE(run_screen(s, expand_fit, *w));
  ASSERT_EQ(w->array2.count, 3);
  EXPECT_EQ(w->array2.y[1], DBL_MAX);
  EXPECT_EQ(w->array2.y[2], DBL_MAX);
  expect_text(s, 11, 8, "       1     X = +10000000000.000000        Y = +1.797693E308  ");
  expect_text(s, 13, 0, "errno=31  *Overflow*");
  // Two rows overflowed, yet the line below the message is blank: the flag gathers them into one
  // report.
  EXPECT_EQ(s.row_text(14), std::string(80, ' '));

  ASSERT_TRUE(run_screen(s, review_fit, *w));
  expect_text(s, 8, 40, "Yc = +1.7977E308");
  expect_text(s, 10, 0, "errno=31  *Overflow*");
  EXPECT_EQ(s.row_text(11), std::string(80, ' '));
  // The overflow is only reported; the program carries on.
  EXPECT_FALSE(s.terminated_with());
}

}  // namespace
}  // namespace movilex
