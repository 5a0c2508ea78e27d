/*
 * Mounts a small tmpfs on a temporary folder and brings it to the states a test needs: nearly
 * full, out of inodes or read-only. The constructor stops at the first step that fails and keeps
 * the reason, leaving mounted_ false; the methods that change the disk then do nothing. The filler
 * file's descriptor stays open between calls, and the destructor closes it before taking down the
 * mount and its folder.
 */
#include "support/small_disk.h"

#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace movilex::testing {

namespace {

constexpr std::size_t PAGE = 4096;

// Once per process: mounts made from now on are seen by this process and
// its children only.
bool private_mounts(std::string* why) {
  // -1 means not yet tried; the outcome and its reason are kept for later calls.
  static int result = -1;
  static std::string reason;
  if (result < 0) {
    result = 0;
    if (::unshare(CLONE_NEWNS) != 0) {
      reason = std::string("cannot make a mount namespace: ") + std::strerror(errno);
    } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      reason = std::string("cannot make the mounts private: ") + std::strerror(errno);
    } else {
      result = 1;
    }
  }
  *why = reason;
  return result == 1;
}

}  // namespace

SmallDisk::SmallDisk(std::size_t kilobytes, std::size_t inodes) {
  if (::geteuid() != 0) {
    why_not_ = "mounting a small tmpfs needs root";
    return;
  }
  char pattern[] = "/tmp/movilex-disk-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    why_not_ = std::string("cannot make a mount point: ") + std::strerror(errno);
    return;
  }
  path_ = pattern;
  // Without a namespace of its own the mount is still taken down at the end.
  std::string ignored;
  private_mounts(&ignored);
  std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
  if (inodes > 0) options += ",nr_inodes=" + std::to_string(inodes);
  if (::mount("movilex-test", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    why_not_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    ::rmdir(path_.c_str());
    return;
  }
  mounted_ = true;
}

SmallDisk::~SmallDisk() {
  if (filler_ >= 0) ::close(filler_);
  // Must come before rmdir, which cannot remove a folder that is still a mount point. MNT_DETACH
  // works even while files on it are open.
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  if (!path_.empty()) ::rmdir(path_.c_str());
}

// Appends pages until a write fails, then cuts the file back by the space wanted. 5000 bytes round
// up to two pages, 8192. A later call fills the disk again from the file's end, so the amount left
// may grow or shrink.
void SmallDisk::fill_leaving(std::size_t bytes) {
  if (!mounted_) return;
  if (filler_ < 0) {
    filler_ = ::open((path_ / ".filler").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (filler_ < 0) return;
  }
  const std::vector<char> page(PAGE, 'f');
  off_t size = ::lseek(filler_, 0, SEEK_END);
  for (;;) {
    const ssize_t n = ::write(filler_, page.data(), page.size());
    if (n <= 0) break;
    size += n;
  }
  const off_t free_bytes = off_t((bytes + PAGE - 1) / PAGE * PAGE);
  const int ignored = ::ftruncate(filler_, size > free_bytes ? size - free_bytes : 0);
  (void)ignored;
}

void SmallDisk::use_up_inodes() {
  if (!mounted_) return;
  for (int i = 0;; ++i) {
    const int fd = ::open((path_ / (".inode" + std::to_string(i))).c_str(),
                          O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) break;
    ::close(fd);
  }
}

void SmallDisk::make_read_only() {
  if (!mounted_) return;
  // A file open for writing would make the read-only remount fail as busy.
  if (filler_ >= 0) ::close(filler_);
  filler_ = -1;
  ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr);
}

}  // namespace movilex::testing
