// The movilex binary driven by key scripts: the dumps, the trace and the ways
// a run ends.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/binary_run.h"
#include "support/small_disk.h"

namespace {

namespace fs = std::filesystem;

class PlayRun : public movilex::testing::BinaryRun {};

TEST_F(PlayRun, ShotWritesFiveFilesOfMenuOne) {
  EXPECT_EQ(play("shot menu F10", "--clock \"1987-03-05 09:07:09\" --trace trace.txt"), 0);
  const std::string text = read("menu.txt");
  EXPECT_EQ(line(text, 0),
            "                         * * *   M O V I L E X   * * *                          ");
  EXPECT_EQ(line(text, 2).substr(5, 8), " 3-05-87");
  EXPECT_EQ(line(text, 2).substr(65, 8), " 9:07:09");
  EXPECT_EQ(line(text, 4).substr(2, 3 * 3), "═══");
  EXPECT_EQ(line(text, 18).substr(24, 28), "What's your pleasure........");
  const std::string attr = read("menu.attr");
  EXPECT_EQ(line(attr, 18).substr(48, 2), "0C");
  EXPECT_EQ(line(attr, 18).substr(0, 2), "07");
  EXPECT_EQ(line(attr, 18).size(), 160u);
  EXPECT_EQ(read("menu.state"), "mode 3\ncolumns 80\ncursor 18 52\ncursor_visible 0\n");
  const std::string vram = read("menu.vram");
  ASSERT_EQ(vram.size(), 16384u);
  EXPECT_EQ(vram[(18 * 80 + 24) * 2], 'W');
  EXPECT_EQ(vram[(18 * 80 + 24) * 2 + 1], 0x0C);
  const std::string png = read("menu.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(read("trace.txt"), "key F10\nexit 0\n");
}

// A script used up, Ctrl+C, and a shot asked for after the program ended.
TEST_F(PlayRun, EachWayARunEndsHasItsStatusAndSaysWhy) {
  const struct {
    const char* script;
    const char* options;
    int status;
    const char* trace;      // none: no trace asked for
    const char* complaint;  // on standard error; none: nothing asked of it
    const char* no_file;    // a shot's file that must not be made
  } cases[] = {
      {"x", "--trace trace.txt", 0, "key x\ntone 800 5\nexit 0\n", "script", nullptr},
      {"F1 Ctrl+C", "--trace trace.txt", 130, "key F1\nkey Ctrl+C\nexit 130\n", nullptr, nullptr},
      {"F10 shot after", "", 0, nullptr, "shot after", "after.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(play(c.script, c.options), c.status);
    if (c.trace != nullptr) {
      EXPECT_EQ(read("trace.txt"), c.trace);
    }
    if (c.complaint != nullptr) {
      EXPECT_NE(read("stderr.txt").find(c.complaint), std::string::npos);
    }
    if (c.no_file != nullptr) {
      EXPECT_FALSE(fs::exists(dir_ / c.no_file));
    }
  }
}

TEST_F(PlayRun, TheDirectoryListingRunsTheCommandInterpreter) {
  fs::create_directory(dir_ / "b");
  write("b/DATA.DAT", "0 \r\n");
  EXPECT_EQ(play("F3 \"2\" Enter shot dir", "--trace trace.txt --drive B=b"), 0);
  EXPECT_NE(read("trace.txt").find("run a:command.com /cdir b:/w\n"), std::string::npos);
  EXPECT_NE(read("dir.txt").find("DATA"), std::string::npos);
}

TEST_F(PlayRun, TypedDataIsFiledReadBackAndListed) {
  const std::string script = R"(
    F1 F1 "3" Enter
    "1" Enter "2.5" Enter  "-3.25" Enter "-0.0125" Enter  "100" Enter "12345" Enter
    y "three.dat" Enter          # file it: the writer's screen, then Menu #2
    q F2 "three.dat" Enter       # back to Menu #1 and read it in again
    d shot listing
    n q F10
  )";
  EXPECT_EQ(play(script), 0);
  EXPECT_EQ(read("three.dat"),
            "3 \r\n1.000000 2.500000E0\r\n-3.250000 -1.250000E-2\r\n100.000000 1.234500E4\r\n");
  const std::string listing = read("listing.txt");
  EXPECT_EQ(line(listing, 3).substr(29, 21), "Display Array Routine");
  // Element numbers in columns 12 and 13, X from column 21, Y from 45.
  EXPECT_EQ(line(listing, 8).substr(12, 46), " 0   X =     1.0000000       Y =     2.5000000");
  EXPECT_EQ(line(listing, 9).substr(12, 46), " 1   X =    -3.2500000       Y =    -0.0125000");
  EXPECT_EQ(line(listing, 10).substr(12, 46), " 2   X =   100.0000000       Y = 12345.0000000");
  EXPECT_EQ(line(listing, 21).substr(24, 18), "There are 3 pairs ");
}

TEST_F(PlayRun, FitReviewExpandFileThenSplineAndInterpolate) {
  write("square.dat", "4 \r\n0 0\r\n1 1\r\n2 4\r\n3 9\r\n");
  const std::string script = R"(
    F2 "square.dat" Enter
    f "2" Enter shot fit
    r shot review
    e "1.5" Enter shot expand
    f "expanded.dat" Enter
    m i "2" Enter shot spline
    i "2.5" Enter shot interpolated
    q F10
  )";
  EXPECT_EQ(play(script), 0);
  const std::string fit = read("fit.txt");
  EXPECT_NE(fit.find("Degree of Fit = 2"), std::string::npos);
  EXPECT_NE(fit.find("X ^ 2      Coefficient = +1.00000000E0"), std::string::npos);
  EXPECT_NE(fit.find("The fit is 100.00 percent true to the data"), std::string::npos);
  EXPECT_NE(read("review.txt").find("Degree of fit = 2"), std::string::npos);
  EXPECT_EQ(read("expanded.dat"),
            "3 \r\n0.000000 0.000000E0\r\n1.500000 2.250000E0\r\n3.000000 9.000000E0\r\n");
  EXPECT_NE(read("spline.txt").find("There are   7 points"), std::string::npos);
  EXPECT_NE(read("interpolated.txt").find("The interpolated Y = 6.250000E0"), std::string::npos);
}

TEST_F(PlayRun, TheCrossHairReadsOutDataSpanningTheWholeDoubleRange) {
  write("h.dat", "2 \r\n1.000000 -1.700000E308\r\n2.000000 1.700000E308\r\n");
  const std::string script = R"(
    F2 "h.dat" Enter "p" "2" Enter Space "c" Up shot up
    Space q q F10
  )";
  EXPECT_EQ(play(script, "--trace trace.txt"), 0);
  const std::string up = read("up.txt");
  EXPECT_EQ(line(up, 23).substr(11, 13), "X @ +1.006E0 ");
  EXPECT_EQ(line(up, 24).substr(11, 15), "Y @ +1.642E308 ");
  // Out of the cross-hair and back to text, not ended by an arithmetic error.
  const std::string trace = read("trace.txt");
  EXPECT_NE(trace.find("key Up\nkey Space\nkey q\nmode 2\n"), std::string::npos);
  EXPECT_EQ(trace.substr(trace.size() - 7), "exit 0\n");
}

