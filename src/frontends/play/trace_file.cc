#include "frontends/play/trace_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace movilex {

void write_gathered_trace();

namespace {

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                  SIGBUS, SIGFPE,  SIGILL, SIGABRT};

TraceFile* open_trace = nullptr;  // the one the handler writes
struct sigaction previous_actions[sizeof ENDING_SIGNALS / sizeof ENDING_SIGNALS[0]];

bool write_all(int fd, const char* bytes, std::size_t length, int* failure) {
  for (std::size_t done = 0; done < length;) {
    const ssize_t n = ::write(fd, bytes + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *failure = n < 0 ? errno : EIO;
      return false;
    }
    done += std::size_t(n);
  }
  return true;
}

void on_ending_signal(int sig) {
  const int saved = errno;
  write_gathered_trace();
  errno = saved;
  // The handler was reset on entry: the signal now ends the process as it
  // would have without us.
  raise(sig);
}

// Holds the ending signals while the buffer changes hands.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : ENDING_SIGNALS) sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

// From the handler: only write(2), on bytes that no one changes meanwhile.
void write_gathered_trace() {
  TraceFile* t = open_trace;
  if (t == nullptr || t->fd_ < 0 || t->failed_) return;
  int failure = 0;
  write_all(t->fd_, t->buffer_.get(), t->used_, &failure);
  t->used_ = 0;
}

TraceFile::~TraceFile() {
  std::string ignored;
  close(&ignored);
}

bool TraceFile::open(const std::filesystem::path& path, std::string* error) {
  if (open_trace != nullptr) {
    *error = "a trace is already being written";
    return false;
  }
  // Opened without waiting: a pipe that no program reads is refused at once
  // instead of holding the run up before it starts.
  do {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    *error = errno == ENXIO ? "no program reads the pipe" : std::strerror(errno);
    return false;
  }
  // A file, a pipe or the standard output, wherever it leads; a terminal or
  // another device of its own would take the trace in the middle of
  // something else.
  // The trace's own kind is looked at whether or not the standard output
  // can be (it may be closed, or not a file of this system's).
  struct stat st {
  }, out{};
  const bool known = ::fstat(fd_, &st) == 0;
  const bool is_output = known && ::fstat(STDOUT_FILENO, &out) == 0 && st.st_dev == out.st_dev &&
                         st.st_ino == out.st_ino;
  if (!is_output && !(known && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)))) {
    ::close(fd_);
    fd_ = -1;
    *error = "not a file, a pipe or the standard output";
    return false;
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  buffer_ = std::make_unique<char[]>(CAPACITY);
  used_ = 0;
  failed_ = false;
  open_trace = this;
  for (std::size_t i = 0; i < std::size(ENDING_SIGNALS); ++i) {
    struct sigaction a {};
    a.sa_handler = on_ending_signal;
    sigemptyset(&a.sa_mask);
    a.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(ENDING_SIGNALS[i], &a, &previous_actions[i]);
  }
  return true;
}

bool TraceFile::write_gathered(std::string* error) {
  SignalsHeld held;
  int failure = 0;
  const bool ok = write_all(fd_, buffer_.get(), used_, &failure);
  used_ = 0;
  if (!ok) {
    failed_ = true;
    *error = std::strerror(failure);
  }
  return ok;
}

bool TraceFile::add(std::string_view line, std::string* error) {
  if (fd_ < 0 || failed_) return false;
  const std::size_t length = line.size() + 1;
  if (used_ + length > CAPACITY) {
    if (!write_gathered(error)) return false;
    if (length > CAPACITY) {
      // A line longer than the buffer goes straight out.
      SignalsHeld held;
      int failure = 0;
      if (!write_all(fd_, line.data(), line.size(), &failure) ||
          !write_all(fd_, "\n", 1, &failure)) {
        failed_ = true;
        *error = std::strerror(failure);
        return false;
      }
      return true;
    }
  }
  std::size_t used = used_;
  std::memcpy(buffer_.get() + used, line.data(), line.size());
  buffer_[used + line.size()] = '\n';
  used_ = used + length;
  return true;
}

bool TraceFile::close(std::string* error) {
  if (fd_ < 0) return true;
  // A write that failed before has been told; nothing more is written.
  bool ok = failed_ || write_gathered(error);
  {
    SignalsHeld held;
    for (std::size_t i = 0; i < std::size(ENDING_SIGNALS); ++i) {
      sigaction(ENDING_SIGNALS[i], &previous_actions[i], nullptr);
    }
    open_trace = nullptr;
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR && ok) {
    ok = false;
    *error = std::strerror(errno);
  }
  buffer_.reset();
  return ok;
}

}  // namespace movilex
