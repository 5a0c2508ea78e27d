/*
 * Performs POSIX file operations and reports failures as errno values, with 0 for success and
 * results passed back through pointers. The HostFiles methods hold the policy: they repeat
 * interrupted calls, finish partial transfers and wait for locks. They reach the system through
 * try_ methods, which PosixFiles implements with system calls. Another implementation of the try_
 * methods thus gets the same retry and transfer rules. Descriptors are plain ints that the caller
 * closes, except in sync_folder, which opens and closes its own.
 */
#include "platform/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace movilex {

namespace {

// Repeats an attempt for as long as a signal interrupts it, with no limit on the count. The
// attempt must return the error number itself, not -1, and must be fit to run again from the
// start.
template <class Attempt>
int retried(Attempt attempt) {
  int e;
  do {
    e = attempt();
  } while (e == EINTR);
  return e;
}

// The system call runs while the argument is evaluated, so errno is read straight after it, before
// another call can change it.
int error_or_zero(int result) {
  return result < 0 ? errno : 0;
}

}  // namespace

int HostFiles::open(const std::filesystem::path& path, int flags, mode_t mode, int* fd) {
  *fd = -1;
  // O_CLOEXEC is added to the caller's flags so that a program started later by exec does not
  // inherit the descriptor.
  return retried([&] { return try_open(path, flags | O_CLOEXEC, mode, fd); });
}

// Reads until count bytes have arrived or the file ends. Success with *got below count therefore
// means end of file, and after an error *got still tells how many bytes came in before it. A
// negative offset reads from the descriptor's own position.
int HostFiles::read(int fd, void* data, std::size_t count, int64_t offset, std::size_t* got) {
  *got = 0;
  auto* bytes = static_cast<uint8_t*>(data);
  while (*got < count) {
    std::size_t n = 0;
    // Positioned reads must move on by what has arrived: with offset 1000 and count 100, a first
    // read of 60 bytes is followed by one for 40 bytes at 1060. Reads at the file position pass -1
    // each time, since the kernel advances it.
    const int64_t at = offset < 0 ? -1 : offset + int64_t(*got);
    const int e = retried([&] { return try_read(fd, bytes + *got, count - *got, at, &n); });
    if (e) return e;
    if (n == 0) break;
    *got += n;
  }
  return 0;
}

// Writes the whole range or returns an error, with *put telling how much was taken before the
// failure. Offsets work as in read.
int HostFiles::write(int fd, const void* data, std::size_t count, int64_t offset,
                     std::size_t* put) {
  *put = 0;
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (*put < count) {
    std::size_t n = 0;
    const int64_t at = offset < 0 ? -1 : offset + int64_t(*put);
    const int e = retried([&] { return try_write(fd, bytes + *put, count - *put, at, &n); });
    if (e) return e;
    // A write that takes nothing and names no reason: the disk cannot.
    if (n == 0) return ENOSPC;
    *put += n;
  }
  return 0;
}

int HostFiles::sync(int fd) {
  return retried([&] { return try_sync(fd); });
}
int HostFiles::truncate(int fd, uint64_t length) {
  return retried([&] { return try_truncate(fd, length); });
}
int HostFiles::allocate(int fd, uint64_t length) {
  return retried([&] { return try_allocate(fd, length); });
}
int HostFiles::status(const std::filesystem::path& path, struct stat* st) {
  return retried([&] { return try_status(path, true, st); });
}
// Describes a symbolic link itself, where status by path describes the file it leads to.
int HostFiles::link_status(const std::filesystem::path& path, struct stat* st) {
  return retried([&] { return try_status(path, false, st); });
}
int HostFiles::status(int fd, struct stat* st) {
  return retried([&] { return try_status(fd, st); });
}
int HostFiles::read_link(const std::filesystem::path& path, std::string* target) {
  return retried([&] { return try_read_link(path, target); });
}
int HostFiles::rename(const std::filesystem::path& from, const std::filesystem::path& to,
                      bool replace) {
  return retried([&] { return try_rename(from, to, replace); });
}
int HostFiles::link(const std::filesystem::path& from, const std::filesystem::path& to) {
  return retried([&] { return try_link(from, to); });
}
int HostFiles::unlink(const std::filesystem::path& path) {
  return retried([&] { return try_unlink(path); });
}
int HostFiles::set_owner(int fd, uid_t owner, gid_t group) {
  return retried([&] { return try_set_owner(fd, owner, group); });
}
int HostFiles::set_mode(int fd, mode_t mode) {
  return retried([&] { return try_set_mode(fd, mode); });
}
int HostFiles::attribute_names(int fd, std::vector<std::string>* names) {
  return retried([&] { return try_attribute_names(fd, names); });
}
int HostFiles::get_attribute(int fd, const std::string& name, std::string* value) {
  return retried([&] { return try_get_attribute(fd, name, value); });
}
int HostFiles::set_attribute(int fd, const std::string& name, const std::string& value) {
  return retried([&] { return try_set_attribute(fd, name, value); });
}
int HostFiles::remove_attribute(int fd, const std::string& name) {
  return retried([&] { return try_remove_attribute(fd, name); });
}

