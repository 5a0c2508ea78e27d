#pragma once
// DOS files and devices by name (interrupt 21h, functions 3Ch to 42h and the
// few beside them that a careful writer needs). Names are taken as typed,
// relative to the current folder; a drive letter and colon maps to that
// drive's folder; a name that does not exist exactly is matched without
// regard to case in its folder. CON, NUL, PRN and LPT1 to LPT3 (any case,
// with or without a colon) are devices; a printer always opens (see
// platform/printer.h for where its output goes).
//
// Both '\' and '/' separate folders, as DOS allows. A drive's folder stands
// for its root: after a drive letter a leading separator leads there, and
// without one a leading '\' leads to the current folder, while a leading '/'
// is a path of the host system, so that either kind of user reaches a file.
//
// Failures come back as DOS error numbers. A write that runs out of disk
// space is not an error in DOS: it writes what fits and says how much.
//
// Unlike the PC's DOS, a file created or added to changes only when it is
// closed, all at once, and not at all when it is abandoned or when the close
// fails (see platform/file_transaction.h); and only a regular file of the
// host is a file, never a folder, a pipe, a terminal or another device.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_transaction.h"
#include "platform/printer.h"

namespace movilex {

class Machine;

constexpr uint16_t DOS_ERROR_INVALID_FUNCTION = 1;
constexpr uint16_t DOS_ERROR_FILE_NOT_FOUND = 2;
constexpr uint16_t DOS_ERROR_PATH_NOT_FOUND = 3;
constexpr uint16_t DOS_ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr uint16_t DOS_ERROR_ACCESS_DENIED = 5;
constexpr uint16_t DOS_ERROR_INVALID_HANDLE = 6;
constexpr uint16_t DOS_ERROR_INVALID_ACCESS = 12;
constexpr uint16_t DOS_ERROR_INVALID_DRIVE = 15;
constexpr uint16_t DOS_ERROR_NOT_SAME_DEVICE = 17;
constexpr uint16_t DOS_ERROR_WRITE_FAULT = 29;
constexpr uint16_t DOS_ERROR_READ_FAULT = 30;

// Handles 0 to 4 belong to the standard devices of every program; files get
// 5 upwards, up to DOS's twenty handles a process.
constexpr uint16_t DOS_FIRST_FILE_HANDLE = 5;
constexpr uint16_t DOS_HANDLE_LIMIT = 20;

struct OpenFile;  // defined where the files are handled

struct DosFilesState {
  std::filesystem::path current_folder;            // empty: the process's own
  std::map<char, std::filesystem::path> drives;    // 'A', 'B', 'C'; unset: the current folder
  std::vector<std::unique_ptr<OpenFile>> handles;  // open files and devices
  // For tests of the failure paths: a disk that fills, and faults of the
  // host's calls. Unset, the real disk decides.
  HostFaults faults;
  // Where each printer's jobs go, and the print commands still running.
  PrinterState printers;
  DosFilesState();
  DosFilesState(DosFilesState&&) noexcept;
  DosFilesState& operator=(DosFilesState&&) noexcept;
  ~DosFilesState();
};

enum class DosAccess : uint8_t { READ = 0, WRITE = 1, READ_WRITE = 2 };

struct DosHandleResult {
  uint16_t handle = 0;  // when error is 0
  uint16_t error = 0;
};

struct DosTransfer {
  uint16_t count = 0;  // bytes moved; a write short of the request: the disk is full
  uint16_t error = 0;
};

// 3Dh: an existing file or a device. A folder is refused (access denied).
DosHandleResult dos_open(Machine& m, const std::string& name, DosAccess access);
// 3Ch: a new empty file, or an existing one cut to length 0 (the old
// contents stay until the close); a device opens as it is.
DosHandleResult dos_create(Machine& m, const std::string& name);
// The C library's append mode in one call: open for writing at the end (3Dh,
// then 42h to the end), creating the file when it does not exist.
DosHandleResult dos_open_append(Machine& m, const std::string& name);
// 5Ah: a new file with a name of DOS's own choosing in `folder` (a drive, a
// path ending in a separator, or empty for the current folder). `created`
// receives the full name, folder included, for later calls by name.
DosHandleResult dos_create_unique(Machine& m, const std::string& folder, std::string& created);

// 3Fh: reads up to `count` bytes; 0 at the end of the file. Reading CON,
// NUL or a printer gives the end at once.
DosTransfer dos_read(Machine& m, uint16_t handle, uint8_t* buffer, uint16_t count);
// 40h: CON shows the bytes at the cursor, NUL takes them without a trace, a
// printer keeps them for its job.
DosTransfer dos_write(Machine& m, uint16_t handle, const uint8_t* buffer, uint16_t count);
// 68h: the file's data are on the disk when this returns 0.
uint16_t dos_commit(Machine& m, uint16_t handle);
// 3Eh. A file's writes take effect and are flushed to the disk; when that
// fails, the file is as it was at the open (see FileTransaction::commit for
// the one exception) and the close reports a write fault. For a printer
// this hands the job over; a capture file that cannot take it, or a print
// command that cannot be started, is a write fault.
uint16_t dos_close(Machine& m, uint16_t handle);
// Ours: closes a handle and drops what was written through it. A file made
// by the open is removed, a file added to is cut back to its old length, a
// file created anew keeps its old contents, a printer's job is not printed.
uint16_t dos_abandon(Machine& m, uint16_t handle);

// 44h, subfunction 00h: the device information word of a handle.
constexpr uint16_t DOS_INFO_CONSOLE_IN = 0x01;
constexpr uint16_t DOS_INFO_CONSOLE_OUT = 0x02;
constexpr uint16_t DOS_INFO_NUL = 0x04;
constexpr uint16_t DOS_INFO_DEVICE = 0x80;  // clear: a file, bits 0-5 its drive (0 = A)
struct DosInfoResult {
  uint16_t info = 0;
  uint16_t error = 0;
};
DosInfoResult dos_device_info(Machine& m, uint16_t handle);

// 41h: deletes a file (never a device or a folder).
uint16_t dos_delete(Machine& m, const std::string& name);
// 56h: renames a file within its drive. Unlike the PC's DOS an existing file
// of the new name is replaced, in one step, so that a complete new version
// can take the place of an old one without a moment in which neither exists;
// it keeps the old one's permissions.
uint16_t dos_rename(Machine& m, const std::string& old_name, const std::string& new_name);

// Where a drive's files live: its folder, or the current folder when the
// drive is not mapped. Letters other than A, B and C are not drives.
std::optional<std::filesystem::path> dos_drive_folder(const Machine& m, char drive);

}  // namespace movilex
