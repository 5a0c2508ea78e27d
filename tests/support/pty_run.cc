/*
 * Runs a program on a pseudo-terminal of its own and gathers what it writes. The constructor forks
 * the child and keeps the master side; read_some alone reads from it, appending to output_ and
 * typing the queued replies whose queries have come. The waiting methods call it in a loop against
 * a steady-clock deadline, so queries are answered only while one of them runs. wait_exit collects
 * the exit status, and the destructor kills a child whose status was not collected.
 */
#include "support/pty_run.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

namespace movilex::testing {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point after(double seconds) {
  return Clock::now() +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Clamped at 0 because poll takes a negative timeout as no limit at all. Fractions are cut off:
// 0.9 ms left gives 0, and poll returns at once.
int milliseconds_until(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
  return left.count() < 0 ? 0 : int(left.count());
}

}  // namespace

PtyRun::PtyRun(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::string& folder, int rows, int columns, int cell_width, int cell_height) {
  std::vector<std::string> env;
  for (const char* name : {"PATH", "HOME", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
  }
  env.insert(env.end(), environment.begin(), environment.end());
  // These pointers lead into argv and env, so neither may change before execve. Building them
  // ahead of the fork leaves the child only system calls to make.
  std::vector<char*> args, vars;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
  vars.push_back(nullptr);

  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_xpixel = static_cast<unsigned short>(columns * cell_width);
  size.ws_ypixel = static_cast<unsigned short>(rows * cell_height);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  // Only the child sees 0. It must not return into the test, so a failed chdir ends it with 126
  // and a failed execve with 127.
  if (pid_ == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    execve(args[0], args.data(), vars.data());
    _exit(127);
  }
}

PtyRun::~PtyRun() {
  // After a failed fork pid_ is -1, and kill with -1 would signal every process it may. Once
  // status_ is set the child has been reaped, and its number may be another process's.
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void PtyRun::type(std::string_view bytes) {
  while (!bytes.empty() && master_ >= 0) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(std::size_t(n));
  }
}

void PtyRun::answer(std::string query, std::string reply) {
  answers_.push_back({std::move(query), std::move(reply)});
}

bool PtyRun::read_some(int milliseconds) {
  if (master_ < 0) return false;
  pollfd p{master_, POLLIN, 0};
  const int ready = poll(&p, 1, milliseconds);
  // A timeout or an interrupted poll still counts as open, so callers go on to their own deadline.
  if (ready <= 0) return ready == 0 || errno == EINTR;
  char buffer[4096];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n > 0) {
    output_.append(buffer, std::size_t(n));
    // One read may bring several queries, and one query may be split between two reads; searching
    // the gathered output from answered_to_ copes with both. Only the front answer is looked for,
    // which keeps the order.
    while (!answers_.empty()) {
      const std::size_t at = output_.find(answers_.front().query, answered_to_);
      if (at == std::string::npos) break;
      answered_to_ = at + answers_.front().query.size();
      type(answers_.front().reply);
      answers_.pop_front();
    }
    return true;
  }
  // On Linux the master reads EIO once nobody holds the other side; that gives false, as end of
  // file does.
  return n < 0 && (errno == EINTR || errno == EAGAIN);
}

bool PtyRun::wait_for(std::string_view text, double seconds, std::size_t from) {
  const auto end = after(seconds);
  for (;;) {
    if (output_.size() > from && output_.find(text, from) != std::string::npos) return true;
    if (Clock::now() >= end || !read_some(milliseconds_until(end))) {
      return output_.size() > from && output_.find(text, from) != std::string::npos;
    }
  }
}

void PtyRun::read_for(double seconds) {
  const auto end = after(seconds);
  while (Clock::now() < end && read_some(milliseconds_until(end))) {
  }
}

void PtyRun::read_until_quiet(double quiet_seconds, double seconds) {
  const auto end = after(seconds);
  const int quiet = int(quiet_seconds * 1000);
  while (Clock::now() < end) {
    const std::size_t before = output_.size();
    if (!read_some(std::min(quiet, milliseconds_until(end))) || output_.size() == before) return;
  }
}

std::string PtyRun::memory_maps() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/maps");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int PtyRun::wait_exit(double seconds) {
  if (status_ >= 0) return status_;
  const auto end = after(seconds);
  // The terminal reads as closed once the program and all it started have
  // gone; its status is then there to be had.
  while (Clock::now() < end && read_some(milliseconds_until(end))) {
  }
  int raw = 0;
  pid_t done = 0;
  while ((done = waitpid(pid_, &raw, WNOHANG)) == 0 && Clock::now() < end) {
    read_some(20);
  }
  if (done != pid_) return -1;
  // An exit with 3 gives 3; an end by SIGKILL (signal 9) gives 137.
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
  return status_;
}

std::string escaped_output(const std::string& output, std::size_t limit) {
  const std::string_view tail =
      std::string_view(output).substr(output.size() > limit ? output.size() - limit : 0);
  std::string out;
  static const char* HEX = "0123456789abcdef";
  for (const char c : tail) {
    const auto b = uint8_t(c);
    // ESC (0x1B) becomes \x1b, while bytes from 0x80 up pass unchanged, so UTF-8 text stays
    // readable.
    if (b == '\n' || (b >= 0x20 && b != 0x7F)) {
      out += c;
    } else {
      out += "\\x";
      out += HEX[b >> 4];
      out += HEX[b & 15];
    }
  }
  return out;
}

}  // namespace movilex::testing
