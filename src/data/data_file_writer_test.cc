#include "data/data_file_writer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "data/data_file_reader.h"
#include "shell/console.h"
#include "support/faulty_files.h"
#include "support/search_path.h"
#include "support/session.h"
#include "support/small_disk.h"

namespace movilex {
namespace {

using testing::FaultyFiles;
using testing::HostCall;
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
    // The key was echoed; a key without a character leaves its scan code.
    if (c.key.size() == 1) {
      EXPECT_EQ(s.text_at(12, 73, 1), c.key);
    }
    EXPECT_EQ(s.machine().console.scan_pending, c.key == "F1") << c.key;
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

TEST(WriteDataFile, ErasingKeepsTheModeOwnerAndLinksOfTheOldFile) {
  Session s;
  const std::filesystem::path real = s.folder() / "real";
  std::filesystem::create_directory(real);
  std::ofstream(real / "KEEP.DAT") << "old";
  ::chmod((real / "KEEP.DAT").c_str(), 0640);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown((real / "KEEP.DAT").c_str(), 1234, 5678), 0);
  }
  std::filesystem::create_symlink("real/KEEP.DAT", s.folder() / "LINK.DAT");

  EXPECT_TRUE(write_three(s, "link.dat", "e"));
  EXPECT_EQ(s.take_error_tones(), 1);
  EXPECT_TRUE(std::filesystem::is_symlink(s.folder() / "LINK.DAT"));
  EXPECT_EQ(s.read_file("real/KEEP.DAT"), BLOCK3);
  struct stat st {};
  ASSERT_EQ(::stat((real / "KEEP.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
  }
  EXPECT_EQ(folder_names(s), (std::vector<std::string>{"LINK.DAT", "real"}));

  // A file with another name is written in place, so that both names see
  // the new contents.
  std::filesystem::create_hard_link(real / "KEEP.DAT", s.folder() / "OTHER.DAT");
  const double x[] = {7.0};
  const double y[] = {8.0};
  s.type(script_for("OTHER.DAT") + " e");
  EXPECT_TRUE(s.run([&] { write_data_file(x, y, 1); }));
  EXPECT_EQ(s.read_file("real/KEEP.DAT"), "1 \r\n7.000000 8.000000E0\r\n");
  EXPECT_EQ(s.read_file("OTHER.DAT"), "1 \r\n7.000000 8.000000E0\r\n");
  EXPECT_EQ(std::filesystem::hard_link_count(s.folder() / "OTHER.DAT"), 2u);
}

// Types `name` and `keys` for a write of the three pairs that is to fail:
// the failure stays on the screen, the name on row 14 in the reader's words
// with one tone, until a key is pressed; no tone of a finished write
// follows.
void refuse_three(Session& s, const std::string& name, const std::string& keys = "") {
  s.type(script_for(name));
  if (!keys.empty()) s.type(keys);
  bool waited = false;
  s.check([&] {
    waited = true;
    const std::string text = "I Cant open  " + name;
    EXPECT_EQ(s.text_at(14, 16, int(text.size()) + 3), text + "   ") << name;
    EXPECT_EQ(s.attr_at(14, 16), 0x0C);
    EXPECT_EQ(s.row_text(15), std::string(80, ' '));
    EXPECT_EQ(s.row_text(16),
              std::string(16, ' ') + "Press any key to continue " + std::string(38, ' '));
    EXPECT_EQ(s.attr_at(16, 16), 0x0C);
    for (int row = 17; row < 25; ++row) EXPECT_EQ(s.row_text(row), std::string(80, ' ')) << row;
    EXPECT_EQ(s.take_error_tones(), 1) << name;
  });
  s.type("F1");  // a key without a character is taken whole here
  EXPECT_TRUE(write_three(s, ""));
  EXPECT_TRUE(waited) << name << ": the failure was not kept on the screen";
  EXPECT_EQ(s.take_error_tones(), 0) << name;
  EXPECT_FALSE(s.machine().console.scan_pending);
}

// A short name that names nothing, and a file that cannot be made: row 12
// shows what was tried, and nothing is made.
TEST(WriteDataFile, NamesThatGiveNoFileAreRefused) {
  const struct {
    std::string name;
    const char* row_12;  // from column 16
  } cases[] = {
      {"", "         "},
      {"x", "         "},
      {"NOFOLDER\\DATA.DAT", "Creating NOFOLDER\\DATA.DAT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    refuse_three(s, c.name);
    EXPECT_EQ(s.text_at(12, 16, int(strlen(c.row_12))), c.row_12);
    EXPECT_TRUE(folder_names(s).empty());
  }
}

TEST(WriteDataFile, AFailedWriteIsReportedAndLeavesTheFileAsItWas) {
  struct Case {
    const char* key;  // to the question; none for a new file
    uint64_t space;
    bool old_file;
  };
  const Case cases[] = {
      {"e", 10, true},       // the new version never takes the old one's place
      {"e", 71, true},       // one byte short
      {"a", 10, true},       // cut back to what it was
      {"Down", 10, true},    // adds; its scan code does not answer the failure
      {"a", 0, true},        //
      {nullptr, 10, false},  // what was made is removed
      {nullptr, 0, false},
  };
  for (const Case& c : cases) {
    Session s;
    FaultyFiles disk;
    s.machine().files.host = &disk;
    if (c.old_file) s.write_file("DATA.DAT", "old\r\n");
    disk.space_left = c.space;
    refuse_three(s, "DATA.DAT", c.key ? c.key : "");
    if (c.old_file) {
      EXPECT_EQ(s.read_file("DATA.DAT"), "old\r\n") << c.key << c.space;
      EXPECT_EQ(folder_names(s), std::vector<std::string>{"DATA.DAT"});
    } else {
      EXPECT_TRUE(folder_names(s).empty()) << c.space;
    }
  }
}

// A terminal, a pipe or a device of the host is no file to read or write;
// the name stays what it was.
TEST(WriteDataFile, HostDevicesAreRefused) {
  Session s;
  std::filesystem::create_symlink("/dev/full", s.folder() / "FULL.DAT");
  ASSERT_EQ(::mkfifo((s.folder() / "PIPE.DAT").c_str(), 0600), 0);
  // They exist: the question comes first, and either answer is refused.
  for (const char* key : {"e", "a"}) {
    refuse_three(s, "FULL.DAT", key);
    EXPECT_EQ(s.text_at(12, 16, 23), "File FULL.DAT  exists, ");
    EXPECT_TRUE(std::filesystem::is_symlink(s.folder() / "FULL.DAT"));
    refuse_three(s, "pipe.dat", key);
    EXPECT_TRUE(std::filesystem::is_fifo(s.folder() / "PIPE.DAT"));
    refuse_three(s, "/dev/null", key);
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

using movilex::testing::SearchPath;

TEST(WriteDataFile, ThePrinterAlwaysOpens) {
  Session s;
  const std::filesystem::path spool = s.folder() / "spool";
  std::filesystem::create_directory(spool);
  {
    // No print command: each job is added to the device's capture file.
    SearchPath path(spool.string());
    for (const char* key : {"e", "a"}) {
      s.type(script_for("PRN"));
      s.check([&] {
        EXPECT_EQ(s.text_at(12, 16, 57),
                  "File PRN  exists, 'e' to erase or 'a' to add to it:      ");
      });
      EXPECT_TRUE(write_three(s, "", key));
      EXPECT_EQ(s.text_at(14, 16, 15), "Writing........");
      EXPECT_EQ(s.take_error_tones(), 1);
    }
    EXPECT_EQ(s.read_file("PRN.TXT"), BLOCK3 + BLOCK3);
  }
  const std::filesystem::path printed = s.folder() / "printed";
  std::ofstream(spool / "lpr") << "#!/bin/sh\n/bin/cat >'" << printed.string() << "'\n";
  ::chmod((spool / "lpr").c_str(), 0755);
  {
    SearchPath path(spool.string());
    EXPECT_TRUE(write_three(s, "lpt1", "e"));
    EXPECT_EQ(s.take_error_tones(), 1);
  }
  reap_print_jobs(s.machine().files.printers, true);
  std::ifstream in(printed, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), BLOCK3);
  EXPECT_FALSE(s.file_exists("LPT1.TXT"));

  // A print command that cannot be started is a failed write.
  s.machine().files.printers.outputs["LPT2"].command = {(spool / "missing").string()};
  refuse_three(s, "LPT2", "e");
}

// The ways a write can go, each set up in a fresh folder: the name typed,
// the answer to the question, the file that holds the result, and what it
// held before (nothing: no file).
struct WriteCase {
  const char* what;
  const char* name;
  const char* key;
  const char* result_file;
  std::optional<std::string> old;
  std::function<void(const std::filesystem::path&)> prepare;
};

std::vector<WriteCase> write_cases() {
  auto old_file = [](const char* name) {
    return [name](const std::filesystem::path& folder) {
      std::ofstream(folder / name, std::ios::binary) << "old\r\n";
    };
  };
  return {
      {"a new file", "NEW.DAT", "", "NEW.DAT", std::nullopt, [](const auto&) {}},
      {"erased", "DATA.DAT", "e", "DATA.DAT", "old\r\n", old_file("DATA.DAT")},
      {"erased through a link", "LINK.DAT", "e", "real/DATA.DAT", "old\r\n",
       [](const std::filesystem::path& folder) {
         std::filesystem::create_directory(folder / "real");
         std::ofstream(folder / "real" / "DATA.DAT", std::ios::binary) << "old\r\n";
         std::filesystem::create_symlink("real/DATA.DAT", folder / "LINK.DAT");
       }},
      {"erased with another name", "DATA.DAT", "e", "DATA.DAT", "old\r\n",
       [](const std::filesystem::path& folder) {
         std::ofstream(folder / "DATA.DAT", std::ios::binary) << "old\r\n";
         std::filesystem::create_hard_link(folder / "DATA.DAT", folder / "OTHER.DAT");
       }},
      {"added to", "DATA.DAT", "a", "DATA.DAT", "old\r\n", old_file("DATA.DAT")},
      {"added to with another name", "DATA.DAT", "a", "DATA.DAT", "old\r\n",
       [](const std::filesystem::path& folder) {
         std::ofstream(folder / "DATA.DAT", std::ios::binary) << "old\r\n";
         std::filesystem::create_hard_link(folder / "DATA.DAT", folder / "OTHER.DAT");
       }},
  };
}

std::optional<std::string> contents(const std::filesystem::path& p) {
  if (!std::filesystem::exists(p)) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file and folder below `folder`, links as links.
std::vector<std::string> tree(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    names.push_back(std::filesystem::relative(e.path(), folder).string() +
                    (e.is_symlink() ? "@" : ""));
  std::sort(names.begin(), names.end());
  return names;
}

// How the `fault_at`-th call fails: once with an error, once interrupted
// (which the file layer is to repeat), or from then on (a disk that stays
// broken).
struct Fault {
  int error;
  bool lasting;
};

// Writes the case's three pairs with the `fault_at`-th call of the host
// failing (none when the write makes fewer calls). Look-ups (a name's
// status, a link, a folder's list) are not counted: they decide whether the
// question is asked, which the name table tests. Gives back whether the
// failure screen waited for a key, and which call failed.
struct FaultRun {
  bool hit = false;
  HostCall call = HostCall::OPEN;
  bool refused = false;
};
FaultRun write_with_fault(Session& s, FaultyFiles& disk, const WriteCase& c, int fault_at,
                          Fault fault) {
  FaultRun run;
  int calls = 0;
  // Nor is the open that asks whether a new name exists.
  bool asked = *c.key != '\0';
  disk.fail = [&](HostCall call) {
    if (call == HostCall::STATUS || call == HostCall::READ_LINK || call == HostCall::LIST) return 0;
    if (!asked && call == HostCall::OPEN) {
      asked = true;
      return 0;
    }
    const int n = calls++;
    if (n == fault_at) {
      run.hit = true;
      run.call = call;
    }
    return n == fault_at || (fault.lasting && n > fault_at) ? fault.error : 0;
  };
  s.type(script_for(c.name));
  if (*c.key) s.type(c.key);
  // The failure screen waits for a key beyond the script.
  run.refused = !write_three(s, "");
  if (run.refused) {
    EXPECT_EQ(s.text_at(16, 16, 25), "Press any key to continue")
        << c.what << ", " << std::strerror(fault.error) << " at " << host_call_name(run.call)
        << " #" << fault_at;
  }
  disk.fail = nullptr;
  return run;
}

bool is_temporary(const std::string& name) {
  return name.rfind(".movilex-", 0) == 0 || name.find("/.movilex-") != std::string::npos;
}

// A fault at any call of any kind of write: the screen says the write failed
// exactly when the file does not hold the new block, and a file that failed
// is as it was, with no temporary file left beside it. Only a disk that
// stays broken may keep a file from being put back: its old contents are
// then in a recovery file beside it, which the warning after the session
// names.
TEST(WriteDataFile, AFaultAtAnyCallLeavesTheFileWholeAndIsReported) {
  const Fault faults[] = {
      {ENOSPC, false}, {EIO, false}, {EACCES, false}, {EINTR, false}, {EIO, true}};
  for (const WriteCase& c : write_cases()) {
    const std::string fresh = (c.old ? *c.old : "") + (std::string(c.key) == "a" ? BLOCK3 : "");
    const std::string expected_new = std::string(c.key) == "a" ? fresh : BLOCK3;
    for (const Fault& fault : faults) {
      for (int fault_at = 0;; ++fault_at) {
        Session s;
        FaultyFiles disk;
        s.machine().files.host = &disk;
        c.prepare(s.folder());
        const std::vector<std::string> before = tree(s.folder());
        const FaultRun run = write_with_fault(s, disk, c, fault_at, fault);
        const std::optional<std::string> now = contents(s.folder() / c.result_file);
        const std::string where = std::string(c.what) + ", " + std::strerror(fault.error) +
                                  (fault.lasting ? " from " : " at ") +
                                  (run.hit ? host_call_name(run.call) : "no call") + " #" +
                                  std::to_string(fault_at);
        const std::vector<std::string>& warnings = s.machine().files.warnings;
        std::vector<std::string> after = tree(s.folder());
        if (!c.old && now) after.erase(std::find(after.begin(), after.end(), c.name));
        // A disk that stays broken cannot remove a temporary file: the next
        // run does.
        if (fault.lasting) std::erase_if(after, is_temporary);
        std::vector<std::string> recovery;
        for (const std::string& name : after)
          if (name.find(".movilex-old") != std::string::npos) recovery.push_back(name);
        std::erase_if(after, [](const std::string& n) { return n.find(".movilex-old") != n.npos; });
        EXPECT_EQ(after, before) << where;
        if (std::string(c.what).find("another name") != std::string::npos) {
          EXPECT_EQ(contents(s.folder() / "OTHER.DAT"), now) << where;
        }
        if (!run.hit) {
          EXPECT_FALSE(run.refused) << where;
          EXPECT_EQ(now, expected_new) << where;
          EXPECT_TRUE(warnings.empty()) << where;
          break;
        }
        if (fault.error == EINTR) {
          EXPECT_FALSE(run.refused) << where;
          EXPECT_TRUE(warnings.empty()) << where;
        }
        if (!run.refused) {
          // Nothing lost: the write found another way (in place, when no
          // temporary file could be made), or the fault came after the new
          // contents took their place, which the warning tells.
          EXPECT_EQ(now, expected_new) << where;
        } else if (now != c.old) {
          // Put back it could not be, only on a disk that stays broken: the
          // warning names the file, and where it was written over, the
          // recovery file that holds its old contents.
          EXPECT_TRUE(fault.lasting) << where;
          EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) {
            return w.find(c.result_file) != std::string::npos;
          })) << where;
          if (std::string(c.key) == "e") {
            ASSERT_EQ(recovery.size(), 1u) << where;
            EXPECT_EQ(contents(s.folder() / recovery[0]), c.old) << where;
          }
        }
        // A recovery file left behind is named.
        for (const std::string& name : recovery) {
          EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) {
            return w.find(name) != std::string::npos;
          })) << where;
        }
      }
    }
  }
}

