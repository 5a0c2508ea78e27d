/*
 * Checks that interrupted calls are retried, and that renames and locks keep their limits, on real
 * files. One test runs a FaultyFiles whose fail hook answers with EINTR or 0; the other drives
 * posix_files() directly. SetUp makes a fresh folder for each test and TearDown removes it, so
 * names cannot clash.
 */
#include "platform/host_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "support/faulty_files.h"

namespace movilex {
namespace {

namespace fs = std::filesystem;
using testing::FaultyFiles;
using testing::HostCall;

class HostFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/movilex-host-files-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// A call interrupted by a signal is made again, however often that happens,
// and then does what it was to do; close is never made twice.
TEST_F(HostFilesTest, InterruptedCallsAreMadeAgain) {
  FaultyFiles disk;
  int interruptions = 0, calls = 0;
  disk.fail = [&](HostCall) {
    ++calls;
    // The count goes on falling past zero: set to 3, it gives EINTR three times, then 0 until it
    // is set again.
    return interruptions-- > 0 ? EINTR : 0;
  };
  int fd = -1;
  const fs::path file = dir_ / "F";
  std::size_t moved = 0;
  std::string bytes(4, '\0');
  struct stat st {};
  std::vector<std::string> names;
  // The order matters: open sets fd, truncate to 4 after allocate for 8 gives status its size of
  // 4, and G, renamed to H and unlinked, leaves F alone in the listing.
  const std::pair<const char*, std::function<int()>> steps[] = {
      {"open", [&] { return disk.open(file, O_RDWR | O_CREAT, 0600, &fd); }},
      {"write", [&] { return disk.write(fd, "data", 4, 0, &moved); }},
      {"read", [&] { return disk.read(fd, bytes.data(), 4, 0, &moved); }},
      {"sync", [&] { return disk.sync(fd); }},
      {"allocate", [&] { return disk.allocate(fd, 8); }},
      {"truncate", [&] { return disk.truncate(fd, 4); }},
      {"status", [&] { return disk.status(fd, &st); }},
      {"lock", [&] { return disk.lock(fd, std::chrono::milliseconds(0)); }},
      {"link", [&] { return disk.link(file, dir_ / "G"); }},
      {"rename", [&] { return disk.rename(dir_ / "G", dir_ / "H", false); }},
      {"unlink", [&] { return disk.unlink(dir_ / "H"); }},
      {"list", [&] { return disk.list_folder(dir_, &names); }},
      {"sync folder", [&] { return disk.sync_folder(dir_); }},
  };
  for (const auto& [what, step] : steps) {
    interruptions = 3;
    EXPECT_EQ(step(), 0) << what;
  }
  EXPECT_EQ(bytes, "data");
  EXPECT_EQ(st.st_size, 4);
  EXPECT_EQ(names, std::vector<std::string>{"F"});
  // One interruption is enough: a repeated close would bring calls to 2.
  interruptions = 1;
  calls = 0;
  EXPECT_EQ(disk.close(fd), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);  // gone, once
}

// A name taken is not renamed over unless asked; a lock held elsewhere is
// waited for only as long as asked.
TEST_F(HostFilesTest, NoReplaceAndALockHeldElsewhere) {
  HostFiles& files = posix_files();
  int a = -1, b = -1;
  ASSERT_EQ(files.open(dir_ / "A", O_RDWR | O_CREAT, 0600, &a), 0);
  ASSERT_EQ(files.open(dir_ / "B", O_RDWR | O_CREAT, 0600, &b), 0);
  EXPECT_EQ(files.rename(dir_ / "A", dir_ / "B", false), EEXIST);
  EXPECT_TRUE(fs::exists(dir_ / "A"));
  EXPECT_EQ(files.lock(a, std::chrono::milliseconds(0)), 0);
  int again = -1;
  ASSERT_EQ(files.open(dir_ / "A", O_RDONLY, 0, &again), 0);
  // The lock belongs to the open file, not to the process, so a second open of A is shut out until
  // the first is closed.
  EXPECT_EQ(files.lock(again, std::chrono::milliseconds(20)), EWOULDBLOCK);
  files.close(a);
  EXPECT_EQ(files.lock(again, std::chrono::milliseconds(0)), 0);
  files.close(again);
  EXPECT_EQ(files.rename(dir_ / "A", dir_ / "B", true), 0);
  EXPECT_FALSE(fs::exists(dir_ / "A"));
  files.close(b);
}

}  // namespace
}  // namespace movilex
