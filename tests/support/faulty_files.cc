/*
 * Puts a fault check and a space budget in front of the file calls of PosixFiles. Each override
 * first asks fault for an errno and, except when closing, returns it without calling the base.
 * Writing, truncating and allocating also draw on space_left, with room_for measuring what they
 * would add, and try_free_space caps its answer by the same budget.
 */
#include "support/faulty_files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace movilex::testing {

// The switch has no default, so a compiler that checks enum switches can point out an enumerator
// without a name; the "?" is for a value outside the enum.
const char* host_call_name(HostCall call) {
  switch (call) {
    case HostCall::OPEN: return "open";
    case HostCall::READ: return "read";
    case HostCall::WRITE: return "write";
    case HostCall::SYNC: return "sync";
    case HostCall::TRUNCATE: return "truncate";
    case HostCall::ALLOCATE: return "allocate";
    case HostCall::STATUS: return "status";
    case HostCall::READ_LINK: return "read link";
    case HostCall::RENAME: return "rename";
    case HostCall::LINK: return "link";
    case HostCall::UNLINK: return "unlink";
    case HostCall::OWNER: return "owner";
    case HostCall::MODE: return "mode";
    case HostCall::ATTRIBUTES: return "attributes";
    case HostCall::LOCK: return "lock";
    case HostCall::CLOSE: return "close";
    case HostCall::LIST: return "list";
    case HostCall::SPACE: return "space";
  }
  return "?";
}

// Overwriting costs nothing: in a file of 100 bytes an end of 80 gives 0, an end of 130 gives 30.
// The status is asked of PosixFiles directly, so fail is not consulted for a STATUS the caller
// never made. A status that cannot be had counts as no growth.
uint64_t FaultyFiles::room_for(int fd, uint64_t end) {
  struct stat st {};
  if (PosixFiles::try_status(fd, &st) != 0) return 0;
  const uint64_t size = uint64_t(st.st_size);
  return end > size ? end - size : 0;
}

int FaultyFiles::try_open(const std::filesystem::path& path, int flags, mode_t mode, int* fd) {
  // Returning here leaves *fd untouched and creates no file, even when the flags ask for one.
  if (int e = fault(HostCall::OPEN)) return e;
  return PosixFiles::try_open(path, flags, mode, fd);
}

int FaultyFiles::try_read(int fd, void* data, std::size_t count, int64_t offset, std::size_t* got) {
  if (int e = fault(HostCall::READ)) return e;
  return PosixFiles::try_read(fd, data, count, offset, got);
}

int FaultyFiles::try_write(int fd, const void* data, std::size_t count, int64_t offset,
                           std::size_t* put) {
  if (int e = fault(HostCall::WRITE)) return e;
  if (!space_left) return PosixFiles::try_write(fd, data, count, offset, put);
  // A negative offset stands for the descriptor's current position, which an lseek by 0 reads
  // without moving it.
  const uint64_t start = uint64_t(offset >= 0 ? offset : int64_t(::lseek(fd, 0, SEEK_CUR)));
  const uint64_t growth = room_for(fd, start + count);
  std::size_t fits = count;
  // The part that does not fit is cut from the tail. Writing 50 bytes at 80 into a file of 100
  // grows it by 30; with 10 left, 20 are cut and 30 go out, 20 of them overwriting and 10 new.
  if (growth > *space_left) fits = count - std::size_t(growth - *space_left);
  // A shortened write is no error in itself; ENOSPC comes once not a single byte fits, as when the
  // caller tries again with the rest.
  if (fits == 0) return ENOSPC;
  // Measured before the write, since afterwards the file has its new size and the growth would
  // come out as 0.
  const uint64_t charged = room_for(fd, start + fits);
  const int e = PosixFiles::try_write(fd, data, fits, offset, put);
  // Only a write that succeeded is charged, and the min keeps the unsigned budget from wrapping
  // below zero.
  if (!e) *space_left -= std::min(*space_left, charged);
  return e;
}

int FaultyFiles::try_sync(int fd) {
  if (int e = fault(HostCall::SYNC)) return e;
  return PosixFiles::try_sync(fd);
}

// All or nothing, unlike try_write: with 100 bytes left, taking a file from 50 to 200 needs 150
// and fails before grow is called, while going to 120 takes 70 and leaves 30. Shrinking counts as
// growth 0 and gives nothing back to the budget.
int FaultyFiles::grow_to(HostCall call, int fd, uint64_t length, const std::function<int()>& grow) {
  if (int e = fault(call)) return e;
  const uint64_t growth = space_left ? room_for(fd, length) : 0;
  if (space_left && growth > *space_left) return ENOSPC;
  const int e = grow();
  if (!e && space_left) *space_left -= growth;
  return e;
}

