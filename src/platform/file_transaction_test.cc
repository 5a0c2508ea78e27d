#include "platform/file_transaction.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "support/faulty_files.h"

namespace movilex {
namespace {

namespace fs = std::filesystem;
using testing::FaultyFiles;
using testing::HostCall;

class Folder {
 public:
  Folder() {
    char pattern[] = "/tmp/movilex-transaction-XXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~Folder() { fs::remove_all(path); }
  std::string read(const std::string& name) const {
    std::ifstream in(path / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(path / name, std::ios::binary) << text;
  }
  fs::path path;
};

int write_all(FileTransaction& t, const std::string& text) {
  int error = 0;
  const long n = t.write(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &error);
  return n == long(text.size()) ? 0 : error ? error : ENOSPC;
}

// Links are followed to the file they name, which is then made, written or
// refused as a name of its own would be; the link itself stays.
TEST(FileTransaction, LinksLeadToTheFileTheyName) {
  Folder f;
  fs::create_directory(f.path / "real");
  fs::create_symlink("real/NEW.DAT", f.path / "DANGLING");
  fs::create_symlink("DANGLING", f.path / "CHAIN");
  fs::create_symlink("LOOP_B", f.path / "LOOP_A");
  fs::create_symlink("LOOP_A", f.path / "LOOP_B");

  int error = 0;
  auto t = FileTransaction::begin(posix_files(), f.path / "CHAIN", FileTransaction::Mode::CREATE, &error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(write_all(*t, "made"), 0);
  EXPECT_EQ(t->commit(), 0);
  EXPECT_EQ(f.read("real/NEW.DAT"), "made");
  EXPECT_TRUE(fs::is_symlink(f.path / "CHAIN"));
  EXPECT_TRUE(fs::is_symlink(f.path / "DANGLING"));

  EXPECT_FALSE(
      FileTransaction::begin(posix_files(), f.path / "LOOP_A", FileTransaction::Mode::CREATE, &error));
  EXPECT_EQ(error, ELOOP);
  EXPECT_FALSE(
      FileTransaction::begin(posix_files(), f.path / "real", FileTransaction::Mode::APPEND, &error));
  EXPECT_EQ(error, EACCES);
}

// Written in place (no temporary file can be made: the fault of the second
// open), the old contents are what reads see until the commit, and what
// stays after an abandon.
TEST(FileTransaction, InPlaceTheOldContentsStandUntilTheCommit) {
  Folder f;
  f.write("DATA.DAT", "old contents");
  ::chmod((f.path / "DATA.DAT").c_str(), 0640);
  for (const bool keep : {false, true}) {
    FaultyFiles disk;
    int opens = 0;
    disk.fail = [&](HostCall call) { return call == HostCall::OPEN && ++opens == 2 ? EACCES : 0; };
    int error = 0;
    auto t =
        FileTransaction::begin(disk, f.path / "DATA.DAT", FileTransaction::Mode::CREATE, &error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(write_all(*t, "new"), 0);
    uint8_t buffer[32] = {};
    std::size_t got = 0;
    EXPECT_EQ(t->read(buffer, sizeof buffer, 0, &got), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), "old contents");
    if (keep) {
      EXPECT_EQ(t->commit(), 0);
    } else {
      t->abandon();
    }
    EXPECT_EQ(f.read("DATA.DAT"), keep ? "new" : "old contents");
  }
  struct stat st {};
  ASSERT_EQ(::stat((f.path / "DATA.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(f.path), fs::directory_iterator()), 1);
}

// A transaction dropped without a commit (a run unwound) changes nothing.
TEST(FileTransaction, OneNeverCommittedIsAbandoned) {
  Folder f;
  f.write("OLD.DAT", "old");
  const std::pair<const char*, FileTransaction::Mode> cases[] = {
      {"NEW.DAT", FileTransaction::Mode::CREATE},
      {"OLD.DAT", FileTransaction::Mode::CREATE},
      {"OLD.DAT", FileTransaction::Mode::APPEND},
  };
  for (const auto& [name, mode] : cases) {
    int error = 0;
    auto t = FileTransaction::begin(posix_files(), f.path / name, mode, &error);
    ASSERT_TRUE(t);
    EXPECT_EQ(write_all(*t, "new"), 0);
  }
  EXPECT_EQ(f.read("OLD.DAT"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(f.path), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace movilex
