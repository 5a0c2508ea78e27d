#pragma once
// The host's files as the platform reaches them: every call that DOS's files
// and the printer's capture files make of the host's file system, and the
// directory listing's free space, go through one HostFiles. The program runs on PosixFiles; a
// test may stand in for the disk with a HostFiles of its own (one that fills
// up, fails a call, or is interrupted), reached through DosFilesState::host.
//
// Every call gives back 0 or the errno of its failure. A call interrupted by
// a signal (EINTR) is made again here, so that no caller has to: each
// implementation overrides only the single attempts below. The one exception
// is close, which is never repeated (the descriptor is gone either way) and
// counts as done when interrupted.

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace movilex {

class HostFiles {
 public:
  virtual ~HostFiles() = default;

  // open(2): `flags` as there, O_CLOEXEC always added.
  int open(const std::filesystem::path& path, int flags, mode_t mode, int* fd);
  // Reads up to `count` bytes at `offset` (at the file position when
  // negative), fewer only at the end of the file; *got says how many.
  int read(int fd, void* data, std::size_t count, int64_t offset, std::size_t* got);
  // Writes `count` bytes at `offset` (at the file position when negative),
  // all of them unless it fails; *put says how many went out.
  int write(int fd, const void* data, std::size_t count, int64_t offset, std::size_t* put);
  // The file's data on the disk.
  int sync(int fd);
  int truncate(int fd, uint64_t length);
  // The disk space for the first `length` bytes, reserved.
  int allocate(int fd, uint64_t length);
  int status(const std::filesystem::path& path, struct stat* st);       // links followed
  int link_status(const std::filesystem::path& path, struct stat* st);  // a link as itself
  int status(int fd, struct stat* st);
  int read_link(const std::filesystem::path& path, std::string* target);
  // rename(2); with `replace` false, a file that has the new name already
  // stays and the call fails with EEXIST (EINVAL or ENOSYS where the file
  // system cannot promise that).
  int rename(const std::filesystem::path& from, const std::filesystem::path& to, bool replace);
  // A second name for a file; never over an existing one.
  int link(const std::filesystem::path& from, const std::filesystem::path& to);
  int unlink(const std::filesystem::path& path);
  int set_owner(int fd, uid_t owner, gid_t group);
  int set_mode(int fd, mode_t mode);
  // Extended attributes, the access ACL among them. A file system without
  // them gives an empty list.
  int attribute_names(int fd, std::vector<std::string>* names);
  int get_attribute(int fd, const std::string& name, std::string* value);
  int set_attribute(int fd, const std::string& name, const std::string& value);
  int remove_attribute(int fd, const std::string& name);
  // An exclusive advisory lock on the open file, waited for up to
  // `patience`; EWOULDBLOCK when another holds it longer. Closing the
  // descriptor lets it go.
  int lock(int fd, std::chrono::milliseconds patience);
  int close(int fd);
  // The names in a folder, without "." and "..".
  int list_folder(const std::filesystem::path& folder, std::vector<std::string>* names);
  // The bytes that files in `folder` may still take.
  int free_space(const std::filesystem::path& folder, uint64_t* bytes);
  // The folder's entries (a file made, renamed or removed) on the disk.
  int sync_folder(const std::filesystem::path& folder);

 protected:
  // Single attempts, each 0 or an errno.
  virtual int try_open(const std::filesystem::path& path, int flags, mode_t mode, int* fd) = 0;
  virtual int try_read(int fd, void* data, std::size_t count, int64_t offset, std::size_t* got) = 0;
  virtual int try_write(int fd, const void* data, std::size_t count, int64_t offset,
                        std::size_t* put) = 0;
  virtual int try_sync(int fd) = 0;
  virtual int try_truncate(int fd, uint64_t length) = 0;
  virtual int try_allocate(int fd, uint64_t length) = 0;
  virtual int try_status(const std::filesystem::path& path, bool follow, struct stat* st) = 0;
  virtual int try_status(int fd, struct stat* st) = 0;
  virtual int try_read_link(const std::filesystem::path& path, std::string* target) = 0;
  virtual int try_rename(const std::filesystem::path& from, const std::filesystem::path& to,
                         bool replace) = 0;
  virtual int try_link(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  virtual int try_unlink(const std::filesystem::path& path) = 0;
  virtual int try_set_owner(int fd, uid_t owner, gid_t group) = 0;
  virtual int try_set_mode(int fd, mode_t mode) = 0;
  virtual int try_attribute_names(int fd, std::vector<std::string>* names) = 0;
  virtual int try_get_attribute(int fd, const std::string& name, std::string* value) = 0;
  virtual int try_set_attribute(int fd, const std::string& name, const std::string& value) = 0;
  virtual int try_remove_attribute(int fd, const std::string& name) = 0;
  // Without waiting: EWOULDBLOCK when another holds the lock.
  virtual int try_lock(int fd) = 0;
  virtual int try_close(int fd) = 0;
  virtual int try_list_folder(const std::filesystem::path& folder,
                              std::vector<std::string>* names) = 0;
  virtual int try_free_space(const std::filesystem::path& folder, uint64_t* bytes) = 0;
};

// The host's own calls.
class PosixFiles : public HostFiles {
 protected:
  int try_open(const std::filesystem::path& path, int flags, mode_t mode, int* fd) override;
  int try_read(int fd, void* data, std::size_t count, int64_t offset, std::size_t* got) override;
  int try_write(int fd, const void* data, std::size_t count, int64_t offset,
                std::size_t* put) override;
  int try_sync(int fd) override;
  int try_truncate(int fd, uint64_t length) override;
  int try_allocate(int fd, uint64_t length) override;
  int try_status(const std::filesystem::path& path, bool follow, struct stat* st) override;
  int try_status(int fd, struct stat* st) override;
  int try_read_link(const std::filesystem::path& path, std::string* target) override;
  int try_rename(const std::filesystem::path& from, const std::filesystem::path& to,
                 bool replace) override;
  int try_link(const std::filesystem::path& from, const std::filesystem::path& to) override;
  int try_unlink(const std::filesystem::path& path) override;
  int try_set_owner(int fd, uid_t owner, gid_t group) override;
  int try_set_mode(int fd, mode_t mode) override;
  int try_attribute_names(int fd, std::vector<std::string>* names) override;
  int try_get_attribute(int fd, const std::string& name, std::string* value) override;
  int try_set_attribute(int fd, const std::string& name, const std::string& value) override;
  int try_remove_attribute(int fd, const std::string& name) override;
  int try_lock(int fd) override;
  int try_close(int fd) override;
  int try_list_folder(const std::filesystem::path& folder,
                      std::vector<std::string>* names) override;
  int try_free_space(const std::filesystem::path& folder, uint64_t* bytes) override;
};

// The process's PosixFiles, which every machine uses unless told otherwise.
HostFiles& posix_files();

// The errors of a disk that takes no more: no space, a quota, a file-size
// limit. A write that meets one has written what fitted.
bool is_disk_full(int error);

}  // namespace movilex