int FaultyFiles::try_truncate(int fd, uint64_t length) {
  // The qualified name calls the base's version; a plain try_truncate would come back here through
  // the virtual call and never end.
  return grow_to(HostCall::TRUNCATE, fd, length,
                 [&] { return PosixFiles::try_truncate(fd, length); });
}

int FaultyFiles::try_allocate(int fd, uint64_t length) {
  return grow_to(HostCall::ALLOCATE, fd, length,
                 [&] { return PosixFiles::try_allocate(fd, length); });
}

int FaultyFiles::try_status(const std::filesystem::path& path, bool follow, struct stat* st) {
  if (int e = fault(HostCall::STATUS)) return e;
  return PosixFiles::try_status(path, follow, st);
}

int FaultyFiles::try_status(int fd, struct stat* st) {
  if (int e = fault(HostCall::STATUS)) return e;
  return PosixFiles::try_status(fd, st);
}

int FaultyFiles::try_read_link(const std::filesystem::path& path, std::string* target) {
  if (int e = fault(HostCall::READ_LINK)) return e;
  return PosixFiles::try_read_link(path, target);
}

int FaultyFiles::try_rename(const std::filesystem::path& from, const std::filesystem::path& to,
                            bool replace) {
  if (int e = fault(HostCall::RENAME)) return e;
  return PosixFiles::try_rename(from, to, replace);
}

int FaultyFiles::try_link(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (int e = fault(HostCall::LINK)) return e;
  return PosixFiles::try_link(from, to);
}

int FaultyFiles::try_unlink(const std::filesystem::path& path) {
  if (int e = fault(HostCall::UNLINK)) return e;
  return PosixFiles::try_unlink(path);
}

int FaultyFiles::try_set_owner(int fd, uid_t owner, gid_t group) {
  if (int e = fault(HostCall::OWNER)) return e;
  return PosixFiles::try_set_owner(fd, owner, group);
}

int FaultyFiles::try_set_mode(int fd, mode_t mode) {
  if (int e = fault(HostCall::MODE)) return e;
  return PosixFiles::try_set_mode(fd, mode);
}

// This and the three calls below share one HostCall, so a fail function that should hit just one
// of them has to count its calls.
int FaultyFiles::try_attribute_names(int fd, std::vector<std::string>* names) {
  if (int e = fault(HostCall::ATTRIBUTES)) return e;
  return PosixFiles::try_attribute_names(fd, names);
}

int FaultyFiles::try_get_attribute(int fd, const std::string& name, std::string* value) {
  if (int e = fault(HostCall::ATTRIBUTES)) return e;
  return PosixFiles::try_get_attribute(fd, name, value);
}

int FaultyFiles::try_set_attribute(int fd, const std::string& name, const std::string& value) {
  if (int e = fault(HostCall::ATTRIBUTES)) return e;
  return PosixFiles::try_set_attribute(fd, name, value);
}

int FaultyFiles::try_remove_attribute(int fd, const std::string& name) {
  if (int e = fault(HostCall::ATTRIBUTES)) return e;
  return PosixFiles::try_remove_attribute(fd, name);
}

int FaultyFiles::try_lock(int fd) {
  if (int e = fault(HostCall::LOCK)) return e;
  return PosixFiles::try_lock(fd);
}

int FaultyFiles::try_close(int fd) {
  // A close that fails still lets the descriptor go, as close(2) does.
  const int e = fault(HostCall::CLOSE);
  const int closed = PosixFiles::try_close(fd);
  // The injected errno wins over the result of the real close.
  return e ? e : closed;
}

int FaultyFiles::try_list_folder(const std::filesystem::path& folder,
                                 std::vector<std::string>* names) {
  if (int e = fault(HostCall::LIST)) return e;
  return PosixFiles::try_list_folder(folder, names);
}

int FaultyFiles::try_free_space(const std::filesystem::path& folder, uint64_t* bytes) {
  if (int e = fault(HostCall::SPACE)) return e;
  const int e = PosixFiles::try_free_space(folder, bytes);
  // The smaller of the real and the budgeted space, so a caller that checks beforehand meets the
  // same limit as its writes.
  if (!e && space_left) *bytes = std::min(*bytes, *space_left);
  return e;
}

}  // namespace movilex::testing
