/*
 * Checks the parser, the help text and the choice of front-end, mostly by calling them directly
 * with argument lists. The help is held against both tables and against the getenv calls found in
 * the source tree, so a variable read there but not described makes a test fail. The last test
 * starts the built program through a shell, because exit status and output streams show only
 * there.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace movilex {
namespace {

namespace fs = std::filesystem;

CommandLine parse(std::vector<std::string> args) {
  return parse_command_line(args);
}

TEST(CommandLine, EveryOptionAndItsArgumentIsInTheHelp) {
  const std::string help = usage_text();
  for (const OptionSpec& o : option_table()) {
    std::string shown = o.name;
    if (o.argument != nullptr) shown += std::string(" ") + o.argument;
    // A row without an alias is found by its indent of two blanks, one with an alias by "-h, "
    // before the name. A bare mention in the synopsis, which follows a bracket, does not count.
    const std::string before = o.alias != nullptr ? std::string(o.alias) + ", " : "  ";
    EXPECT_NE(help.find(before + shown), std::string::npos) << shown;
  }
  for (const EnvironmentSpec& e : environment_table()) {
    EXPECT_NE(help.find(std::string("  ") + e.name), std::string::npos) << e.name;
  }
}

// Whatever the tree reads from the environment must be named in --help.
TEST(CommandLine, EveryVariableTheSourcesReadIsInTheHelp) {
  const std::string help = usage_text();
  // Group 1 is the variable's name. Only a literal name is seen; one passed in a variable, as
  // has_display does, is not collected.
  const std::regex getenv_call(R"(getenv\("([A-Za-z_0-9]+)\"\))");
  std::set<std::string> read;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(MOVILEX_SOURCE_DIR) / "src")) {
    const std::string name = entry.path().filename().string();
    // Tests are left out, so the names they use need no help row.
    if (!entry.is_regular_file() || name.ends_with("_test.cc")) continue;
    std::ifstream in(entry.path());
    std::ostringstream text;
    text << in.rdbuf();
    // The iterator points into this string, so it has to be a named object that outlives the loop.
    const std::string source = text.str();
    for (std::sregex_iterator m(source.begin(), source.end(), getenv_call), end; m != end; ++m) {
      read.insert((*m)[1]);
    }
  }
  // Guards against an empty search: with a wrong folder or pattern the loop below would have
  // nothing to check and would pass.
  EXPECT_TRUE(read.count("MOVILEX_GRAPHICS"));
  for (const std::string& variable : read) {
    EXPECT_NE(help.find(variable), std::string::npos) << variable;
  }
}

// size() counts bytes, which equals columns as long as the help is plain ASCII.
TEST(CommandLine, HelpFitsAnEightyColumnTerminal) {
  std::istringstream in(usage_text());
  std::string line;
  while (std::getline(in, line)) EXPECT_LE(line.size(), 80u) << line;
}

TEST(CommandLine, OptionsAreStored) {
  // The lower-case drive, the lower-case device and its colon are there to check that the stored
  // keys are normalised.
  const CommandLine cl = parse({"--window", "--mute", "--record", "s.keys", "--drive", "b=/data",
                                "--printer", "lpt2:=out.txt", "--printer", "PRN=|lpr -P lab"});
  // An ASSERT, because at() below would throw on a missing entry.
  ASSERT_EQ(cl.error, "");
  EXPECT_TRUE(cl.window);
  EXPECT_TRUE(cl.mute);
  EXPECT_EQ(cl.record_file, "s.keys");
  EXPECT_EQ(cl.drives.at('B'), "/data");
  ASSERT_EQ(cl.printers.size(), 2u);
  EXPECT_EQ(cl.printers.at("LPT2").kind, PrinterRoute::Kind::FILE);
  EXPECT_EQ(cl.printers.at("LPT2").target, "out.txt");
  EXPECT_EQ(cl.printers.at("PRN").kind, PrinterRoute::Kind::COMMAND);
  EXPECT_EQ(cl.printers.at("PRN").target, "lpr -P lab");

  // 29 February 2000 is a real day, as 2000 divides by 400. --mute is here because it is allowed
  // together with --play.
  const CommandLine play = parse({"--play", "a.keys", "--out", "shots", "--clock",
                                  "2000-02-29 23:59:59", "--trace", "t.txt", "--mute"});
  ASSERT_EQ(play.error, "");
  EXPECT_EQ(play.play_script, "a.keys");
  EXPECT_EQ(play.out_folder, "shots");
  // Must stop the test when the clock is empty, since the next line dereferences it.
  ASSERT_TRUE(play.clock);
  EXPECT_EQ(play.clock->day, 29);
  EXPECT_EQ(play.trace_file, "t.txt");
  EXPECT_TRUE(parse({"-h"}).help);
  EXPECT_TRUE(parse({"--version"}).version);
}

TEST(CommandLine, MovilexSoundOffMutesAsTheOptionDoes) {
  EXPECT_TRUE(sound_switched_off("off"));
  EXPECT_TRUE(sound_switched_off("OFF"));
  EXPECT_FALSE(sound_switched_off(nullptr));
  EXPECT_FALSE(sound_switched_off(""));
  EXPECT_FALSE(sound_switched_off("on"));
  EXPECT_FALSE(sound_switched_off("offf"));
}

// Each case has one fault, so the message can only come from the check meant. The bad date comes
// with --play, which allows --clock; the misplaced --clock has a valid date.
TEST(CommandLine, BadCommandLinesNameTheirFault) {
  const struct {
    std::vector<std::string> args;
    std::string error_part;
  } cases[] = {
      {{"--colour"}, "unknown option --colour"},
      {{"data.dat"}, "unexpected argument data.dat"},
      {{"--play"}, "--play needs SCRIPT"},
      {{"--record"}, "--record needs FILE"},
      {{"--drive", "Q=."}, "the drives are A, B and C"},
      {{"--drive", "A"}, "expected X=FOLDER"},
      {{"--printer", "LPT4=x"}, "the printers are"},
      {{"--printer", "PRN"}, "expected DEVICE=FILE"},
      {{"--printer", "PRN=|"}, "needs a file or a |command"},
      {{"--printer", "LPT1="}, "needs a file"},
      {{"--play", "s", "--clock", "2001-02-29 00:00:00"}, "not a date and time"},
      {{"--clock", "2001-02-28 00:00:00"}, "--clock belongs to --play and --window"},
      {{"--out", "x"}, "belong to --play"},
      {{"--play", "s", "--window"}, "not to --play"},
      {{"--play", "s", "--record", "r"}, "not to --play"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(parse(c.args).error.find(c.error_part), std::string::npos)
        << c.args[0] << ": " << parse(c.args).error;
  }
}

// The cases set the terminal and display flags by hand, so the result does not depend on where the
// tests run.
TEST(CommandLine, TheWindowComesByItselfOnADesktopWithoutATerminal) {
  const struct {
    std::vector<std::string> args;
    bool terminal, display;
    FrontEnd expected;
  } cases[] = {
      {{}, true, true, FrontEnd::TERMINAL},          {{}, false, true, FrontEnd::WINDOW},
      {{}, false, false, FrontEnd::TERMINAL},  // which then says it needs a terminal
      {{"--window"}, true, false, FrontEnd::WINDOW}, {{"--play", "s"}, false, true, FrontEnd::PLAY},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose_front_end(parse(c.args), c.terminal, c.display), c.expected)
        << c.args.size() << " " << c.terminal << c.display;
  }
  // --clock is accepted with --window alone, without --play.
  const CommandLine window = parse({"--window", "--clock", "1987-03-05 09:07:09"});
  EXPECT_EQ(window.error, "");
  EXPECT_EQ(window.clock->hour, 9);
}

TEST(CommandLine, UsageErrorIsOneLineAndTheHint) {
  // mkdtemp writes the name over the six X in place, so this must be a writable array and not a
  // literal.
  char pattern[] = "/tmp/movilex-options-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  // The cd puts both output files into the new folder; a relative path to the program would be
  // looked up from there too.
  const std::string command =
      "cd " + dir.string() + " && " MOVILEX_BINARY " --no-such-option >out.txt 2>err.txt";
  const int raw = std::system(command.c_str());
  // system gives back a wait status, not the exit code. A program ended by a signal yields -1 here
  // and so fails the comparison.
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
  std::ifstream err(dir / "err.txt");
  std::ostringstream text;
  text << err.rdbuf();
  // Compared whole, so any extra line on standard error fails.
  EXPECT_EQ(text.str(), "movilex: unknown option --no-such-option\n" + usage_hint() + "\n");
  EXPECT_EQ(fs::file_size(dir / "out.txt"), 0u);
  // A failed EXPECT does not leave the function, so the folder is removed then too.
  fs::remove_all(dir);
}

}  // namespace
}  // namespace movilex
