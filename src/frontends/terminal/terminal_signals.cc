/*
 * Turns signals into flags and a byte in a pipe, so that a loop waiting on the pipe can do the
 * real work outside the handlers. Crashes and overdue exits cannot wait for that: their handlers
 * send bytes prepared beforehand and restore the saved terminal modes. Installing records the
 * previous signal actions and removing puts them back. Apart from this, one host at a time can
 * register a callback that gives the terminal back at normal exit.
 */
#include "frontends/terminal/terminal_signals.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace movilex {

namespace {

volatile sig_atomic_t exit_signal = 0;
volatile sig_atomic_t suspend_noted = 0;
volatile sig_atomic_t continue_noted = 0;
volatile sig_atomic_t resize_noted = 0;
int wake_pipe[2] = {-1, -1};

// A fixed buffer filled ahead of time, since a handler must not allocate memory or build strings.
char emergency_sequence[512];
std::size_t emergency_length = 0;
termios shell_modes{};
bool shell_modes_known = false;

struct SavedAction {
  int sig;
  struct sigaction action;
};
std::vector<SavedAction> saved_actions;

std::function<void()> give_back_terminal;  // of the host that has it
bool atexit_registered = false;

constexpr int EXIT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
constexpr int VIEW_SIGNALS[] = {SIGTSTP, SIGCONT, SIGWINCH};

// The pipe does not block. If it is full the write fails at once, which loses nothing: the bytes
// already there will wake the reader.
void wake() {
  if (wake_pipe[1] < 0) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(wake_pipe[1], &byte, 1);
}

void emergency_restore() {
  if (emergency_length > 0) {
    [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, emergency_sequence, emergency_length);
  }
  if (shell_modes_known) tcsetattr(STDIN_FILENO, TCSANOW, &shell_modes);
}

// The first signal is only noted, and the program has one second to leave by itself. A second one
// ends it at once with the first one's status, such as 128 + 15 = 143 after SIGTERM.
void on_exit_signal(int sig) {
  if (exit_signal != 0) {
    emergency_restore();
    _exit(128 + exit_signal);
  }
  exit_signal = sig;
  wake();
  alarm(1);
}

void on_alarm(int) {
  emergency_restore();
  _exit(128 + (exit_signal ? exit_signal : SIGALRM));
}

void on_crash(int sig) {
  emergency_restore();
  // With the default action back, raising the signal again ends the process by that signal, so its
  // parent sees the true cause.
  signal(sig, SIG_DFL);
  raise(sig);
}

void on_view_signal(int sig) {
  if (sig == SIGTSTP) suspend_noted = 1;
  if (sig == SIGCONT) continue_noted = 1;
  if (sig == SIGWINCH) resize_noted = 1;
  wake();
}

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction a {};
  a.sa_handler = handler;
  sigemptyset(&a.sa_mask);
  a.sa_flags = flags;
  SavedAction s{sig, {}};
  sigaction(sig, &a, &s.action);
  saved_actions.push_back(s);
}

void give_back_at_exit() {
  // Taken out first: giving the terminal back releases it.
  const std::function<void()> give_back = std::move(give_back_terminal);
  // A moved-from std::function may still hold something, so it is emptied outright.
  give_back_terminal = nullptr;
  if (give_back) give_back();
}

}  // namespace

bool install_terminal_signals(std::string* error) {
  // Has to run before ncurses changes the modes, or the shell would get the changed ones back.
  shell_modes_known = tcgetattr(STDIN_FILENO, &shell_modes) == 0;
  if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    *error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  // Exit signals go without SA_RESTART, so that a blocking call is cut short and the program can
  // leave; for the view signals, calls that can resume do so.
  for (int s : EXIT_SIGNALS) install(s, on_exit_signal, 0);
  for (int s : VIEW_SIGNALS) install(s, on_view_signal, SA_RESTART);
  for (int s : CRASH_SIGNALS) install(s, on_crash, SA_RESETHAND);
  install(SIGALRM, on_alarm, 0);
  return true;
}

void remove_terminal_signals() {
  if (shell_modes_known) tcsetattr(STDIN_FILENO, TCSANOW, &shell_modes);
  emergency_length = 0;
  // Undone in reverse order of installing.
  for (auto it = saved_actions.rbegin(); it != saved_actions.rend(); ++it) {
    sigaction(it->sig, &it->action, nullptr);
  }
  saved_actions.resize(0);
  exit_signal = 0;
  suspend_noted = 0;
  continue_noted = 0;
  resize_noted = 0;
  // Calls off the one-second limit, now that the terminal has been given back.
  alarm(0);
  for (int& fd : wake_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

sigset_t noted_terminal_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : EXIT_SIGNALS) sigaddset(&set, s);
  for (int s : VIEW_SIGNALS) sigaddset(&set, s);
  sigaddset(&set, SIGALRM);
  return set;
}

void set_emergency_restore(std::string_view bytes) {
  emergency_length = std::min(bytes.size(), sizeof emergency_sequence);
  std::memcpy(emergency_sequence, bytes.data(), emergency_length);
}

int wake_descriptor() {
  return wake_pipe[0];
}

void drain_wake_descriptor() {
  char drain[64];
  // Ends when the pipe is empty, because a read on it then fails instead of waiting.
  while (read(wake_pipe[0], drain, sizeof drain) > 0) {
  }
}

// Asking does not clear it: the signal stays pending until the handlers are removed.
int pending_exit_signal() {
  return exit_signal;
}

bool terminal_signal_pending() {
  return exit_signal != 0 || suspend_noted || continue_noted || resize_noted;
}

bool take_suspend() {
  if (!suspend_noted) return false;
  // Several signals before this call count as one; one that arrives after the clearing is noted
  // anew.
  suspend_noted = 0;
  return true;
}

bool take_continue() {
  if (!continue_noted) return false;
  continue_noted = 0;
  return true;
}

bool take_resize() {
  if (!resize_noted) return false;
  resize_noted = 0;
  return true;
}

void stop_until_continued() {
  struct sigaction ours {
  }, deflt{};
  deflt.sa_handler = SIG_DFL;
  sigemptyset(&deflt.sa_mask);
  // Our own handler would only note SIGTSTP. With the default action raise() really stops the
  // process, and the lines after it run once it is continued.
  sigaction(SIGTSTP, &deflt, &ours);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
}

bool claim_terminal(std::function<void()> give_back) {
  if (give_back_terminal) return false;
  give_back_terminal = std::move(give_back);
  // atexit() cannot be undone, so it is registered once and finds nothing to do when the terminal
  // has been released.
  if (!atexit_registered) {
    std::atexit(give_back_at_exit);
    atexit_registered = true;
  }
  return true;
}

void release_terminal() {
  give_back_terminal = nullptr;
}

}  // namespace movilex