// Polls for the lock until patience runs out, then returns EWOULDBLOCK. At least one attempt is
// made, so a patience of zero means try once. Other errors end the wait at once.
int HostFiles::lock(int fd, std::chrono::milliseconds patience) {
  const auto until = std::chrono::steady_clock::now() + patience;
  for (;;) {
    const int e = retried([&] { return try_lock(fd); });
    // The steady clock keeps the deadline right when the system time is changed. With a patience
    // of 12 ms, attempts fall at about 0, 5, 10 and 15 ms, so the wait can run slightly over.
    if (e != EWOULDBLOCK || std::chrono::steady_clock::now() >= until) return e;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Not wrapped in retried: on Linux the descriptor is already released when close reports EINTR,
// and a second close could hit a file that another thread has just opened under the same number.
int HostFiles::close(int fd) {
  const int e = try_close(fd);
  return e == EINTR ? 0 : e;
}

int HostFiles::list_folder(const std::filesystem::path& folder, std::vector<std::string>* names) {
  return retried([&] { return try_list_folder(folder, names); });
}
int HostFiles::free_space(const std::filesystem::path& folder, uint64_t* bytes) {
  return retried([&] { return try_free_space(folder, bytes); });
}

// Flushes the folder's own entries, so that a name just created, renamed or removed in it survives
// a crash; syncing the file alone does not ensure that. An empty path, as parent_path gives for a
// bare file name, means the current folder.
int HostFiles::sync_folder(const std::filesystem::path& folder) {
  int fd = -1;
  if (int e = open(folder.empty() ? std::filesystem::path(".") : folder, O_RDONLY | O_DIRECTORY, 0,
                   &fd))
    return e;
  int e = sync(fd);
  // A file system that keeps nothing to flush says so with EINVAL.
  if (e == EINVAL) e = 0;
  const int closed = close(fd);
  // The descriptor is closed even when the sync failed, and the sync error takes precedence over
  // one from close.
  return e ? e : closed;
}

int PosixFiles::try_open(const std::filesystem::path& path, int flags, mode_t mode, int* fd) {
  *fd = ::open(path.c_str(), flags, mode);
  return *fd < 0 ? errno : 0;
}

int PosixFiles::try_read(int fd, void* data, std::size_t count, int64_t offset, std::size_t* got) {
  const ssize_t n = offset < 0 ? ::read(fd, data, count) : ::pread(fd, data, count, off_t(offset));
  if (n < 0) return errno;
  *got = std::size_t(n);
  return 0;
}

int PosixFiles::try_write(int fd, const void* data, std::size_t count, int64_t offset,
                          std::size_t* put) {
  const ssize_t n =
      offset < 0 ? ::write(fd, data, count) : ::pwrite(fd, data, count, off_t(offset));
  if (n < 0) return errno;
  *put = std::size_t(n);
  return 0;
}

int PosixFiles::try_sync(int fd) {
  return error_or_zero(::fsync(fd));
}

int PosixFiles::try_truncate(int fd, uint64_t length) {
  return error_or_zero(::ftruncate(fd, off_t(length)));
}

int PosixFiles::try_allocate(int fd, uint64_t length) {
  // posix_fallocate returns its error number directly and does not set errno, so error_or_zero
  // would miss its failures.
  return ::posix_fallocate(fd, 0, off_t(length));
}

int PosixFiles::try_status(const std::filesystem::path& path, bool follow, struct stat* st) {
  return error_or_zero(follow ? ::stat(path.c_str(), st) : ::lstat(path.c_str(), st));
}

int PosixFiles::try_status(int fd, struct stat* st) {
  return error_or_zero(::fstat(fd, st));
}

int PosixFiles::try_read_link(const std::filesystem::path& path, std::string* target) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return errno;
    // readlink cuts a long target without an error and adds no terminator. Only a result shorter
    // than the buffer is surely whole: a target of exactly 256 bytes fills the first buffer and is
    // read again with 512.
    if (std::size_t(n) < buffer.size()) {
      buffer.resize(std::size_t(n));
      *target = std::move(buffer);
      return 0;
    }
    buffer.resize(buffer.size() * 2);
  }
}

