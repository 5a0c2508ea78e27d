#pragma once
// A test's stand-in for the disk: the host's own files, with a disk that
// fills and a fault for any call. A machine uses it once it is its host:
//
//   FaultyFiles disk;
//   s.machine().files.host = &disk;
//   disk.space_left = 100;                        // then the disk is full
//   disk.fail = [](HostCall call) { return call == HostCall::RENAME ? EIO : 0; };

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/host_files.h"

namespace movilex::testing {

// The calls a write makes, as the stand-in tells them apart.
enum class HostCall : uint8_t {
  OPEN,
  READ,
  WRITE,
  SYNC,
  TRUNCATE,
  ALLOCATE,
  STATUS,  // of a name, a link or an open file
  READ_LINK,
  RENAME,
  LINK,
  UNLINK,
  OWNER,
  MODE,
  ATTRIBUTES,  // listed, read, set or removed
  LOCK,
  CLOSE,
  LIST,
  SPACE,
};
const char* host_call_name(HostCall call);

class FaultyFiles : public PosixFiles {
 public:
  // When set, the bytes that files may still grow by: a write beyond it
  // writes what fits and then fails with ENOSPC, as on a full disk.
  std::optional<uint64_t> space_left;
  // Asked before each attempt; an errno makes it fail so (EINTR included,
  // which the caller is to repeat).
  std::function<int(HostCall)> fail;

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

 private:
  int fault(HostCall call) const { return fail ? fail(call) : 0; }
  // The growth beyond the file's size that writing up to `end` brings.
  uint64_t room_for(int fd, uint64_t end);
  // Truncating and reserving space both take what the file grows by from
  // the space left, and fail as a full disk where it would not fit.
  int grow_to(HostCall call, int fd, uint64_t length, const std::function<int()>& grow);
};

}  // namespace movilex::testing
