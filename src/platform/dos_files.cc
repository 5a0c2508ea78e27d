#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "platform/ascii_case.h"
#include "platform/dos_console.h"
#include "platform/machine.h"
#include "platform/printer.h"

namespace movilex {

namespace {

enum class NameKind { FILE, CON, NUL, PRINTER };

NameKind device_of(const std::string& name) {
  std::string bare = name;
  if (!bare.empty() && bare.back() == ':') bare.pop_back();
  bare = ascii_upper(bare);
  if (bare == "CON") return NameKind::CON;
  if (bare == "NUL") return NameKind::NUL;
  if (!printer_device_name(bare).empty()) return NameKind::PRINTER;
  return NameKind::FILE;
}

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

bool entry_exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

// The entry of `folder` named `component` in any case, when there is one.
std::optional<std::filesystem::path> match_without_case(const std::filesystem::path& folder,
                                                        const std::string& component) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder.empty() ? std::filesystem::path(".") : folder, ec);
  if (ec) return std::nullopt;
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::string found = it->path().filename().string();
    if (equal_ignoring_ascii_case(found, component)) return folder / found;
  }
  return std::nullopt;
}

struct Resolved {
  NameKind kind = NameKind::FILE;
  std::filesystem::path path;  // files
  std::string device;          // printers: PRN, LPT1...
  uint8_t drive = 0;           // 0 = A
  uint16_t error = 0;
};

Resolved resolve(const Machine& m, const std::string& name) {
  Resolved r;
  r.kind = device_of(name);
  if (r.kind == NameKind::PRINTER) r.device = printer_device_name(name);
  if (r.kind != NameKind::FILE) return r;
  if (name.empty()) {
    r.error = DOS_ERROR_FILE_NOT_FOUND;
    return r;
  }

  std::string rest = name;
  std::filesystem::path base = m.files.current_folder;
  const bool has_drive = name.size() >= 2 && name[1] == ':' &&
                         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  if (has_drive) {
    auto folder = dos_drive_folder(m, name[0]);
    if (!folder) {
      r.error = DOS_ERROR_PATH_NOT_FOUND;
      return r;
    }
    base = *folder;
    r.drive = uint8_t(ascii_upper(name[0]) - 'A');
    rest = name.substr(2);
  } else if (rest[0] == '/') {
    base = "/";
  }

  std::filesystem::path p = base;
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && is_separator(rest[i])) ++i;
    std::size_t end = i;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    if (end == i) break;
    std::string component = rest.substr(i, end - i);
    i = end;
    std::filesystem::path exact = p / component;
    if (component == "." || component == ".." || entry_exists(exact)) {
      p = exact;
    } else if (auto other = match_without_case(p, component)) {
      p = *other;
    } else {
      p = exact;
    }
  }
  r.path = p.empty() ? std::filesystem::path(".") : p;
  return r;
}

uint16_t error_of_errno(int e, const std::filesystem::path& path) {
  switch (e) {
    case ENOENT: {
      std::error_code ec;
      std::filesystem::path parent = path.parent_path();
      if (!parent.empty() && !std::filesystem::is_directory(parent, ec))
        return DOS_ERROR_PATH_NOT_FOUND;
      return DOS_ERROR_FILE_NOT_FOUND;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return DOS_ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return DOS_ERROR_TOO_MANY_OPEN_FILES;
    case EXDEV: return DOS_ERROR_NOT_SAME_DEVICE;
    default: return DOS_ERROR_ACCESS_DENIED;
  }
}

}  // namespace

