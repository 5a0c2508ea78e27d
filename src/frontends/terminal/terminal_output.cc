/*
 * Sends bytes with write(), past ncurses' own buffering, and looks up terminfo strings for such
 * output.
 */
#include "frontends/terminal/terminal_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "frontends/terminal/curses_api.h"

namespace movilex {

bool write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A full non-blocking descriptor: waits up to 100 ms for room, then tries again whatever
    // poll() said.
    if (n < 0 && errno == EAGAIN) {
      pollfd p{STDOUT_FILENO, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) return false;
    bytes.remove_prefix(std::size_t(n));
  }
  return true;
}

std::string_view capability(const char* name) {
  char* s = tigetstr(name);
  // tigetstr() gives -1 for a name that is no string capability and null for one the terminal
  // lacks.
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

}  // namespace movilex
