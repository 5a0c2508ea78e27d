#pragma once
// The trace of a --play run, gathered in memory and written in large pieces:
// a line at a time, the write would cost more than the run's own work. What
// is gathered is written out when the run ends (close), when the memory is
// full, and when a signal ends or crashes the process: a handler installed
// for SIGINT, SIGTERM, SIGHUP, SIGQUIT and the crash signals writes it before
// the signal takes its default course. That handler, and the one open trace
// it writes, are process-wide; only one TraceFile can be open at a time.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace movilex {

class TraceFile {
 public:
  TraceFile() = default;
  ~TraceFile();  // writes what is gathered, as close() does
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Creates or empties the file. False, with the reason in *error, when it
  // cannot be opened or another trace is open.
  bool open(const std::filesystem::path& path, std::string* error);
  bool is_open() const { return fd_ >= 0; }

  // Adds a line and its line feed. False when a write fails, with the
  // reason in *error, and on every call after it; nothing more is written.
  bool add(std::string_view line, std::string* error);

  // Writes what is gathered and closes the file; the handlers are put back.
  // False with the reason in *error when this writing or the closing fails
  // (a failure that add() reported is not told again).
  bool close(std::string* error);

 private:
  friend void write_gathered_trace();
  bool write_gathered(std::string* error);

  static constexpr std::size_t CAPACITY = 64 * 1024;
  int fd_ = -1;
  std::unique_ptr<char[]> buffer_;
  // Bytes gathered in buffer_. Set after the bytes are in place, and while
  // the signals are held, so that a handler writes whole lines only once.
  volatile std::size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace movilex