int PosixFiles::try_rename(const std::filesystem::path& from, const std::filesystem::path& to,
                           bool replace) {
  if (replace) return error_or_zero(::rename(from.c_str(), to.c_str()));
#ifdef RENAME_NOREPLACE
  // The kernel checks and renames in one step, so an existing target gives EEXIST with no gap in
  // which another process could create it.
  return error_or_zero(::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
#else
  // A C library without renameat2 (the browser build's): the caller makes
  // the name another way.
  return ENOSYS;
#endif
}

int PosixFiles::try_link(const std::filesystem::path& from, const std::filesystem::path& to) {
  return error_or_zero(::link(from.c_str(), to.c_str()));
}

int PosixFiles::try_unlink(const std::filesystem::path& path) {
  return error_or_zero(::unlink(path.c_str()));
}

int PosixFiles::try_set_owner(int fd, uid_t owner, gid_t group) {
  return error_or_zero(::fchown(fd, owner, group));
}

int PosixFiles::try_set_mode(int fd, mode_t mode) {
  return error_or_zero(::fchmod(fd, mode));
}

// Asks for the size first, then fetches the list, starting over if it grew in between. A file
// system without extended attributes counts as having none, so the result is an empty list and
// success.
int PosixFiles::try_attribute_names(int fd, std::vector<std::string>* names) {
  names->clear();
  std::string list;
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP ? 0 : errno;
    list.resize(std::size_t(size));
    const ssize_t n = ::flistxattr(fd, list.data(), list.size());
    if (n < 0 && errno == ERANGE) continue;  // grown meanwhile
    if (n < 0) return errno == ENOTSUP ? 0 : errno;
    list.resize(std::size_t(n));
    break;
  }
  // Names come packed with a zero byte after each. For "user.a" and "user.b" the list has 14
  // bytes: the first name ends at 6, the second starts at 7 and ends at 13, and at becomes 14,
  // which ends the loop.
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t end = list.find('\0', at);
    const std::size_t stop = end == std::string::npos ? list.size() : end;
    if (stop > at) names->push_back(list.substr(at, stop - at));
    at = stop + 1;
  }
  return 0;
}

// Sizes and fetches like try_attribute_names, but passes ENOTSUP on to the caller.
int PosixFiles::try_get_attribute(int fd, const std::string& name, std::string* value) {
  for (;;) {
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return errno;
    value->resize(std::size_t(size));
    const ssize_t n = ::fgetxattr(fd, name.c_str(), value->data(), value->size());
    if (n < 0 && errno == ERANGE) continue;
    if (n < 0) return errno;
    value->resize(std::size_t(n));
    return 0;
  }
}

int PosixFiles::try_set_attribute(int fd, const std::string& name, const std::string& value) {
  // Flags of 0 create the attribute or replace its present value.
  return error_or_zero(::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0));
}

int PosixFiles::try_remove_attribute(int fd, const std::string& name) {
  return error_or_zero(::fremovexattr(fd, name.c_str()));
}

int PosixFiles::try_lock(int fd) {
  // LOCK_NB makes flock return at once when the lock is held elsewhere, which leaves the waiting
  // and its deadline to lock.
  return error_or_zero(::flock(fd, LOCK_EX | LOCK_NB));
}

int PosixFiles::try_close(int fd) {
  return error_or_zero(::close(fd));
}

int PosixFiles::try_list_folder(const std::filesystem::path& folder,
                                std::vector<std::string>* names) {
  // Clearing here keeps a repeat after EINTR from listing names twice.
  names->clear();
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return errno;
  // readdir returns null both at the end and on failure; only errno tells them apart, so it must
  // be zero beforehand. It is saved before closedir can change it.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  const int e = errno;
  ::closedir(dir);
  return e;
}

// Counts the blocks open to unprivileged users, in units of f_frsize. Both factors are widened
// first, as 2,000,000 blocks of 4096 bytes make 8,192,000,000, too much for 32 bits.
int PosixFiles::try_free_space(const std::filesystem::path& folder, uint64_t* bytes) {
  struct statvfs vfs {};
  if (::statvfs(folder.empty() ? "." : folder.c_str(), &vfs) != 0) return errno;
  *bytes = uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
  return 0;
}

// Groups the errors that mean no room for the data: a full device, a file over the size limit and
// a used-up quota.
bool is_disk_full(int error) {
  return error == ENOSPC || error == EFBIG || error == EDQUOT;
}

// One shared instance, built on the first call and kept until the program exits; callers must not
// delete it.
HostFiles& posix_files() {
  static PosixFiles files;
  return files;
}

}  // namespace movilex