struct OpenFile {
  NameKind kind = NameKind::FILE;
  DosAccess access = DosAccess::READ;
  uint8_t drive = 0;
  int fd = -1;  // a file opened as it is
  // A file created or added to: its writes take effect at the close.
  std::unique_ptr<FileTransaction> writing;
  // A printer's job, handed over at the close, so that a device only tested
  // for existence prints nothing.
  std::string device;
  std::string job;

  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

DosFilesState::DosFilesState() = default;
DosFilesState::DosFilesState(DosFilesState&&) noexcept = default;
DosFilesState& DosFilesState::operator=(DosFilesState&&) noexcept = default;
DosFilesState::~DosFilesState() = default;

namespace {

OpenFile* file_of(Machine& m, uint16_t handle) {
  if (handle < DOS_FIRST_FILE_HANDLE) return nullptr;
  std::size_t slot = handle - DOS_FIRST_FILE_HANDLE;
  if (slot >= m.files.handles.size()) return nullptr;
  return m.files.handles[slot].get();
}

DosHandleResult give_handle(Machine& m, std::unique_ptr<OpenFile> file) {
  auto& handles = m.files.handles;
  std::size_t slot = 0;
  while (slot < handles.size() && handles[slot]) ++slot;
  if (slot >= std::size_t(DOS_HANDLE_LIMIT - DOS_FIRST_FILE_HANDLE))
    return {0, DOS_ERROR_TOO_MANY_OPEN_FILES};
  if (slot == handles.size()) handles.emplace_back();
  handles[slot] = std::move(file);
  return {uint16_t(DOS_FIRST_FILE_HANDLE + slot), 0};
}

int flags_of(DosAccess access) {
  switch (access) {
    case DosAccess::READ: return O_RDONLY;
    case DosAccess::WRITE: return O_WRONLY;
    case DosAccess::READ_WRITE: return O_RDWR;
  }
  return O_RDONLY;
}

std::unique_ptr<OpenFile> new_open_file(const Resolved& r, DosAccess access) {
  auto file = std::make_unique<OpenFile>();
  file->kind = r.kind;
  file->access = access;
  file->drive = r.drive;
  return file;
}

// 3Dh: the file as it is. Only a regular file is a file here: a pipe would
// hang the machine, and a terminal or another device of the host would hand
// it keys or endless bytes as the file's contents.
DosHandleResult open_existing(Machine& m, const Resolved& r, DosAccess access) {
  if (r.error) return {0, r.error};
  auto file = new_open_file(r, access);
  if (r.kind != NameKind::FILE) return give_handle(m, std::move(file));
  // Opened without waiting, so that a pipe without a partner cannot hang the
  // machine before it is refused.
  const int fd = ::open(r.path.c_str(), flags_of(access) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {0, error_of_errno(errno, r.path)};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {0, DOS_ERROR_ACCESS_DENIED};
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file->fd = fd;
  return give_handle(m, std::move(file));
}

DosHandleResult open_for_writing(Machine& m, const Resolved& r, DosAccess access,
                                 FileTransaction::Mode mode) {
  if (r.error) return {0, r.error};
  auto file = new_open_file(r, access);
  file->device = r.device;
  if (r.kind != NameKind::FILE) return give_handle(m, std::move(file));
  int error = 0;
  file->writing = FileTransaction::begin(r.path, mode, &m.files.faults, &error);
  if (!file->writing) return {0, error_of_errno(error, r.path)};
  return give_handle(m, std::move(file));
}

// Where a printer's jobs go when the user chose nothing: the host's print
// command, or the device's capture file in the current folder.
PrinterOutput route_of(const Machine& m, const std::string& device) {
  auto it = m.files.printers.outputs.find(device);
  if (it != m.files.printers.outputs.end()) return it->second;
  PrinterOutput route;
  if (host_has_print_command()) {
    route.command = {"lpr"};
  } else {
    route.capture = resolve(m, device + ".TXT").path;
  }
  return route;
}

}  // namespace

std::optional<std::filesystem::path> dos_drive_folder(const Machine& m, char drive) {
  drive = ascii_upper(drive);
  if (drive < 'A' || drive > 'C') return std::nullopt;
  auto it = m.files.drives.find(drive);
  if (it != m.files.drives.end() && !it->second.empty()) return it->second;
  return m.files.current_folder.empty() ? std::filesystem::path(".") : m.files.current_folder;
}

DosHandleResult dos_open(Machine& m, const std::string& name, DosAccess access) {
  if (uint8_t(access) > uint8_t(DosAccess::READ_WRITE)) return {0, DOS_ERROR_INVALID_ACCESS};
  return open_existing(m, resolve(m, name), access);
}

DosHandleResult dos_create(Machine& m, const std::string& name) {
  return open_for_writing(m, resolve(m, name), DosAccess::READ_WRITE,
                          FileTransaction::Mode::CREATE);
}

DosHandleResult dos_open_append(Machine& m, const std::string& name) {
  return open_for_writing(m, resolve(m, name), DosAccess::WRITE, FileTransaction::Mode::APPEND);
}

DosHandleResult dos_create_unique(Machine& m, const std::string& folder, std::string& created) {
  std::string prefix = folder;
  if (!prefix.empty() && !is_separator(prefix.back()) && prefix.back() != ':') prefix += '\\';
  // The folder as the resolver sees it, through a name that stands in it.
  Resolved place = resolve(m, prefix + "X");
  if (place.error) return {0, place.error};
  if (place.kind != NameKind::FILE) return {0, DOS_ERROR_PATH_NOT_FOUND};
  std::filesystem::path dir = place.path.parent_path();
  // DOS makes the name from the clock; a name that is taken is passed by.
  uint32_t seed = clock_ticks(m) * 2654435761u;
  for (int attempt = 0; attempt < 4096; ++attempt) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    uint32_t value = seed + uint32_t(attempt) * 40503u;
    std::string generated(8, '0');
    for (int k = 7; k >= 0; --k, value >>= 4) generated[k] = HEX[value & 15];
    Resolved r = place;
    r.path = dir / generated;
    if (entry_exists(r.path)) continue;
    DosHandleResult result =
        open_for_writing(m, r, DosAccess::READ_WRITE, FileTransaction::Mode::NEW);
    if (result.error == DOS_ERROR_ACCESS_DENIED && entry_exists(r.path)) continue;  // lost a race
    if (result.error == 0) created = prefix + generated;
    return result;
  }
  return {0, DOS_ERROR_ACCESS_DENIED};
}

DosTransfer dos_read(Machine& m, uint16_t handle, uint8_t* buffer, uint16_t count) {
  OpenFile* f = file_of(m, handle);
  if (!f) return {0, DOS_ERROR_INVALID_HANDLE};
  if (f->access == DosAccess::WRITE) return {0, DOS_ERROR_ACCESS_DENIED};
  if (f->kind != NameKind::FILE) return {0, 0};
  const int fd = f->writing ? f->writing->read_descriptor() : f->fd;
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::read(fd, buffer + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {uint16_t(done), DOS_ERROR_READ_FAULT};
    if (n == 0) break;
    done += std::size_t(n);
  }
  return {uint16_t(done), 0};
}

namespace {

// A file opened as it is takes the bytes in place, what fits of them on a
// full disk.
DosTransfer write_in_place(Machine& m, int fd, const uint8_t* buffer, uint16_t count) {
  HostFaults& faults = m.files.faults;
  std::size_t wanted = count;
  if (faults.space_left) wanted = std::size_t(std::min<uint64_t>(wanted, *faults.space_left));
  std::size_t done = 0;
  while (done < wanted) {
    ssize_t n = ::write(fd, buffer + done, wanted - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) break;
      return {uint16_t(done), DOS_ERROR_WRITE_FAULT};
    }
    done += std::size_t(n);
  }
  if (faults.space_left) *faults.space_left -= done;
  return {uint16_t(done), 0};
}

}  // namespace

