#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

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

// Blanks and points at the end are no part of a name on the PC, so that
// "DATA.DAT." and "DATA.DAT " name DATA.DAT; "." and ".." stay what they are.
std::string without_trailing_blanks_and_points(std::string component) {
  if (component == "." || component == "..") return component;
  while (!component.empty() && (component.back() == ' ' || component.back() == '.'))
    component.pop_back();
  return component;
}

struct Resolved {
  NameKind kind = NameKind::FILE;
  std::filesystem::path path;  // files
  std::string device;          // printers: PRN, LPT1...
  bool wildcards = false;      // the file's name holds * or ?
  uint16_t error = 0;
};

uint16_t error_of_errno(HostFiles& files, int e, const std::filesystem::path& path) {
  switch (e) {
    case ENOENT: {
      struct stat st {};
      std::filesystem::path parent = path.parent_path();
      if (!parent.empty() && (files.status(parent, &st) != 0 || !S_ISDIR(st.st_mode)))
        return DOS_ERROR_PATH_NOT_FOUND;
      return DOS_ERROR_FILE_NOT_FOUND;
    }
    case ELOOP: {
      // Links that name each other at the end of the name are still
      // something of that name, which a writer must not take for a new
      // file; a loop in a folder of the path leaves no file to be had.
      struct stat st {};
      if (files.link_status(path, &st) == 0) return DOS_ERROR_ACCESS_DENIED;
      return DOS_ERROR_PATH_NOT_FOUND;
    }
    case ENOTDIR:
    case ENAMETOOLONG: return DOS_ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return DOS_ERROR_TOO_MANY_OPEN_FILES;
    case EXDEV: return DOS_ERROR_NOT_SAME_DEVICE;
    default: return DOS_ERROR_ACCESS_DENIED;
  }
}

// The entry of `folder` that `component` names: the exact name when there is
// one, else the one name that differs from it only in case, else the
// component itself (a new name). Several of the second kind: none.
std::optional<std::filesystem::path> entry_named(HostFiles& files,
                                                 const std::filesystem::path& folder,
                                                 const std::string& component) {
  const std::filesystem::path exact = folder / component;
  struct stat st {};
  if (component == "." || component == ".." || files.link_status(exact, &st) != ENOENT)
    return exact;
  std::vector<std::string> names;
  if (files.list_folder(folder.empty() ? std::filesystem::path(".") : folder, &names) != 0)
    return exact;
  std::optional<std::filesystem::path> found;
  for (const std::string& name : names) {
    if (!equal_ignoring_ascii_case(name, component)) continue;
    if (found) return std::nullopt;
    found = folder / name;
  }
  return found ? *found : exact;
}

Resolved resolve(const Machine& m, const std::string& typed) {
  Resolved r;
  // Blanks before the name are not part of it either.
  std::string name = typed.substr(std::min(typed.find_first_not_of(' '), typed.size()));
  r.kind = device_of(without_trailing_blanks_and_points(name));
  if (r.kind == NameKind::PRINTER)
    r.device = printer_device_name(without_trailing_blanks_and_points(name));
  if (r.kind != NameKind::FILE) return r;
  if (name.empty()) {
    r.error = DOS_ERROR_FILE_NOT_FOUND;
    return r;
  }
  HostFiles& files = *m.files.host;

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
    const std::string component = without_trailing_blanks_and_points(rest.substr(i, end - i));
    i = end;
    const bool last = rest.find_first_not_of("\\/", i) == std::string::npos;
    if (component.empty()) {
      r.error = last ? DOS_ERROR_FILE_NOT_FOUND : DOS_ERROR_PATH_NOT_FOUND;
      return r;
    }
    if (last) r.wildcards = component.find_first_of("*?") != std::string::npos;
    auto entry = entry_named(files, p, component);
    if (!entry) {
      r.error = DOS_ERROR_AMBIGUOUS_NAME;
      return r;
    }
    p = *entry;
  }
  r.path = p.empty() ? std::filesystem::path(".") : p;
  return r;
}

}  // namespace