// How names are taken: trailing blanks and points and leading blanks are
// no part of a name, wildcards are refused, the exact case is preferred,
// and a name that stands for several files in other cases is refused at
// once. Whether the file exists is answered "no" only when nothing has the
// name, and a link that cannot be followed is never replaced.
TEST(WriteDataFile, NamesAsThePCTookThem) {
  enum class Screen { CREATING, ASKED, REFUSED_AT_ONCE };
  using Files = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    Files before;
    std::string typed;
    Screen screen;
    bool saved;
    Files after;  // every file of the folder, links as "NAME@"
    std::function<void(FaultyFiles&)> disk;
    Files links = {};  // made before: the link's name and what it names
  };
  auto after_read_link = [](HostCall failing, int error) {
    return [failing, error](FaultyFiles& disk) {
      auto links_read = std::make_shared<int>(0);
      disk.fail = [=](HostCall call) {
        if (call == HostCall::READ_LINK) ++*links_read;
        return call == failing && *links_read > 0 ? error : 0;
      };
    };
  };
  const Files old = {{"target.dat", "old"}};
  const Files saved = {{"target.dat", BLOCK3}};
  const Files two = {{"Data.dat", "one"}, {"data.dat", "two"}};
  const Case cases[] = {
      {"a trailing blank", old, "target.dat ", Screen::ASKED, true, saved, {}},
      {"a leading blank", old, " target.dat", Screen::ASKED, true, saved, {}},
      {"a trailing point", old, "target.dat.", Screen::ASKED, true, saved, {}},
      {"another case", old, "TARGET.DAT", Screen::ASKED, true, saved, {}},
      {"a new name ending in a point and a blank",
       {},
       "new.dat. ",
       Screen::CREATING,
       true,
       {{"new.dat", BLOCK3}},
       {}},
      {"a star", {}, "*.dat", Screen::CREATING, false, {}, {}},
      {"a question mark", old, "target.da?", Screen::CREATING, false, old, {}},
      {"several in other cases", two, "DATA.DAT", Screen::REFUSED_AT_ONCE, false, two, {}},
      {"the exact case among several",
       two,
       "data.dat",
       Screen::ASKED,
       true,
       {{"Data.dat", "one"}, {"data.dat", BLOCK3}},
       {}},
      {"a file that may not be read", old, "target.dat", Screen::ASKED, true, saved,
       [](FaultyFiles& disk) {
         auto opens = std::make_shared<int>(0);
         disk.fail = [=](HostCall call) {
           return call == HostCall::OPEN && (*opens)++ == 0 ? EACCES : 0;
         };
       }},
      {"a link that cannot be read",
       old,
       "link.dat",
       Screen::ASKED,
       false,
       {{"link.dat@", "old"}, {"target.dat", "old"}},
       after_read_link(HostCall::READ_LINK, EIO)},
      {"a link whose file cannot be looked at",
       old,
       "link.dat",
       Screen::ASKED,
       false,
       {{"link.dat@", "old"}, {"target.dat", "old"}},
       after_read_link(HostCall::STATUS, EACCES)},
      {"links that name each other",
       {},
       "loop.dat",
       Screen::ASKED,
       false,
       {{"loop.dat@", ""}, {"pool.dat@", ""}},
       {},
       {{"loop.dat", "pool.dat"}, {"pool.dat", "loop.dat"}}},
      {"a folder of links that name each other",
       {},
       "loop/new.dat",
       Screen::CREATING,
       false,
       {{"loop@", ""}, {"pool@", ""}},
       {},
       {{"loop", "pool"}, {"pool", "loop"}}},
  };
  for (const Case& c : cases) {
    Session s;
    FaultyFiles disk;
    s.machine().files.host = &disk;
    for (const auto& [name, text] : c.before) s.write_file(name, text);
    if (c.typed == "link.dat")
      std::filesystem::create_symlink("target.dat", s.folder() / "link.dat");
    for (const auto& [name, target] : c.links)
      std::filesystem::create_symlink(target, s.folder() / name);
    if (c.disk) c.disk(disk);
    s.type(script_for(c.typed));
    if (c.screen == Screen::ASKED) s.type("e");
    if (!c.saved) s.type("F1");
    EXPECT_TRUE(write_three(s, "")) << c.what;
    disk.fail = nullptr;
    const std::string row12 = s.text_at(12, 16, 9);
    switch (c.screen) {
      case Screen::CREATING: EXPECT_EQ(row12, "Creating ") << c.what; break;
      case Screen::ASKED: EXPECT_EQ(row12.substr(0, 5), "File ") << c.what; break;
      case Screen::REFUSED_AT_ONCE: EXPECT_EQ(row12, "         ") << c.what; break;
    }
    EXPECT_EQ(s.text_at(14, 16, 11) == "I Cant open", !c.saved) << c.what;
    EXPECT_EQ(s.take_error_tones(), 1) << c.what;
    Files after;
    for (const auto& e : std::filesystem::directory_iterator(s.folder())) {
      const std::string name = e.path().filename().string();
      after.emplace_back(name + (e.is_symlink() ? "@" : ""), s.read_file(name));
    }
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, c.after) << c.what;
  }
}

