// The terminal front-end's conventions, with the real binary on a
// pseudo-terminal: what it refuses, which bytes it writes, what it sounds.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/binary_run.h"
#include "support/pty_run.h"

namespace movilex {
namespace {

namespace fs = std::filesystem;
using testing::PtyRun;

// xterm's keys.
constexpr const char* F2 = "\x1bOQ";
constexpr const char* F10 = "\x1b[21~";
constexpr const char* MENU_ONE = "What's your pleasure";

class TerminalConventions : public testing::BinaryRun {
 protected:
  void SetUp() override {
    BinaryRun::SetUp();
    fs::copy_file(fs::path(MOVILEX_SOURCE_DIR) / "examples" / "quintic.dat", dir_ / "quintic.dat");
  }

  PtyRun start(std::vector<std::string> environment, std::vector<std::string> options = {},
               int rows = 25, int columns = 80) {
    std::vector<std::string> argv = {MOVILEX_BINARY};
    argv.insert(argv.end(), options.begin(), options.end());
    environment.push_back("MOVILEX_GRAPHICS=symbols");  // no probe to wait for
    if (std::none_of(environment.begin(), environment.end(),
                     [](const std::string& e) { return e.starts_with("SDL_AUDIODRIVER="); })) {
      environment.push_back("SDL_AUDIODRIVER=dummy");
    }
    return PtyRun(argv, environment, dir_.string(), rows, columns);
  }
};

// From Menu #1: reads the quintic, plots it in graphics mode 2 (or in mode
// 1, with palette 1 and colour 1 on blue) and waits for `shown`.
::testing::AssertionResult plot_the_example(PtyRun& run, const char* shown, bool colour = false) {
  std::vector<std::pair<const char*, const char*>> steps = {
      {F2, "retrieve"}, {"quintic.dat\r", "Fit Data"}, {"p", "graphics mode"}};
  if (colour) {
    steps.insert(
        steps.end(),
        {{"1\r", "backround"}, {"1\r", "forground"}, {"1\r", "plot color"}, {"1\r", "Space Bar"}});
  } else {
    steps.push_back({"2\r", "Space Bar"});
  }
  steps.push_back({" ", shown});
  for (const auto& [keys, next] : steps) {
    const std::size_t from = run.output().size();
    run.type(keys);
    if (!run.wait_for(next, 20, from)) {
      return ::testing::AssertionFailure() << "no " << next << " after " << keys << ":\n"
                                           << testing::escaped_output(run.output());
    }
  }
  return ::testing::AssertionSuccess();
}

// The parameters of every SGR sequence (ESC [ ... m) in the output.
std::vector<std::string> sgr_parameters(const std::string& output) {
  static const std::regex sgr("\x1b\\[([0-9;:]*)m");
  std::vector<std::string> found;
  for (std::sregex_iterator m(output.begin(), output.end(), sgr), end; m != end; ++m) {
    found.push_back((*m)[1]);
  }
  return found;
}

// Whether an SGR parameter list sets a foreground or background colour.
bool sets_colour(const std::string& parameters) {
  static const std::regex colour("(^|;)(3[0-9]|4[0-9]|9[0-7]|10[0-7])(;|$)");
  return std::regex_search(parameters, colour);
}

TEST_F(TerminalConventions, ATerminalThatCannotMoveTheCursorIsRefused) {
  for (const char* term : {"TERM=dumb", "TERM=no-such-terminal", "TERM="}) {
    PtyRun run = start({term, "LANG=C.UTF-8"});
    EXPECT_EQ(run.wait_exit(), 1) << term;
    EXPECT_NE(run.output().find("movilex: "), std::string::npos) << term << run.output();
    EXPECT_EQ(run.output().find(MENU_ONE), std::string::npos) << term;
  }
  PtyRun dumb = start({"TERM=dumb", "LANG=C.UTF-8"});
  ASSERT_EQ(dumb.wait_exit(), 1);
  EXPECT_NE(dumb.output().find("cannot move the cursor"), std::string::npos) << dumb.output();
}

TEST_F(TerminalConventions, NoColorShowsIntensityAsBoldAndNoColours) {
  for (const bool declined : {true, false}) {
    PtyRun run = start(
        {"TERM=xterm-256color", "LANG=C.UTF-8", std::string("NO_COLOR=") + (declined ? "1" : "")});
    ASSERT_TRUE(run.wait_for(MENU_ONE)) << run.output();
    run.type(F10);
    ASSERT_EQ(run.wait_exit(), 0) << testing::escaped_output(run.output());
    const std::vector<std::string> sgr = sgr_parameters(run.output());
    const bool any_colour = std::any_of(sgr.begin(), sgr.end(), sets_colour);
    const bool any_bold = std::any_of(sgr.begin(), sgr.end(), [](const std::string& p) {
      return std::regex_search(p, std::regex("(^|;)1(;|$)"));
    });
    EXPECT_EQ(any_colour, !declined) << "NO_COLOR " << declined;
    EXPECT_TRUE(any_bold || !declined);                          // the menu's bright texts
    EXPECT_EQ(run.output().find("\x1b]4;"), std::string::npos);  // no palette changed either
  }
}

TEST_F(TerminalConventions, ALocaleThatIsNotUtf8GetsNothingButAscii) {
  for (const char* locale : {"LC_ALL=C", "LC_ALL=POSIX"}) {
    PtyRun run = start({"TERM=xterm", locale});
    ASSERT_TRUE(run.wait_for(MENU_ONE)) << run.output();
    // A plot, so that symbols show as well as boxes.
    ASSERT_TRUE(plot_the_example(run, "Redraw"));
    run.type("qq");
    ASSERT_TRUE(run.wait_for(MENU_ONE, 20, run.output().rfind("Redraw")));
    run.type(F10);
    ASSERT_EQ(run.wait_exit(), 0) << testing::escaped_output(run.output());
    const std::string& out = run.output();
    const auto high =
        std::find_if(out.begin(), out.end(), [](char c) { return uint8_t(c) >= 0x80; });
    EXPECT_EQ(high, out.end()) << locale << ": a byte " << std::hex
                               << (high == out.end() ? 0 : int(uint8_t(*high))) << " at "
                               << std::dec << (high - out.begin());
    // The menu's double rule through the line-drawing set: xterm's smacs,
    // then the horizontal line's letter before the set is left again.
    const std::size_t line_drawing = out.find("\x1b(0");
    ASSERT_NE(line_drawing, std::string::npos) << locale;
    const std::size_t back = out.find("\x1b(B", line_drawing);
    EXPECT_NE(out.substr(line_drawing, back - line_drawing).find('q'), std::string::npos);
  }
}

TEST_F(TerminalConventions, PicturesInTheMiddleAndInGreyWithoutColours) {
  PtyRun run =
      start({"TERM=xterm", "LANG=C.UTF-8", "NO_COLOR=1", "MOVILEX_GRAPHICS=sixel"}, {}, 31, 100);
  ASSERT_TRUE(run.wait_for(MENU_ONE)) << testing::escaped_output(run.output());
  const std::size_t before_plot = run.output().size();
  ASSERT_TRUE(plot_the_example(run, "\x1b\\", true));  // a sixel image's end
  run.read_for(0.3);
  const std::string out = run.output().substr(before_plot);
  // Placed at the screen's corner, three rows and ten columns in.
  const std::size_t image = out.find("\x1bP");
  ASSERT_NE(image, std::string::npos);
  EXPECT_NE(out.rfind("\x1b[4;11H", image), std::string::npos) << testing::escaped_output(out);
  // Each colour register of the image a grey.
  static const std::regex colour("#[0-9]+;2;([0-9]+);([0-9]+);([0-9]+)");
  int registers = 0;
  for (std::sregex_iterator m(out.begin(), out.end(), colour), end; m != end; ++m, ++registers) {
    EXPECT_TRUE((*m)[1] == (*m)[2] && (*m)[2] == (*m)[3]) << m->str();
  }
  EXPECT_GE(registers, 2);
  run.type("qq");
  ASSERT_TRUE(run.wait_for(MENU_ONE, 20, before_plot + image));
  run.type(F10);
  EXPECT_EQ(run.wait_exit(), 0);
}

// Without colours the terminal's own are only asked, never set: the picture
// is made in them, so that it stands on the ground of the text row below it.
TEST_F(TerminalConventions, DeclinedColoursMakeThePictureInTheTerminalsOwn) {
  PtyRun run = start({"TERM=xterm", "LANG=C.UTF-8", "NO_COLOR=1", "MOVILEX_GRAPHICS=sixel"});
  run.answer("\x1b]11;?\x1b\\\x1b[c",
             "\x1b]10;rgb:0000/0000/0000\x1b\\\x1b]11;rgb:ffff/ffff/ffff\x1b\\\x1b[?62;4c");
  ASSERT_TRUE(run.wait_for(MENU_ONE)) << testing::escaped_output(run.output());
  const std::size_t before_plot = run.output().size();
  ASSERT_TRUE(plot_the_example(run, "\x1b\\"));
  const std::string& out = run.output();
  const std::size_t image = out.find("\x1bP", before_plot);
  ASSERT_NE(image, std::string::npos);
  const std::string sixel = out.substr(image, out.find("\x1b\\", image) - image);
  std::map<std::string, std::string> registers;
  static const std::regex colour("#([0-9]+);2;([0-9]+;[0-9]+;[0-9]+)");
  for (std::sregex_iterator m(sixel.begin(), sixel.end(), colour), end; m != end; ++m) {
    registers[(*m)[1]] = (*m)[2];
  }
  // The first band's fill, the picture's ground, is the terminal's white;
  // the lines and letters are its black.
  std::smatch fill;
  ASSERT_TRUE(std::regex_search(sixel, fill, std::regex("#([0-9]+)!"))) << sixel.substr(0, 200);
  EXPECT_EQ(registers[fill[1]], "100;100;100");
  EXPECT_EQ(registers.size(), 2u);
  EXPECT_NE(std::find_if(registers.begin(), registers.end(),
                         [](const auto& r) { return r.second == "0;0;0"; }),
            registers.end());
  run.type("qq");
  ASSERT_TRUE(run.wait_for(MENU_ONE, 20, image));
  run.type(F10);
  EXPECT_EQ(run.wait_exit(), 0);
  // Asked, and nothing set, at the start or at the exit.
  for (const char* set : {"\x1b]10;", "\x1b]11;"}) {
    for (std::size_t at = out.find(set); at != std::string::npos; at = out.find(set, at + 1)) {
      EXPECT_EQ(out[at + 5], '?') << testing::escaped_output(out.substr(at, 40));
    }
  }
}

TEST_F(TerminalConventions, MuteSilencesTheBellAndKeepsTheTonesLength) {
  struct Case {
    std::vector<std::string> environment;
    std::vector<std::string> options;
    bool rings;
  };
  // No sound device, so that the tone would be the terminal's bell.
  const std::vector<std::string> base = {"TERM=xterm", "LANG=C.UTF-8", "SDL_AUDIODRIVER=none"};
  auto with = [&](const char* extra) {
    std::vector<std::string> e = base;
    if (extra) e.push_back(extra);
    return e;
  };
  const Case cases[] = {
      {with(nullptr), {}, true},
      {with(nullptr), {"--mute"}, false},
      {with("MOVILEX_SOUND=off"), {}, false},
  };
  for (const Case& c : cases) {
    PtyRun run = start(c.environment, c.options);
    ASSERT_TRUE(run.wait_for(MENU_ONE)) << run.output();
    const std::size_t before = run.output().size();
    // A key Menu #1 does not take: the error tone, a quarter of a second,
    // before the program reads the next key.
    const auto typed = std::chrono::steady_clock::now();
    run.type("x");
    run.type(F10);
    ASSERT_EQ(run.wait_exit(), 0) << testing::escaped_output(run.output());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - typed).count();
    EXPECT_EQ(run.output().find('\a', before) != std::string::npos, c.rings)
        << (c.options.empty() ? c.environment.back() : c.options[0]);
    EXPECT_GE(seconds, 0.2);
  }
}

// What the terminal shows, escape sequences taken out: the characters it
// is sent, in the order sent.
std::string characters_sent(const std::string& output) {
  static const std::regex sequence(
      R"(\x1b(\[[0-?]*[ -/]*[@-~]|\][^\x07\x1b]*(\x07|\x1b\\)|[()][0-9A-Za-z]|[ -/]*[0-~]))");
  return std::regex_replace(output, sequence, "");
}

// The screens the program holds for a tone or a pause and then clears are
// the user's only word that a file was read or written: they are sent as
// they stand, before the wait.
TEST_F(TerminalConventions, ScreensHeldForAToneOrAPauseReachTheTerminal) {
  PtyRun run = start({"TERM=xterm", "LANG=C.UTF-8"});
  const std::pair<const char*, const char*> steps[] = {
      {"", MENU_ONE},
      {"\x1bOP", "Enter New Data"},
      {"\x1bOP", "total number of points"},
      {"2\r", "X value"},
      {"1\r2\r3\r4\r", "Y or N"},
      {"y", "File or Device name"},
      {"two.dat\r", "Fit Data"},
      {"q", MENU_ONE},
      {F2, "retrieve"},
      {"two.dat\r", "Fit Data"},
  };
  std::size_t from = 0;
  for (const auto& [keys, shown] : steps) {
    run.type(keys);
    ASSERT_TRUE(run.wait_for(shown, 20, from)) << testing::escaped_output(run.output());
    from = run.output().size();
  }
  const std::string sent = characters_sent(run.output());
  for (const char* text :
       {"Creating two.dat", "Writing........", "Reading file two.dat from disk"}) {
    EXPECT_NE(sent.find(text), std::string::npos) << text << "\n" << testing::escaped_output(sent);
  }
  run.type("q");
  run.type(F10);
  EXPECT_EQ(run.wait_exit(), 0);
}

// The terminal's Alt-sends-escape (xterm's mode 1036) is saved before the
// program sets it and put back at the exit, so that a user who had it on
// keeps it; a terminal that cannot save it is left with it off.
TEST_F(TerminalConventions, AltSendsEscapeIsSavedAtTheStartAndPutBackAtTheExit) {
  PtyRun run = start({"TERM=xterm", "LANG=C.UTF-8"});
  ASSERT_TRUE(run.wait_for(MENU_ONE)) << testing::escaped_output(run.output());
  const std::string at_start = run.output();
  const std::size_t saved = at_start.find("\x1b[?1036s"), set = at_start.find("\x1b[?1036h");
  ASSERT_NE(saved, std::string::npos) << testing::escaped_output(at_start);
  EXPECT_LT(saved, set);
  run.type(F10);
  ASSERT_EQ(run.wait_exit(), 0);
  const std::string at_exit = run.output().substr(at_start.size());
  EXPECT_EQ(at_exit.find("\x1b[?1036h"), std::string::npos);
  EXPECT_NE(at_exit.find("\x1b[?1036l\x1b[?1036r"), std::string::npos)
      << testing::escaped_output(at_exit);
}

// The terminal's own colours are asked at the start; where it tells them,
// they become the PC's for the session and go back to the answer at the
// exit, and where it does not, they are left alone.
TEST_F(TerminalConventions, TheTerminalsColoursGoBackAsItAnswered) {
  const std::string pc = "\x1b]10;rgb:aa/aa/aa\x1b\\\x1b]11;rgb:00/00/00\x1b\\";
  for (const bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "answered" : "not answered");
    PtyRun run = start({"TERM=xterm-256color", "LANG=C.UTF-8"});
    if (answers) {
      run.answer("\x1b]11;?\x1b\\\x1b[c",
                 "\x1b]10;rgb:0000/0000/0000\x1b\\\x1b]11;rgb:ffff/ffff/dddd\x1b\\\x1b[?62;22c");
    }
    ASSERT_TRUE(run.wait_for(MENU_ONE)) << testing::escaped_output(run.output());
    const std::string at_start = run.output();
    EXPECT_NE(at_start.find("\x1b]10;?\x1b\\\x1b]11;?\x1b\\"), std::string::npos);
    EXPECT_EQ(at_start.find(pc) != std::string::npos, answers) << testing::escaped_output(at_start);
    run.type(F10);
    ASSERT_EQ(run.wait_exit(), 0);
    const std::string at_exit = run.output().substr(at_start.size());
    const std::string back = "\x1b]10;rgb:0000/0000/0000\x1b\\\x1b]11;rgb:ffff/ffff/dddd\x1b\\";
    EXPECT_EQ(at_exit.find(back) != std::string::npos, answers) << testing::escaped_output(at_exit);
    EXPECT_EQ(at_exit.find("\x1b]110"), std::string::npos);
    EXPECT_EQ(at_exit.find("\x1b]10;"), answers ? at_exit.find(back) : std::string::npos);
  }
}

}  // namespace
}  // namespace movilex
