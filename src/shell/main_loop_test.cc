#include "shell/main_loop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "shell/console.h"
#include "support/session.h"

namespace movilex {
namespace {

using testing::Session;

// Three points on a line, as the data file writer leaves them.
constexpr char LINE_FILE[] =
    "3 \r\n0.000000 1.000000E0\r\n1.000000 3.000000E0\r\n2.000000 5.000000E0\r\n";

// Starts the program with LINE_FILE read into Array #1 from Menu #1; the
// program then waits in Menu #2.
void read_line_file(Session& s) {
  s.write_file("line.dat", LINE_FILE);
  s.type("F2 \"line.dat\" Enter");
}

TEST(MainLoop, F10EndsWithABlankScreenAndTheCursorWhereTheMenuLeftIt) {
  Session s;
  s.type("F10");
  EXPECT_EQ(s.run_program(), 0);
  for (int r = 0; r < 25; ++r) EXPECT_EQ(s.row_text(r), std::string(80, ' ')) << r;
  EXPECT_EQ(s.cursor_row(), 18);
  EXPECT_EQ(s.cursor_col(), 52);
  EXPECT_TRUE(s.cursor_visible());
}

TEST(MainLoop, RefusedKeysSoundOneToneAndShowTheSameMenu) {
  Session s;
  s.type("x Alt+Q F5");
  s.check([&] {
    EXPECT_EQ(s.take_error_tones(), 3);
    EXPECT_EQ(s.text_at(7, 33, 14), " M E N U   #1 ");
  });
  s.type("F1 q");  // New Data menu: q is refused there
  s.check([&] {
    EXPECT_EQ(s.take_error_tones(), 1);
    EXPECT_EQ(s.text_at(3, 30, 19), "Enter New Data Menu");
  });
  s.type("F10");  // back to Menu #1
  s.check([&] { EXPECT_EQ(s.text_at(7, 33, 14), " M E N U   #1 "); });
  s.type("F10");
  EXPECT_EQ(s.run_program(), 0);
}

TEST(MainLoop, MenuTwoShowsTheStatusOfBothArrays) {
  Session s;
  read_line_file(s);
  s.check([&] {
    EXPECT_EQ(s.text_at(3, 27, 25), "Operating Level - Menu #2");
    EXPECT_EQ(s.text_at(24, 9, 10), "Array 1 = ");
    EXPECT_EQ(s.attr_at(24, 9), 0x0F);
    EXPECT_EQ(s.text_at(24, 20, 8), "New Data");
    EXPECT_EQ(s.attr_at(24, 20), 0x0E);
    EXPECT_EQ(s.text_at(24, 49, 11), " Array 2 = ");
    EXPECT_EQ(s.text_at(24, 60, 9), " Empty   ");
  });
  // A refused key clears the status line before it is refused.
  s.type("z");
  s.check([&] { EXPECT_EQ(s.take_error_tones(), 2); });  // the reader's and the refusal
  // Spline: Cubic Fit is one wider than the other words.
  s.type("i \"2\" Enter m");
  s.check([&] {
    EXPECT_EQ(s.text_at(24, 60, 10), "Cubic Fit ");
    EXPECT_EQ(s.attr_at(24, 68), 0x0E);
  });
  s.type("f \"1\" Enter m");
  s.check([&] { EXPECT_EQ(s.text_at(24, 60, 10), "Poly Fit  "); });
  s.type("a \"line.dat\" Enter");
  s.check([&] { EXPECT_EQ(s.text_at(24, 60, 10), "New Data  "); });
  EXPECT_FALSE(s.run_program());
}

// Where the program reads one key from DOS, a key without a character comes
// as two: 0 for that read, and its scan code for whatever reads the console
// next, a key or a line.
TEST(MainLoop, AKeyWithoutACharacterLeavesItsScanCodeForTheNextRead) {
  struct Case {
    const char* where;
    const char* keys;  // ending with the key without a character
    std::function<void(Session&)> then;
  };
  const Case cases[] = {
      {"quit or retry: F1 retries, and its ';' starts the new name", "F2 \"missing.dat\" Enter F1",
       [](Session& s) {
         EXPECT_EQ(s.text_at(9, 16, 36), "Enter the file name to retrieve..:; ");
         EXPECT_EQ(s.cursor_col(), 51);
       }},
      {"the e/a question: Down adds, and its 'P' plots at the evaluation level",
       "F2 \"line.dat\" Enter f \"1\" Enter f \"line.dat\" Enter Down",
       [](Session& s) {
         EXPECT_EQ(s.text_at(3, 29, 21), "Screen Plotter Module");
         EXPECT_EQ(s.read_file("line.dat"), std::string(LINE_FILE) + LINE_FILE);
       }},
      {"the listing's wait: F1 goes on, and its ';' starts the next name", "F3 \"1\" Enter F1 F2",
       [](Session& s) {
         EXPECT_EQ(s.text_at(3, 31, 17), "Read file Routine");
         EXPECT_EQ(s.text_at(9, 50, 2), "; ");
       }},
      {"a yes/no question: Alt+2 is refused, then its 'y' answers yes",
       "F1 F1 \"1\" Enter \"1\" Enter \"2\" Enter Alt+2",
       [](Session& s) { EXPECT_EQ(s.text_at(3, 31, 17), "File Data Routine"); }},
      {"a yes/no question: F1 is refused twice, as 0 and as ';'",
       "F1 F1 \"1\" Enter \"1\" Enter \"2\" Enter F1",
       [](Session& s) {
         EXPECT_EQ(s.text_at(23, 14, 25), "Respond with a Y or N ple");
         EXPECT_FALSE(s.machine().console.scan_pending);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Session s;
    s.write_file("line.dat", LINE_FILE);
    s.type(c.keys);
    s.check([&] { c.then(s); });
    EXPECT_FALSE(s.run_program());
  }
}

// At the evaluation level a refused key sounds the tone of the bar, and a
// letter no bar has its own tone too.
TEST(MainLoop, EvaluationLevelRefusalsAndTwoPartKeys) {
  struct Step {
    const char* key;
    int tones;
    int row = 0, col = 0;  // where `text` shows after the key
    const char* text = nullptr;
  };
  struct Case {
    const char* where;
    const char* keys;  // from Menu #2 to the bar
    const char* bar;   // at (24, 1)
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"after a fit",
       "f \"1\" Enter",
       " < Curve fit > ",
       {{"x", 2},
        {"i", 2},  // Interpolate is refused after a fit
        // Down arrives as 0 (refused) and then its scan code 50h, "P": the plot.
        {"Down", 2, 3, 29, "Screen Plotter Module"}}},
      {"after a spline",
       "i \"2\" Enter",
       "    < Interpolation >  ",
       {{"d", 1}, {"r", 1}, {"e", 2}, {"q", 0, 7, 33, " M E N U   #1 "}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Session s;
    read_line_file(s);
    s.type(c.keys);
    s.check([&] {
      EXPECT_EQ(s.text_at(24, 1, int(strlen(c.bar))), c.bar);
      s.take_error_tones();
    });
    for (const Step& step : c.steps) {
      s.type(step.key);
      s.check([&] {
        SCOPED_TRACE(step.key);
        EXPECT_EQ(s.take_error_tones(), step.tones);
        if (step.text != nullptr) {
          EXPECT_EQ(s.text_at(step.row, step.col, int(strlen(step.text))), step.text);
        }
      });
    }
    EXPECT_FALSE(s.run_program());
  }
}

TEST(MainLoop, FitAndSplineAreRefusedWithoutEnoughPoints) {
  // One point: no spline (fewer than 2); the fit takes degree 0 only.
  Session s;
  s.write_file("one.dat", "1 \r\n2.000000 4.000000E0\r\n");
  s.type("F2 \"one.dat\" Enter");
  s.check([&] { s.take_error_tones(); });
  s.type("i");
  s.check([&] {
    EXPECT_EQ(s.take_error_tones(), 1);
    EXPECT_EQ(s.text_at(7, 33, 14), " M E N U   #2 ");
  });
  // The degree prompt's limit is 0: 1 is out of range. The complaint on row
  // 24 scrolls the screen and the prompt is asked again over it.
  s.type("f \"1\" Enter");
  s.check([&] {
    EXPECT_EQ(s.take_error_tones(), 2);
    EXPECT_NE(s.row_text(23).find("Enter the Degree of the polynomial"), std::string::npos);
  });
  s.type("\"0\" Enter");
  s.check([&] { EXPECT_EQ(s.text_at(24, 1, 15), " < Curve fit > "); });
  EXPECT_FALSE(s.run_program());
}

TEST(MainLoop, TheFitsMemoryComplaintStaysInView) {
  // Room for the program but not for the fit's two working matrices.
  testing::SessionOptions options;
  options.pool_paragraphs = 0x1900;
  Session s(options);
  read_line_file(s);
  s.type("f \"1\" Enter");
  s.check([&] {
    EXPECT_EQ(s.text_at(22, 12, 17), "Not Enough Memory");
    EXPECT_EQ(s.attr_at(22, 12), 0x8F);
    EXPECT_EQ(s.text_at(24, 1, 15), " < Curve fit > ");
  });
  EXPECT_FALSE(s.run_program());
}

// The mean of these Y is a double, but two of the residuals about it are
// not: the figure of merit and the fitted values each report the overflow
// once, below the report, and the residual is held at the largest double.
TEST(MainLoop, OverflowOfTheFittedValuesIsReportedBelowTheFit) {
  Session s;
  s.write_file("huge.dat", "3 \r\n0 1.7E308\r\n1 -1.7E308\r\n2 1.7E308\r\n");
  s.type("F2 \"huge.dat\" Enter f \"0\" Enter");
  s.check([&] {
    EXPECT_EQ(s.text_at(9, 16, 43), "  X ^ 0      Coefficient = +5.66666667E307 ");
    EXPECT_EQ(s.text_at(10, 0, 21), "errno=31  *Overflow* ");
    EXPECT_EQ(s.text_at(11, 16, 18), "The fit is   0.00 ");
    EXPECT_EQ(s.text_at(12, 0, 21), "errno=31  *Overflow* ");
    EXPECT_EQ(s.text_at(24, 1, 15), " < Curve fit > ");
  });
  s.type("r");
  // The long numbers push the residual to column 64; the row fills the line.
  s.check([&] { EXPECT_EQ(s.text_at(9, 64, 16), " d = -1.7977E308"); });
  EXPECT_FALSE(s.run_program());
  EXPECT_FALSE(s.terminated_with());
}

TEST(MainLoop, SplineOfFallingXIsRefusedWithAReason) {
  Session s;
  s.write_file("down.dat", "3 \r\n3.0 1.0\r\n2.0 2.0\r\n1.0 3.0\r\n");
  s.type("F2 \"down.dat\" Enter i");
  s.check([&] {
    EXPECT_EQ(s.text_at(7, 33, 14), " M E N U   #2 ");
    EXPECT_NE(s.row_text(23).find("increase"), std::string::npos);
  });
  EXPECT_FALSE(s.run_program());
}

TEST(MainLoop, QuittingToMenuOneClearsBothArrays) {
  Session s;
  read_line_file(s);
  s.type("q F1 F2 \"1\" Enter \"0\" Enter \"0\" Enter \"-1\" Enter \"1\" Enter \"1\" Enter");
  s.check([&] {
    // The user polynomial reaches the curve-fit bar; Array #2 is empty.
    EXPECT_EQ(s.text_at(24, 1, 15), " < Curve fit > ");
  });
  s.type("m");
  s.check([&] {
    EXPECT_EQ(s.text_at(24, 20, 8), "User Fn ");
    EXPECT_EQ(s.text_at(24, 60, 8), " Empty  ");
  });
  EXPECT_FALSE(s.run_program());
}

// Filing that fails after data entry or an edit: the writer's complaint
// stays until a key is pressed, and only then does Menu #2 come back. A
// good write goes straight on, with its one tone.
TEST(MainLoop, AFailedFilingIsNotCoveredByMenuTwo) {
  struct Case {
    const char* what;
    const char* keys;  // from Menu #1 to the filing question, answered
  };
  const Case cases[] = {
      {"data entry", R"(F1 F1 "1" Enter "1" Enter "2" Enter y)"},
      {"display/edit", R"(F2 "line.dat" Enter d y "0" Enter "5" Enter "6" Enter y)"},
  };
  for (const Case& c : cases) {
    for (const bool fails : {true, false}) {
      Session s;
      s.write_file("line.dat", LINE_FILE);
      s.type(c.keys);
      s.type(fails ? R"("nodir\x.dat" Enter)" : R"("x.dat" Enter)");
      s.take_error_tones();
      bool waited = false;
      if (fails) {
        s.check([&] {
          waited = true;
          EXPECT_EQ(s.text_at(3, 31, 17), "File Data Routine") << c.what;
          EXPECT_EQ(s.text_at(14, 16, 24), "I Cant open  nodir\\x.dat") << c.what;
          EXPECT_EQ(s.text_at(16, 16, 25), "Press any key to continue") << c.what;
        });
        s.type("Enter");
      }
      s.check([&] { EXPECT_EQ(s.text_at(3, 27, 25), "Operating Level - Menu #2") << c.what; });
      EXPECT_FALSE(s.run_program());
      EXPECT_EQ(waited, fails) << c.what;
      EXPECT_EQ(s.file_exists("x.dat"), !fails) << c.what;
    }
  }
}

}  // namespace
}  // namespace movilex
