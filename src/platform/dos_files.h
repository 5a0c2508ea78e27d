#pragma once
// DOS files and devices by name (interrupt 21h, functions 3Ch to 42h and the
// few beside them that a careful writer needs). Names are taken as typed,
// relative to the current folder; a drive letter and colon maps to that
// drive's folder; a name that does not exist exactly is matched without
// regard to case in its folder, and refused when several names there match
// it so. Blanks and points at the end of a name and of each folder's name,
// and blanks before it, are not part of it, as on the PC. CON, NUL, PRN and LPT1 to LPT3 (any case,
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
// fails (see platform/file_transaction.h); only a regular file of the host is
// a file, never a folder, a pipe, a terminal or another device; and a name
// with the wildcards * or ? is never created. Every call of the host's files
// goes through DosFilesState::host (see platform/host_files.h).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_transaction.h"
#include "platform/host_files.h"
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
// Ours: a name that matches several files that differ only in case, which
// DOS could not have.
constexpr uint16_t DOS_ERROR_AMBIGUOUS_NAME = 0x100;

// Handles 0 to 4 belong to the standard devices of every program; files get
// 5 upwards, up to DOS's twenty handles a process.
constexpr uint16_t DOS_FIRST_FILE_HANDLE = 5;
constexpr uint16_t DOS_HANDLE_LIMIT = 20;

struct OpenFile;  // defined where the files are handled

struct DosFilesState {
  std::filesystem::path current_folder;            // empty: the process's own
  std::map<char, std::filesystem::path> drives;    // 'A', 'B', 'C'; unset: the current folder
  std::vector<std::unique_ptr<OpenFile>> handles;  // open files and devices
  HostFiles* host = &posix_files();                // a test may stand in for the disk
  // Where each printer's jobs go, and the print commands still running.
  PrinterState printers;
  // What the user must be told after the session: writes that were done but
  // not confirmed by the disk, or files that could not be put back.
  std::vector<std::string> warnings;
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

// 3Fh: reads up to `count` bytes; 0 at the end of the file. Reading CON,
// NUL or a printer gives the end at once.
DosTransfer dos_read(Machine& m, uint16_t handle, uint8_t* buffer, uint16_t count);
// 40h: CON shows the bytes at the cursor, NUL takes them without a trace, a
// printer keeps them for its job.
DosTransfer dos_write(Machine& m, uint16_t handle, const uint8_t* buffer, uint16_t count);
// 3Eh. A file's writes take effect and are flushed to the disk; when that
// fails, the file is as it was at the open and the close reports a write
// fault (what FileTransaction::warning tells goes to `warnings`). For a printer
// this hands the job over; a capture file that cannot take it, or a print
// command that cannot be started, is a write fault.
uint16_t dos_close(Machine& m, uint16_t handle);
// Ours: closes a handle and drops what was written through it: every file
// is as it was at the open, a printer's job is not printed.
uint16_t dos_abandon(Machine& m, uint16_t handle);

// Where a drive's files live: its folder, or the current folder when the
// drive is not mapped. Letters other than A, B and C are not drives.
std::optional<std::filesystem::path> dos_drive_folder(const Machine& m, char drive);

}  // namespace movilex