struct OpenFile {
  NameKind kind = NameKind::FILE;
  DosAccess access = DosAccess::READ;
  HostFiles* files = nullptr;
  int fd = -1;  // a file opened as it is
  // A file created or added to: its writes take effect at the close.
  std::unique_ptr<FileTransaction> writing;
  uint64_t position = 0;  // of reads while it is written
  // A printer's job, handed over at the close, so that a device only tested
  // for existence prints nothing.
  std::string device;
  std::string job;

  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd >= 0) files->close(fd);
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

std::unique_ptr<OpenFile> new_open_file(Machine& m, const Resolved& r, DosAccess access) {
  auto file = std::make_unique<OpenFile>();
  file->kind = r.kind;
  file->access = access;
  file->files = m.files.host;
  file->device = r.device;
  return file;
}

// 3Dh: the file as it is. Only a regular file is a file here: a pipe would
// hang the machine, and a terminal or another device of the host would hand
// it keys or endless bytes as the file's contents.
DosHandleResult open_existing(Machine& m, const Resolved& r, DosAccess access) {
  if (r.error) return {0, r.error};
  auto file = new_open_file(m, r, access);
  if (r.kind != NameKind::FILE) return give_handle(m, std::move(file));
  HostFiles& files = *m.files.host;
  // Opened without waiting, so that a pipe without a partner cannot hang the
  // machine before it is refused; for a regular file that changes nothing.
  int fd = -1;
  if (int e = files.open(r.path, flags_of(access) | O_NOCTTY | O_NONBLOCK, 0, &fd))
    return {0, error_of_errno(files, e, r.path)};
  file->fd = fd;
  struct stat st {};
  if (files.status(fd, &st) != 0 || !S_ISREG(st.st_mode)) return {0, DOS_ERROR_ACCESS_DENIED};
  return give_handle(m, std::move(file));
}

DosHandleResult open_for_writing(Machine& m, const Resolved& r, DosAccess access,
                                 FileTransaction::Mode mode) {
  if (r.error) return {0, r.error};
  // DOS makes no file of a name with wildcards, which stand for names.
  if (r.wildcards) return {0, DOS_ERROR_PATH_NOT_FOUND};
  auto file = new_open_file(m, r, access);
  if (r.kind != NameKind::FILE) return give_handle(m, std::move(file));
  int error = 0;
  file->writing = FileTransaction::begin(*m.files.host, r.path, mode, &error);
  if (!file->writing) return {0, error_of_errno(*m.files.host, error, r.path)};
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

DosTransfer dos_read(Machine& m, uint16_t handle, uint8_t* buffer, uint16_t count) {
  OpenFile* f = file_of(m, handle);
  if (!f) return {0, DOS_ERROR_INVALID_HANDLE};
  if (f->access == DosAccess::WRITE) return {0, DOS_ERROR_ACCESS_DENIED};
  if (f->kind != NameKind::FILE) return {0, 0};
  std::size_t got = 0;
  int e;
  if (f->writing) {
    e = f->writing->read(buffer, count, f->position, &got);
    f->position += got;
  } else {
    e = f->files->read(f->fd, buffer, count, -1, &got);
  }
  return {uint16_t(got), uint16_t(e ? DOS_ERROR_READ_FAULT : 0)};
}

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
  if (f->writing) {
    int error = 0;
    const long n = f->writing->write(buffer, count, &error);
    if (n < 0) return {0, DOS_ERROR_WRITE_FAULT};
    return {uint16_t(n), 0};
  }
  // A file opened as it is takes the bytes in place, what fits of them on a
  // full disk.
  std::size_t put = 0;
  const int e = f->files->write(f->fd, buffer, count, -1, &put);
  if (e && !is_disk_full(e)) return {uint16_t(put), DOS_ERROR_WRITE_FAULT};
  return {uint16_t(put), 0};
}

uint16_t dos_close(Machine& m, uint16_t handle) {
  OpenFile* f = file_of(m, handle);
  if (!f) return DOS_ERROR_INVALID_HANDLE;
  int error = 0;
  if (f->writing) {
    error = f->writing->commit();
    if (!f->writing->warning().empty()) m.files.warnings.push_back(f->writing->warning());
  } else if (f->kind == NameKind::PRINTER && !f->job.empty()) {
    error = print_job(m.files.printers, route_of(m, f->device), f->device, f->job, *m.files.host);
  } else if (f->fd >= 0) {
    error = f->files->close(f->fd);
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

}  // namespace movilex