// The terminal's libraries come with its module, which a scripted run never
// loads: the program itself needs none of them.
TEST_F(PlayRun, NeedsNoneOfTheTerminalsLibraries) {
  const std::string command = "LD_TRACE_LOADED_OBJECTS=1 " MOVILEX_BINARY " >" +
                              (dir_ / "libraries.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string libraries = read("libraries.txt");
  EXPECT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
  for (const char* name : {"ncurses", "tinfo", "sixel", "chafa", "glib", "pcre2", "SDL"}) {
    EXPECT_EQ(libraries.find(name), std::string::npos) << name << " in\n" << libraries;
  }
}

TEST_F(PlayRun, BadCommandLinesAndScriptsAreRefused) {
  EXPECT_EQ(play("F10", "--clock yesterday"), 2);
  EXPECT_NE(read("stderr.txt").find("--clock"), std::string::npos);
  EXPECT_EQ(play("F10 NoSuchKey"), 2);
  EXPECT_NE(read("stderr.txt").find("NoSuchKey"), std::string::npos);
  EXPECT_EQ(play("F10", "--drive Q=."), 2);
  // A folder given as the script, and a folder for the shots that cannot be
  // made (it would lie inside a file).
  fs::create_directory(dir_ / "folder");
  const std::string command =
      "cd " + dir_.string() + " && " MOVILEX_BINARY " --play folder >stdout.txt 2>stderr.txt";
  const int raw = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
  EXPECT_EQ(play("shot menu F10", "--out script.txt/shots"), 2);
  EXPECT_NE(read("stderr.txt").find("script.txt/shots"), std::string::npos);
}

TEST_F(PlayRun, HelpAndVersion) {
  const std::string help = "cd " + dir_.string() + " && " MOVILEX_BINARY " --help >out.txt";
  EXPECT_EQ(std::system(help.c_str()), 0);
  EXPECT_NE(read("out.txt").find("--play SCRIPT"), std::string::npos);
  EXPECT_NE(read("out.txt").find("A script may be up to 16 MiB long."), std::string::npos);
  const std::string version = "cd " + dir_.string() + " && " MOVILEX_BINARY " --version >out.txt";
  EXPECT_EQ(std::system(version.c_str()), 0);
  EXPECT_NE(read("out.txt").find("movilex"), std::string::npos);
}

// A run that cannot write what it was asked for ends with status 1 and
// names the file; a shot that failed leaves none of its five files.
TEST_F(PlayRun, ATraceOrShotThatCannotBeWrittenFailsTheRun) {
  // A device is no place for a trace; a pipe whose reader is gone is.
  EXPECT_EQ(play("F10", "--trace /dev/full"), 2);
  EXPECT_NE(read("stderr.txt")
                .find("cannot write the trace file /dev/full: not a file, a pipe or the standard "
                      "output"),
            std::string::npos)
      << read("stderr.txt");
  write("script.txt", "F10");
  // The reader has gone before the run starts.
  const std::string broken = "cd " + dir_.string() +
                             " && (sleep 0.2; " MOVILEX_BINARY
                             " --play script.txt --trace /dev/stdout 2>stderr.txt; echo $? "
                             ">status.txt) | true";
  ASSERT_EQ(movilex::testing::run_command(broken), 0);
  EXPECT_EQ(read("status.txt"), "1\n");
  EXPECT_NE(read("stderr.txt").find("cannot write the trace file /dev/stdout: Broken pipe"),
            std::string::npos)
      << read("stderr.txt");

  // A folder that cannot be written in: to root only a read-only disk is.
  movilex::testing::SmallDisk disk(64);
  fs::path folder = dir_ / "locked";
  if (::geteuid() == 0) {
    SKIP_WITHOUT_SMALL_DISK(disk);
    folder = disk.path();
    disk.make_read_only();
  } else {
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  }
  EXPECT_EQ(play("shot menu F10", "--out " + folder.string()), 1);
  EXPECT_NE(read("stderr.txt").find("cannot write the shot file " + folder.string() + "/menu.txt"),
            std::string::npos)
      << read("stderr.txt");
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(PlayRun, OnAFullDiskTheRunFailsAndNoShotIsLeftInPart) {
  movilex::testing::SmallDisk disk(64);
  SKIP_WITHOUT_SMALL_DISK(disk);
  const std::string out = disk.path().string();
  disk.fill_leaving(4096);  // the text files fit, the picture does not
  EXPECT_EQ(play("shot menu F10", "--out " + out), 1);
  EXPECT_NE(read("stderr.txt").find("cannot write the shot file " + out + "/menu."),
            std::string::npos)
      << read("stderr.txt");
  for (const auto& e : fs::directory_iterator(disk.path()))
    EXPECT_NE(e.path().stem(), "menu") << "a shot in part was left: " << e.path();

  disk.fill_leaving(0);
  EXPECT_EQ(play("x F10", "--trace " + out + "/trace.txt"), 1);
  EXPECT_NE(read("stderr.txt").find("cannot write the trace file " + out + "/trace.txt"),
            std::string::npos);
}

// What a script holds reaches the terminal only escaped; what cannot be
// used is refused with the script's name and line, status 2.
TEST_F(PlayRun, HostileScriptsAreRefusedCleanly) {
  EXPECT_EQ(play(std::string("F1\nshot a\0b\nF10", 15)), 2);
  EXPECT_NE(read("stderr.txt").find("script.txt:2: the shot name 'a\\x00b'"), std::string::npos)
      << read("stderr.txt");
  EXPECT_FALSE(fs::exists(dir_ / "a.txt"));
  EXPECT_EQ(play("shot ../up F10"), 2);

  EXPECT_EQ(play("\x1b]0;owned\x07\x1b[2J"), 2);
  const std::string error = read("stderr.txt");
  EXPECT_EQ(error.find('\x1b'), std::string::npos);
  EXPECT_NE(error.find("\\x1b]0;owned\\x07"), std::string::npos) << error;

  // A stream without an end.
  EXPECT_EQ(play_file("/dev/zero"), 2);
  EXPECT_NE(read("stderr.txt").find("the script /dev/zero is longer than 16 MiB"),
            std::string::npos)
      << read("stderr.txt");
}

// The print command gets the job and nothing else of the run: not the
// script, not the trace, not a data file.
TEST_F(PlayRun, ThePrintCommandInheritsNoDescriptorAndIsNotWaitedFor) {
  write("lister",
        "#!/bin/sh\necho $$ >pid.txt\n"
        "for f in /proc/$$/fd/*; do readlink \"$f\"; done >fds.part\n"
        "cat >>fds.part\nmv fds.part fds.txt\nexec sleep 60\n");
  fs::permissions(dir_ / "lister", fs::perms::owner_all);
  const std::string script = R"(
    F1 F1 "1" Enter "1" Enter "2" Enter y "PRN" Enter e   # printed
    q F10
  )";
  EXPECT_EQ(play(script,
                 "--trace trace.txt --printer \"PRN=|" + (dir_ / "lister").string() + " unused\""),
            0)
      << read("stderr.txt");
  for (int i = 0; i < 200 && !fs::exists(dir_ / "fds.txt"); ++i) ::usleep(50000);
  const std::string fds = read("fds.txt");
  EXPECT_NE(fds.find("1 \r\n1.000000 2.000000E0\r\n"), std::string::npos) << fds;
  EXPECT_EQ(fds.find("script.txt"), std::string::npos) << fds;
  EXPECT_EQ(fds.find("trace.txt"), std::string::npos) << fds;
  // The run has ended while the command still runs; it is ours to end.
  const pid_t pid = std::atoi(read("pid.txt").c_str());
  ASSERT_GT(pid, 1);
  EXPECT_EQ(::kill(pid, SIGTERM), 0);
}

// A scripted run never shows a window nor makes a sound: SDL, and the
// display and sound libraries it would bring, stay out of it.
TEST_F(PlayRun, LeavesSdlUnloaded) {
  write("script.txt", "F2 \"none.dat\" Enter shot refused q F10");
  const std::string command = "cd " + dir_.string() +
                              " && LD_DEBUG=files " MOVILEX_BINARY
                              " --play script.txt >stdout.txt 2>loader.txt";
  ASSERT_EQ(std::system(command.c_str()), 0) << read("loader.txt");
  const std::string loader = read("loader.txt");
  ASSERT_NE(loader.find("file=libc.so"), std::string::npos) << "the loader said nothing";
  EXPECT_EQ(loader.find("libSDL2"), std::string::npos);
  EXPECT_EQ(loader.find("libX11"), std::string::npos);
  EXPECT_EQ(loader.find("libasound"), std::string::npos);
}

}  // namespace
