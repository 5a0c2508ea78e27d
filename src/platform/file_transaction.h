#pragma once
// Writing a host file so that it changes all at once or not at all. DOS
// wrote into the file itself, and a full disk or a crash left it half
// written; here the writes of one open take effect when the file is closed,
// and a failure anywhere leaves the file as it was when it was opened.
//
// - A new file is written under a temporary name in its folder and given its
//   name only when it is complete and on the disk, without replacing a file
//   that took the name meanwhile (that write fails instead).
// - A file written anew, or added to, is locked (an advisory lock, which
//   other writers of this program wait for) from the open to the end. Its
//   new version is made as a temporary file beside it (a symbolic link is
//   followed, and stays a link): the old contents first when adding, then
//   the new bytes; it takes the old one's mode, owner, group, extended
//   attributes and ACL, and then its place in one rename.
// - A file that has other hard links, whose owner, group or attributes
//   cannot be given to a new file, that is too large to copy, or that stands
//   in a folder where no temporary file can be made, is written in place
//   instead, once the new bytes are complete in memory. Written anew, its old contents are first
//   kept in a recovery file beside it ("NAME.movilex-old"), flushed to the
//   disk; should the writing fail, they are written back and checked, and
//   the recovery file stays (and is named in the warning) when even that
//   fails. Added to, it is cut back to its old length.
// - A temporary file left by a process that was killed is removed by the
//   next transaction in that folder; recovery files are never removed but
//   by the write that made them.
// - Every commit is flushed to the disk, and so is the folder after a file
//   was made or renamed. A failure to flush the folder comes after the new
//   contents took their place: the commit succeeds, with a warning.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/host_files.h"

namespace movilex {

class FileTransaction {
 public:
  enum class Mode {
    CREATE,  // a new file, or the whole of an existing one written anew
    APPEND,  // added to the end of the file; made when it does not exist
  };

  // Opens `path` for writing. Nothing but a regular file (or a link to one)
  // is taken: a folder, a pipe, a terminal or another device of the host
  // gives EACCES. Null with the errno in `error` when it cannot be opened.
  static std::unique_ptr<FileTransaction> begin(HostFiles& files, const std::filesystem::path& path,
                                                Mode mode, int* error);

  ~FileTransaction();  // abandons what was not committed
  FileTransaction(const FileTransaction&) = delete;
  FileTransaction& operator=(const FileTransaction&) = delete;

  // Writes what fits: on a full disk fewer bytes than asked, without an
  // error. -1 with the errno in `error` when the host refuses the write.
  long write(const uint8_t* data, std::size_t count, int* error);

  // The writes take effect; 0, or the errno of the failure, after which the
  // file is as it was unless warning() says otherwise.
  int commit();

  // The writes are dropped and the file is as it was.
  void abandon();

  // What the user must be told after the session even though the commit
  // said how it went: the new contents in place but not known to be on the
  // disk, or a file that could not be put back as it was. Empty otherwise.
  const std::string& warning() const { return warning_; }

  // Reads of the file being written see the new bytes so far, or for a file
  // written in place its old contents: up to `count` bytes at `offset`.
  int read(uint8_t* data, std::size_t count, uint64_t offset, std::size_t* got);

  // Names beginning so are this program's temporary files.
  static constexpr const char* TEMPORARY_PREFIX = ".movilex-";
  // The ending of a recovery file's name.
  static constexpr const char* RECOVERY_SUFFIX = ".movilex-old";

 private:
  enum class Kind {
    NEW,              // a temporary file that takes a name nobody has
    REPLACE,          // a temporary file renamed over the old one
    IN_PLACE,         // the old file written over
    APPEND_IN_PLACE,  // the old file added to
  };
  explicit FileTransaction(HostFiles& files) : files_(files) {}
  int open_target();
  int make_temporary(mode_t mode);
  int copy_attributes();
  int copy_old_contents();
  long put(const uint8_t* data, std::size_t count, int* error);
  int commit_new();
  int commit_replace();
  int commit_in_place();
  int commit_append_in_place();
  int append_after_all();
  int read_old(std::string* old);
  int keep_recovery(const std::string& old);
  void forget_recovery();
  bool restore(const std::string& old);
  void flush_folder();
  void drop_temporary();
  void close_target();

  HostFiles& files_;
  Kind kind_ = Kind::NEW;
  Mode mode_ = Mode::CREATE;
  std::filesystem::path path_;       // the real file
  std::filesystem::path temporary_;  // NEW, REPLACE: the file being written
  std::filesystem::path recovery_;   // IN_PLACE: the old contents while it is written
  int target_ = -1;                  // the real file, locked
  bool readable_ = false;            // target_ was opened for reading too
  int temporary_fd_ = -1;
  uint64_t written_ = 0;     // bytes in the temporary file
  uint64_t old_length_ = 0;  // APPEND_IN_PLACE: the length to go back to
  std::string staged_;       // IN_PLACE, APPEND_IN_PLACE: the new bytes
  struct stat old_ {};       // what the real file was when it was locked
  std::string warning_;
  bool done_ = false;
};

}  // namespace movilex
