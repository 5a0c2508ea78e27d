/*
 * Hands print jobs to a host command or appends them to a capture file, and follows the commands
 * until they end. print_job() picks the way; a command that starts is entered in
 * PrinterState::running, and reap_print_jobs() takes it out again once it has ended. Failures
 * known at once come back as an errno value, later ones as text in PrinterState::problems.
 * finish_print_jobs() closes the session and leaves the running list empty.
 */
#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "platform/file_transaction.h"

// Declared outside the namespace so that it names the C library's own variable.
extern char** environ;

namespace movilex {

namespace {

char fold(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

int append_to_capture(PrinterState& printers, const std::filesystem::path& capture,
                      const std::string& bytes, HostFiles& files) {
  int error = 0;
  auto file = FileTransaction::begin(files, capture, FileTransaction::Mode::APPEND, &error);
  if (!file) return error;
  const long n = file->write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &error);
  // A short write counts as a failure of the whole job. ENOSPC stands in when no error was set,
  // because the caller reads 0 as success.
  if (n < 0 || std::size_t(n) != bytes.size()) {
    file->abandon();
    return error ? error : ENOSPC;
  }
  error = file->commit();
  if (!file->warning().empty()) printers.problems.push_back(file->warning());
  return error;
}

// The job goes to the command as its standard input, from a file in memory,
// so that the command reads it at its own pace while the user works on.
int start_print_command(PrinterState& printers, const std::vector<std::string>& command,
                        const std::string& device, const std::string& bytes) {
  if (command.empty() || command[0].empty()) return ENOENT;
  const int job = ::memfd_create("movilex-print-job", MFD_CLOEXEC);
  if (job < 0) return errno;
  std::size_t done = 0;
  // write() may take fewer bytes than it is offered, so the loop goes on from where the last call
  // stopped.
  while (done < bytes.size()) {
    const ssize_t n = ::write(job, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // errno is saved first, since close() may overwrite it.
      const int e = n < 0 ? errno : EIO;
      ::close(job);
      return e;
    }
    done += std::size_t(n);
  }
  ::lseek(job, 0, SEEK_SET);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy on descriptor 0 shares its file offset with job, hence the rewind above: without it
  // the command would find end of file at once. The copy also loses the close-on-exec flag.
  posix_spawn_file_actions_adddup2(&actions, job, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Whatever a library may have left open stays with us.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
  // The command starts with the default signal dispositions and none
  // blocked, in a process group of its own, so that neither the terminal's
  // signals nor the front-end's handlers reach it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setpgroup(&attributes, 0);
  // The attributes set above take effect only through these flags.
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  // argv needs writable strings, so the words are copied; the copy must not change while argv
  // points into it.
  std::vector<std::string> words = command;
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(job);
  // posix_spawnp() returns its error number instead of setting errno.
  if (rc != 0) return rc;

  std::string shown = command[0];
  for (std::size_t i = 1; i < command.size(); ++i) shown += " " + command[i];
  printers.running.push_back({pid, device, shown});
  return 0;
}

}  // namespace

std::string printer_device_name(const std::string& name) {
  std::string bare = name;
  // One trailing colon is dropped: "lpt1:" becomes "LPT1", but "LPT1::" matches no device.
  if (!bare.empty() && bare.back() == ':') bare.pop_back();
  for (char& c : bare) c = fold(c);
  if (bare == "PRN" || bare == "LPT1" || bare == "LPT2" || bare == "LPT3") return bare;
  return "";
}

bool host_has_print_command() {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  for (;;) {
    const std::size_t end = dirs.find(':');
    const std::string_view dir = dirs.substr(0, end);
    // An empty entry in the search path, as in "/usr/bin::/bin", means the current folder.
    const std::string candidate = dir.empty() ? std::string("./lpr") : std::string(dir) + "/lpr";
    struct stat st {};
    // Directories can pass the X_OK check too, so a regular file is asked for.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return true;
    if (end == std::string_view::npos) return false;
    dirs.remove_prefix(end + 1);
  }
}

int print_job(PrinterState& printers, const PrinterOutput& route, const std::string& device,
              const std::string& bytes, HostFiles& files) {
  // Each new job is also a chance to collect ended commands, which would otherwise stay as
  // zombies.
  reap_print_jobs(printers, false);
  if (!route.command.empty()) return start_print_command(printers, route.command, device, bytes);
  return append_to_capture(printers, route.capture, bytes, files);
}

void reap_print_jobs(PrinterState& printers, bool wait) {
  auto& running = printers.running;
  // The index moves on only past a job that is kept; erasing one brings the next job to the same
  // index.
  for (std::size_t i = 0; i < running.size();) {
    int status = 0;
    pid_t got;
    do {
      got = ::waitpid(running[i].pid, &status, wait ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    // With WNOHANG, 0 means that the command is still running.
    if (got == 0) {
      ++i;
      continue;
    }
    const PrintJob& job = running[i];
    if (got < 0) {
      // Reaped by someone else: nothing more to know of it.
    } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
      printers.problems.push_back("the print command " + job.command + " for " + job.device +
                                  " ended with status " + std::to_string(WEXITSTATUS(status)));
    } else if (WIFSIGNALED(status)) {
      printers.problems.push_back("the print command " + job.command + " for " + job.device +
                                  " was ended by signal " + std::to_string(WTERMSIG(status)));
    }
    running.erase(running.begin() + std::ptrdiff_t(i));
  }
}

void finish_print_jobs(PrinterState& printers, std::chrono::milliseconds patience) {
  const auto until = std::chrono::steady_clock::now() + patience;
  for (;;) {
    // Reaping comes before the time check, so even a patience of 0 collects what has already
    // ended.
    reap_print_jobs(printers, false);
    if (printers.running.empty() || std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (const PrintJob& job : printers.running)
    printers.problems.push_back("the print command " + job.command + " for " + job.device +
                                " is still running");
  // The commands are forgotten, not killed: they may still finish, but their status is no longer
  // collected here.
  printers.running.clear();
}

}  // namespace movilex