// Writes the first `count` of 512 pairs whose block takes about 12 KB;
// true when the failure screen waited for a key (beyond the script).
bool write_pairs(Session& s, const std::string& name, const std::string& key, int16_t count) {
  static std::vector<double> x, y;
  for (int i = int(x.size()); i < 512; ++i) {
    x.push_back(i * 1.5);
    y.push_back((i + 1) * -1000.0);
  }
  s.type(script_for(name));
  if (!key.empty()) s.type(key);
  const bool refused = !s.run([&] {
    get_video_mode();
    write_data_file(x.data(), y.data(), count);
  });
  if (refused) {
    EXPECT_EQ(s.text_at(16, 16, 25), "Press any key to continue");
  }
  return refused;
}

// A real disk that fills while the block is written (a tmpfs of 256 KB,
// mounted for the test): the file is as it was, whatever the kind of write.
TEST(WriteDataFile, OnADiskThatFillsNothingIsHalfWritten) {
  struct Case {
    const char* what;
    std::size_t left;  // bytes of space left when the write starts
  };
  const Case cases[] = {
      {"a new file", 4096},
      {"a new file", 0},
      {"erased", 4096},
      {"erased through a link", 4096},
      {"erased with another name", 4096},
      {"added to", 4096},
      {"added to", 0},
  };
  for (const Case& c : cases) {
    const auto all = write_cases();
    const WriteCase& w = *std::find_if(
        all.begin(), all.end(), [&](const WriteCase& k) { return k.what == std::string(c.what); });
    testing::SmallDisk disk(256);
    SKIP_WITHOUT_SMALL_DISK(disk);
    Session s;
    const std::filesystem::path work = disk.path() / "work";
    std::filesystem::create_directory(work);
    s.machine().files.current_folder = work;
    for (char drive : {'A', 'B', 'C'}) s.machine().files.drives[drive] = work;
    w.prepare(work);
    const std::vector<std::string> before = tree(work);
    disk.fill_leaving(c.left);

    EXPECT_TRUE(write_pairs(s, w.name, w.key, 512)) << c.what << ", " << c.left;
    EXPECT_EQ(contents(work / w.result_file), w.old) << c.what << ", " << c.left;
    EXPECT_EQ(tree(work), before) << c.what << ", " << c.left;
  }
}

