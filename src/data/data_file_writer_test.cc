#include "data/data_file_writer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include "data/data_file_reader.h"
#include "shell/console.h"
#include "support/session.h"

namespace movilex {
namespace {

using testing::Session;

const double X3[] = {1.0, -3.25, 100.0};
const double Y3[] = {2.5, -0.0125, 12345.0};
const std::string BLOCK3 =
    "3 \r\n"
    "1.000000 2.500000E0\r\n"
    "-3.250000 -1.250000E-2\r\n"
    "100.000000 1.234500E4\r\n";

std::string script_for(const std::string& name) {
  std::string script = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') script += '\\';
    script += c;
  }
  return script + "\" Enter";
}

// Writes the three pairs, answering `name` (unless it is typed already) and
// then `keys`.
bool write_three(Session& s, const std::string& name, const std::string& keys = "") {
  if (!name.empty()) s.type(script_for(name));
  if (!keys.empty()) s.type(keys);
  return s.run([] {
    get_video_mode();
    write_data_file(X3, Y3, 3);
  });
}

std::vector<std::string> folder_names(const Session& s) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(s.folder()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WriteDataFile, ANewFileHoldsTheBlockByteForByte) {
  Session s;
  s.check([&] {
    EXPECT_EQ(s.text_at(3, 31, 17), "File Data Routine");
    EXPECT_EQ(s.text_at(8, 16, 43), "You may output to any valid DOS File/Device");
    EXPECT_EQ(s.text_at(10, 16, 33), "Enter the File or Device name ..:");
    EXPECT_EQ(s.attr_at(10, 16), 0x0B);
    EXPECT_EQ(s.cursor_row(), 10);
    EXPECT_EQ(s.cursor_col(), 49);
  });
  EXPECT_TRUE(write_three(s, "DATA.DAT"));
  EXPECT_EQ(s.read_file("DATA.DAT"), BLOCK3);
  EXPECT_EQ(BLOCK3.size(), 72u);
  EXPECT_EQ(s.text_at(12, 16, 17), "Creating DATA.DAT");
  EXPECT_EQ(s.attr_at(12, 16), 0x0C);
  EXPECT_EQ(s.text_at(14, 16, 15), "Writing........");
  EXPECT_EQ(s.attr_at(14, 16), 0x0C);
  EXPECT_EQ(s.take_error_tones(), 1);
}

TEST(WriteDataFile, NumberFormsAndTheEmptyBlock) {
  Session s;
  const double x[] = {2.0, 0.0, -64000.0, 0.5};
  const double y[] = {2.0, 0.5, -64000.0, 0.0};
  s.type(script_for("FORMS.DAT"));
  s.run([&] {
    get_video_mode();
    write_data_file(x, y, 4);
  });
  EXPECT_EQ(s.read_file("FORMS.DAT"),
            "4 \r\n2.000000 2.000000E0\r\n0.000000 5.000000E-1\r\n"
            "-64000.000000 -6.400000E4\r\n0.500000 0.000000E0\r\n");
  s.type(script_for("EMPTY.DAT"));
  s.run([&] { write_data_file(x, y, 0); });
  EXPECT_EQ(s.read_file("EMPTY.DAT"), "0 \r\n");
}

TEST(WriteDataFile, AnExistingFileIsErasedOrAddedTo) {
  struct Case {
    std::string key;
    std::string result;
  };
  const Case cases[] = {
      {"e", BLOCK3},
      {"E", BLOCK3},
      {"a", "old\r\n" + BLOCK3},
      {"A", "old\r\n" + BLOCK3},
      {"Enter", "old\r\n" + BLOCK3},
      {"x", "old\r\n" + BLOCK3},
      {"F1", "old\r\n" + BLOCK3},
  };
  for (const Case& c : cases) {
    Session s;
    s.write_file("DATA.DAT", "old\r\n");
    s.type(script_for("data.dat"));
    s.check([&] {
      EXPECT_EQ(s.text_at(12, 16, 57), "File data.dat  exists, 'e' to erase or 'a' to add to it: ");
      EXPECT_EQ(s.attr_at(12, 16), 0x0C);
      EXPECT_EQ(s.attr_at(12, 21), 0x0E);
      EXPECT_EQ(s.attr_at(12, 28), 0x0E);
      EXPECT_EQ(s.attr_at(12, 31), 0x0C);
    });
    EXPECT_TRUE(write_three(s, "", c.key)) << c.key;
    EXPECT_EQ(s.read_file("DATA.DAT"), c.result) << c.key;
    EXPECT_EQ(folder_names(s), std::vector<std::string>{"DATA.DAT"}) << c.key;
    EXPECT_EQ(s.text_at(14, 16, 15), "Writing........");
    EXPECT_EQ(s.take_error_tones(), 1);
    // The key was echoed; a key without a character leaves nothing behind.
    if (c.key.size() == 1) {
      EXPECT_EQ(s.text_at(12, 73, 1), c.key);
    }
    EXPECT_FALSE(s.machine().console.scan_pending) << c.key;
  }
}

TEST(WriteDataFile, AddingTwiceGivesTwoBlocksAndTheReaderTakesOne) {
  Session s;
  write_three(s, "TWICE.DAT");
  write_three(s, "TWICE.DAT", "a");
  EXPECT_EQ(s.read_file("TWICE.DAT"), BLOCK3 + BLOCK3);

  double x[512], y[512];
  std::fill(x, x + 512, -1.0);
  std::fill(y, y + 512, -1.0);
  int16_t count = 0;
  s.type(script_for("twice.dat"));
  s.run([&] { count = read_data_file(x, y); });
  EXPECT_EQ(count, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(x[i], X3[i]);
    EXPECT_EQ(y[i], Y3[i]);
  }
  EXPECT_EQ(x[3], -1.0);
}

TEST(WriteDataFile, ErasingKeepsThePermissionsOfTheOldFile) {
  Session s;
  s.write_file("KEEP.DAT", "old");
  ::chmod((s.folder() / "KEEP.DAT").c_str(), 0600);
  write_three(s, "KEEP.DAT", "e");
  struct stat st {};
  ASSERT_EQ(::stat((s.folder() / "KEEP.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(s.read_file("KEEP.DAT"), BLOCK3);
}

// What every refusal shows: the name on row 14 in the reader's words, one
// tone, and nothing of "Writing........".
void expect_refusal(Session& s, const std::string& name) {
  const std::string text = "I Cant open  " + name;
  EXPECT_EQ(s.text_at(14, 16, int(text.size()) + 3), text + "   ") << name;
  EXPECT_EQ(s.attr_at(14, 16), 0x0C);
  EXPECT_EQ(s.take_error_tones(), 1) << name;
  for (int row = 15; row < 25; ++row) EXPECT_EQ(s.row_text(row), std::string(80, ' ')) << row;
}

TEST(WriteDataFile, ShortNamesThatNameNothingAreRefused) {
  for (const std::string name : {"", "x"}) {
    Session s;
    s.type(script_for(name));
    EXPECT_TRUE(write_three(s, ""));
    expect_refusal(s, name);
    EXPECT_EQ(s.text_at(12, 16, 9), "         ");
    EXPECT_TRUE(folder_names(s).empty());
  }
}

TEST(WriteDataFile, AFileThatCannotBeMadeIsRefused) {
  Session s;
  EXPECT_TRUE(write_three(s, "NOFOLDER\\DATA.DAT"));
  EXPECT_EQ(s.text_at(12, 16, 26), "Creating NOFOLDER\\DATA.DAT");
  expect_refusal(s, "NOFOLDER\\DATA.DAT");
  EXPECT_TRUE(folder_names(s).empty());
}

TEST(WriteDataFile, AFailedWriteIsReportedAndLeavesTheOldFileWhole) {
  struct Case {
    const char* key;
    uint64_t space;
    std::string result;  // of DATA.DAT
  };
  const Case cases[] = {
      {"e", 10, "old\r\n"},              // the new version never takes the old one's place
      {"e", 71, "old\r\n"},              // one byte short
      {"a", 10, "old\r\n3 \r\n1.0000"},  // what fitted stays, as on a full disk
  };
  for (const Case& c : cases) {
    Session s;
    s.write_file("DATA.DAT", "old\r\n");
    s.machine().files.space_left = c.space;
    EXPECT_TRUE(write_three(s, "DATA.DAT", c.key));
    EXPECT_EQ(s.read_file("DATA.DAT"), c.result);
    EXPECT_EQ(folder_names(s), std::vector<std::string>{"DATA.DAT"});
    expect_refusal(s, "DATA.DAT");
  }
}

TEST(WriteDataFile, ADeviceThatIsAlwaysFullIsReported) {
  for (const char* key : {"a", "e"}) {
    Session s;
    std::filesystem::create_symlink("/dev/full", s.folder() / "FULL.DAT");
    EXPECT_TRUE(write_three(s, "FULL.DAT", key));
    expect_refusal(s, "FULL.DAT");
    EXPECT_TRUE(std::filesystem::is_symlink(s.folder() / "FULL.DAT")) << key;
  }
}

TEST(WriteDataFile, DevicesOpenLikeExistingFiles) {
  {
    Session s;
    EXPECT_TRUE(write_three(s, "con", "a"));
    EXPECT_EQ(s.text_at(12, 16, 8), "File con");
    // The block appears on the screen from the cursor after "Writing........".
    EXPECT_EQ(s.text_at(14, 16, 17), "Writing........3 ");
    EXPECT_EQ(s.text_at(15, 0, 19), "1.000000 2.500000E0");
    EXPECT_EQ(s.text_at(17, 0, 21), "100.000000 1.234500E4");
    EXPECT_EQ(s.take_error_tones(), 1);
  }
  {
    Session s;
    EXPECT_TRUE(write_three(s, "NUL:", "e"));
    EXPECT_EQ(s.text_at(14, 16, 16), "Writing........ ");
    EXPECT_EQ(s.row_text(15), std::string(80, ' '));
    EXPECT_TRUE(folder_names(s).empty());
    EXPECT_EQ(s.take_error_tones(), 1);
  }
}

TEST(WriteDataFile, ThePrinterNeedsASpooler) {
  Session s;
  const char* old = std::getenv("PATH");
  const std::string saved = old ? old : "";
  const std::filesystem::path spool = s.folder() / "spool";
  std::filesystem::create_directory(spool);

  setenv("PATH", spool.c_str(), 1);
  EXPECT_TRUE(write_three(s, "PRN"));
  EXPECT_EQ(s.text_at(12, 16, 12), "Creating PRN");
  expect_refusal(s, "PRN");

  const std::filesystem::path printed = s.folder() / "printed";
  std::ofstream(spool / "lpr") << "#!/bin/sh\n/bin/cat >'" << printed.string() << "'\n";
  ::chmod((spool / "lpr").c_str(), 0755);
  EXPECT_TRUE(write_three(s, "lpt1", "e"));
  setenv("PATH", saved.c_str(), 1);
  std::ifstream in(printed, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), BLOCK3);
  EXPECT_EQ(s.take_error_tones(), 1);
}

}  // namespace
}  // namespace movilex
