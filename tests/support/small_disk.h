#pragma once
// A small tmpfs that fills, for tests of what a full disk does. Mounting
// needs root: the tmpfs is mounted in a mount namespace of the test
// process's own, so that it goes when the process goes, however the test
// ends. Without root the disk is not mounted and the test says so:
//
//   SmallDisk disk(64);
//   SKIP_WITHOUT_SMALL_DISK(disk);
//   disk.fill_leaving(4096);

#include <cstddef>
#include <filesystem>
#include <string>

namespace movilex::testing {

class SmallDisk {
 public:
  // `kilobytes` of space; `inodes` files and folders at most (0: tmpfs's
  // own limit).
  explicit SmallDisk(std::size_t kilobytes, std::size_t inodes = 0);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why_not_mounted() const { return why_not_; }
  const std::filesystem::path& path() const { return path_; }

  // Takes the free space until `bytes` (in whole pages) are left.
  void fill_leaving(std::size_t bytes);
  // Takes every free inode with empty files.
  void use_up_inodes();
  // From now on nothing on the disk can be changed, not even by root.
  void make_read_only();

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
  std::string why_not_;
  int filler_ = -1;
};

}  // namespace movilex::testing

// Skips a test that needs the disk when it could not be mounted, with the
// reason in the test's output.
#define SKIP_WITHOUT_SMALL_DISK(disk) \
  if (!(disk).mounted()) GTEST_SKIP() << "not run: " << (disk).why_not_mounted()