// A folder that takes no new file (every inode of the disk in use): a file
// in it is added to in place, but not written anew, as there is no room to
// keep its old contents while it is written over.
TEST(WriteDataFile, AFolderThatTakesNoNewFileIsOnlyAddedTo) {
  testing::SmallDisk disk(256, 32);
  SKIP_WITHOUT_SMALL_DISK(disk);
  auto session = [&] {
    auto s = std::make_unique<Session>();
    s->machine().files.current_folder = disk.path();
    for (char drive : {'A', 'B', 'C'}) s->machine().files.drives[drive] = disk.path();
    return s;
  };
  std::ofstream(disk.path() / "DATA.DAT", std::ios::binary) << "old\r\n";
  const auto inode = [&] {
    struct stat st {};
    ::stat((disk.path() / "DATA.DAT").c_str(), &st);
    return st.st_ino;
  };
  const ino_t before = inode();
  disk.fill_leaving(256 * 1024);  // the filler's inode, for later
  disk.use_up_inodes();
  const std::string three =
      "old\r\n3 \r\n0.000000 -1.000000E3\r\n1.500000 -2.000000E3\r\n3.000000 -3.000000E3\r\n";
  EXPECT_TRUE(write_pairs(*session(), "DATA.DAT", "e", 3));
  EXPECT_EQ(contents(disk.path() / "DATA.DAT"), "old\r\n");
  EXPECT_FALSE(write_pairs(*session(), "DATA.DAT", "a", 3));
  EXPECT_EQ(contents(disk.path() / "DATA.DAT"), three);
  EXPECT_EQ(inode(), before);
  // Where the new block does not fit, nothing of it is kept.
  disk.fill_leaving(0);
  EXPECT_TRUE(write_pairs(*session(), "DATA.DAT", "a", 512));
  EXPECT_EQ(contents(disk.path() / "DATA.DAT"), three);
}

}  // namespace
}  // namespace movilex
