#pragma once
// Writing a host file so that it changes all at once or not at all. DOS
// wrote into the file itself, and a full disk left it half written; here
// the writes of one open take effect when the file is closed, and a failure
// anywhere leaves the file as it was when it was opened.
//
// - A new file is removed again when it cannot be completed.
// - A file written anew goes to a temporary file beside the real one (a
//   symbolic link is followed to it, and stays a link), which takes the
//   old one's mode, owner and group and then its place in one rename. A
//   file that has other hard links, or stands in a folder where no
//   temporary file can be made, is written in place instead, once the new
//   contents are complete in memory and the space for them is reserved;
//   should the writing still fail, the old contents are written back and
//   read again to check them.
// - A file added to is cut back to its old length.
// - Every commit is flushed to the disk, and so is the folder after a file
//   was made or renamed.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace movilex {

// The host calls a transaction makes, for a test that makes them fail.
enum class HostCall : uint8_t {
  OPEN,         // the file itself, or its temporary file
  WRITE,        // the new bytes
  ALLOCATE,     // the space for contents written in place
  SYNC,         // the file's data to the disk
  SYNC_FOLDER,  // the folder's entries to the disk
  OWNER,        // mode, owner and group onto a temporary file
  CLOSE,
  RENAME,  // the temporary file over the real one
  READ,    // the old contents before they are written over
  TRUNCATE,
};
const char* host_call_name(HostCall call);

// A test's hand on the host: the disk space left, and a fault for any call.
struct HostFaults {
  // When set, the bytes that writes may still take: a write beyond it
  // writes what fits, as on a full disk.
  std::optional<uint64_t> space_left;
  // Asked before each call; an errno makes the call fail with it.
  std::function<int(HostCall)> fail;
};

class FileTransaction {
 public:
  enum class Mode {
    CREATE,  // a new file, or the whole of an existing one written anew
    APPEND,  // added to the end of the file; made when it does not exist
    NEW,     // only a file that does not exist yet
  };

  // Opens `path` for writing. Nothing but a regular file (or a link to one)
  // is taken: a folder, a pipe, a terminal or another device of the host
  // gives EACCES. Null with the errno in `error` when it cannot be opened.
  static std::unique_ptr<FileTransaction> begin(const std::filesystem::path& path, Mode mode,
                                                HostFaults* faults, int* error);

  ~FileTransaction();  // abandons what was not committed
  FileTransaction(const FileTransaction&) = delete;
  FileTransaction& operator=(const FileTransaction&) = delete;

  // Writes what fits: on a full disk fewer bytes than asked, without an
  // error. -1 with the errno in `error` when the host refuses the write.
  long write(const uint8_t* data, std::size_t count, int* error);

  // The writes take effect; 0, or the errno of the failure, after which the
  // file is as it was (only a failure to flush the folder comes after the
  // new contents took the old one's place).
  int commit();

  // The writes are dropped and the file is as it was.
  void abandon();

  // The descriptor that reads see: the file being written, or for a file
  // written in place the old contents.
  int read_descriptor() const { return fd_; }

 private:
  enum class Kind { NEW, REPLACE, IN_PLACE, APPEND };
  FileTransaction() = default;
  int call(HostCall what) const;
  long host_write(int fd, const uint8_t* data, std::size_t count, int64_t offset, int* error);
  int sync_folder(const std::filesystem::path& of) const;
  int commit_in_place();
  void restore_in_place(const std::string& old);
  void close_descriptor();

  Kind kind_ = Kind::NEW;
  HostFaults* faults_ = nullptr;
  std::filesystem::path path_;       // the real file
  std::filesystem::path temporary_;  // REPLACE: the file being written
  int fd_ = -1;
  uint64_t old_length_ = 0;  // APPEND: the length to go back to
  std::string staged_;       // IN_PLACE: the new contents
  uint32_t mode_ = 0;        // REPLACE: what the old file was
  uint32_t owner_ = 0, group_ = 0;
  bool done_ = false;
};

}  // namespace movilex
