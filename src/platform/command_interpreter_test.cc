/*
 * Runs command tails through the built-in interpreter, and in one test through dos_exec, and
 * compares the text screen they leave behind. Tests start from a fresh Session, mostly with files
 * in a folder that serves as a drive, and set the cursor before the command. That position
 * matters: output begins there, so the expected rows are measured from it. With the cursor on row
 * 0 the heading takes rows 0 to 3 and the first entry stands on row 4.
 */
#include "platform/command_interpreter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/dos_exec.h"
#include "platform/machine.h"
#include "support/faulty_files.h"
#include "support/session.h"

namespace movilex {
namespace {

using testing::Session;

// Makes nine entries, of which the listing counts eight: the folder is among them, .hidden is not.
void make_folder(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "data.dat") << "3 \r\n";
  std::ofstream(dir / "README") << "";
  std::ofstream(dir / "results.text") << "";  // no 8.3 name: shown as it is
  std::ofstream(dir / "zz, a name of forty-eight characters, four cells") << "";
  std::ofstream(dir / ".hidden") << "";
  std::filesystem::create_directory(dir / "sub");
  for (int i = 1; i <= 3; ++i) {
    std::string name = "P";
    name += std::to_string(i) + ".DAT";
    std::ofstream(dir / name) << i;
  }
}

TEST(CommandInterpreter, WideDirectoryOfADrive) {
  Session s;
  Machine& m = s.machine();
  const std::filesystem::path b = s.folder() / "disk_b";
  make_folder(b);
  // dos_drive_folder folds a drive letter to upper case before it looks in this map, so the key is
  // 'B' although the command says b:.
  m.files.drives['B'] = b;
  video_set_cursor(m, 0, 5, 0);
  EXPECT_EQ(command_interpreter_run(m, "/cdir b:/w"), 0);

  EXPECT_EQ(s.row_text(5), std::string(80, ' '));
  EXPECT_EQ(s.text_at(6, 0, 33), " Volume in drive B has no label  ");
  EXPECT_EQ(s.text_at(7, 0, 20), " Directory of  B:\\  ");
  EXPECT_EQ(s.row_text(8), std::string(80, ' '));
  // Five 16-column cells a row, in order of name; a longer name takes as
  // many cells as it needs and goes to the next row when they are not left.
  EXPECT_EQ(s.row_text(9),
            "DATA.DAT        P1.DAT          P2.DAT          P3.DAT          README          ");
  // Two of the five cells are used here, which leaves 48 columns. The next name has 48 characters
  // and would fill them with no blank behind it, so it counts as four cells and moves to row 11.
  EXPECT_EQ(s.text_at(10, 0, 40), "results.text    [SUB]                   ");
  EXPECT_EQ(s.text_at(11, 0, 52), "zz, a name of forty-eight characters, four cells    ");
  EXPECT_EQ(s.text_at(12, 0, 18), "        8 File(s) ");
  EXPECT_NE(s.row_text(12).find(" bytes free"), std::string::npos);
  EXPECT_EQ(s.cursor_row(), 13);
  EXPECT_EQ(s.cursor_col(), 0);
}

TEST(CommandInterpreter, BytesFreeFollowTheDisk) {
  Session s;
  Machine& m = s.machine();
  s.write_file("ONE.DAT", "1");
  testing::FaultyFiles disk;
  m.files.host = &disk;
  // The total line has to show this figure, whatever the real disk has free.
  disk.space_left = 12345;
  video_set_cursor(m, 0, 0, 0);
  command_interpreter_run(m, "/c dir a: /W");
  EXPECT_EQ(s.text_at(5, 0, 38), "        1 File(s)     12345 bytes free");
}

TEST(CommandInterpreter, LongListingShowsSizesAndFolders) {
  Session s;
  Machine& m = s.machine();
  s.write_file("data.dat", std::string(72, 'x'));
  std::filesystem::create_directory(s.folder() / "SUB");
  video_set_cursor(m, 0, 0, 0);
  command_interpreter_run(m, "/cdir");
  // Compares 21 columns only, up to the end of the size, because the date and time behind it are
  // not fixed by the test.
  EXPECT_EQ(s.text_at(4, 0, 21), "DATA     DAT       72");
  EXPECT_EQ(s.text_at(5, 0, 21), "SUB          <DIR>   ");
}

TEST(CommandInterpreter, ItsOwnWordsForWhatItCannotDo) {
  struct Case {
    const char* tail;
    int row;
    const char* text;
    uint8_t exit_code;
    char gone = 0;  // a drive whose folder is missing
  };
  const Case cases[] = {
      {"/cformat a:", 0, "Bad command or file name", 1},
      {"/c dir d:/w", 0, "Invalid drive", 1},
      {"/cdir a:/x", 0, "Invalid parameter", 1},
      {"/cdir a:/w", 4, "File not found", 0},  // an empty drive
      {"/cdir c:/w", 1, "Not ready error reading drive C", 1, 'C'},
  };
  for (const Case& c : cases) {
    Session s;
    Machine& m = s.machine();
    // A drive without an entry falls back to the current folder, so a missing one needs an entry
    // whose path does not exist.
    if (c.gone != 0) m.files.drives[c.gone] = s.folder() / "gone";
    video_set_cursor(m, 0, 0, 0);
    EXPECT_EQ(command_interpreter_run(m, c.tail), c.exit_code) << c.tail;
    EXPECT_EQ(s.text_at(c.row, 0, int(std::strlen(c.text))), c.text) << c.tail;
  }
}

TEST(DosExec, OnlyTheInterpreterOfDriveARuns) {
  Session s;
  Machine& m = s.machine();
  s.write_file("X.DAT", "");
  video_set_cursor(m, 0, 0, 0);
  EXPECT_EQ(dos_exec(m, "b:command.com", dos_command_tail("/cdir a:/w")), DOS_ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(dos_exec(m, "a:edlin.com", dos_command_tail("x.dat")), DOS_ERROR_FILE_NOT_FOUND);
  // The first byte, '/', is read as a count of 47, which does not fit a string of 10 characters.
  EXPECT_EQ(dos_exec(m, "a:command.com", "/cdir a:/w"), 1);  // not in DOS's form
  // The three refused calls return before the host is told of a program and before anything is
  // written.
  EXPECT_TRUE(s.events().empty());
  EXPECT_EQ(s.row_text(1), std::string(80, ' '));

  EXPECT_EQ(dos_command_tail("/cdir a:/w"), "\x0A/cdir a:/w\r");
  EXPECT_EQ(dos_exec(m, "A:COMMAND.COM", dos_command_tail("/cdir a:/w")), 0);
  EXPECT_EQ(s.events(), std::vector<std::string>{"run A:COMMAND.COM /cdir a:/w"});
  EXPECT_EQ(s.text_at(4, 0, 5), "X.DAT");
}

}  // namespace
}  // namespace movilex