DosTransfer dos_write(Machine& m, uint16_t handle, const uint8_t* buffer, uint16_t count) {
  OpenFile* f = file_of(m, handle);
  if (!f) return {0, DOS_ERROR_INVALID_HANDLE};
  if (f->access == DosAccess::READ) return {0, DOS_ERROR_ACCESS_DENIED};
  switch (f->kind) {
    case NameKind::NUL: return {count, 0};
    case NameKind::CON:
      for (uint16_t i = 0; i < count; ++i) dos_write_char(m, buffer[i]);
      return {count, 0};
    case NameKind::PRINTER:
      f->job.append(reinterpret_cast<const char*>(buffer), count);
      return {count, 0};
    case NameKind::FILE: break;
  }
  if (!f->writing) return write_in_place(m, f->fd, buffer, count);
  int error = 0;
  const long n = f->writing->write(buffer, count, &error);
  if (n < 0) return {0, DOS_ERROR_WRITE_FAULT};
  return {uint16_t(n), 0};
}

uint16_t dos_commit(Machine& m, uint16_t handle) {
  OpenFile* f = file_of(m, handle);
  if (!f) return DOS_ERROR_INVALID_HANDLE;
  if (f->kind != NameKind::FILE) return 0;
  const int fd = f->writing ? f->writing->read_descriptor() : f->fd;
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return DOS_ERROR_WRITE_FAULT;
  return 0;
}

uint16_t dos_close(Machine& m, uint16_t handle) {
  OpenFile* f = file_of(m, handle);
  if (!f) return DOS_ERROR_INVALID_HANDLE;
  int error = 0;
  if (f->writing) {
    error = f->writing->commit();
  } else if (f->kind == NameKind::PRINTER && !f->job.empty()) {
    error = print_job(m.files.printers, route_of(m, f->device), f->device, f->job, &m.files.faults);
  } else if (f->fd >= 0) {
    if (::close(f->fd) != 0 && errno != EINTR) error = errno;
    f->fd = -1;
  }
  m.files.handles[handle - DOS_FIRST_FILE_HANDLE].reset();
  return error ? DOS_ERROR_WRITE_FAULT : 0;
}

uint16_t dos_abandon(Machine& m, uint16_t handle) {
  OpenFile* f = file_of(m, handle);
  if (!f) return DOS_ERROR_INVALID_HANDLE;
  if (f->writing) f->writing->abandon();
  m.files.handles[handle - DOS_FIRST_FILE_HANDLE].reset();
  return 0;
}

DosInfoResult dos_device_info(Machine& m, uint16_t handle) {
  OpenFile* f = file_of(m, handle);
  if (!f) return {0, DOS_ERROR_INVALID_HANDLE};
  switch (f->kind) {
    case NameKind::CON: return {DOS_INFO_DEVICE | DOS_INFO_CONSOLE_IN | DOS_INFO_CONSOLE_OUT, 0};
    case NameKind::NUL: return {DOS_INFO_DEVICE | DOS_INFO_NUL, 0};
    case NameKind::PRINTER: return {DOS_INFO_DEVICE, 0};
    case NameKind::FILE: break;
  }
  return {uint16_t(f->drive & 0x3F), 0};
}

uint16_t dos_delete(Machine& m, const std::string& name) {
  Resolved r = resolve(m, name);
  if (r.error) return r.error;
  if (r.kind != NameKind::FILE) return DOS_ERROR_ACCESS_DENIED;
  std::error_code ec;
  if (std::filesystem::is_directory(std::filesystem::symlink_status(r.path, ec)))
    return DOS_ERROR_ACCESS_DENIED;
  if (::unlink(r.path.c_str()) != 0) return error_of_errno(errno, r.path);
  return 0;
}

uint16_t dos_rename(Machine& m, const std::string& old_name, const std::string& new_name) {
  Resolved from = resolve(m, old_name);
  Resolved to = resolve(m, new_name);
  if (from.error) return from.error;
  if (to.error) return to.error;
  if (from.kind != NameKind::FILE || to.kind != NameKind::FILE) return DOS_ERROR_ACCESS_DENIED;
  if (!entry_exists(from.path)) return error_of_errno(ENOENT, from.path);
  const std::filesystem::path& target = to.path;
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return DOS_ERROR_ACCESS_DENIED;
    // The new version keeps the permissions of the file it replaces.
    if (S_ISREG(st.st_mode)) ::chmod(from.path.c_str(), st.st_mode & 07777);
  }
  if (::rename(from.path.c_str(), target.c_str()) != 0) return error_of_errno(errno, target);
  return 0;
}

}  // namespace movilex
