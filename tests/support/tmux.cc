/*
 * Controls a tmux server by running shell commands and reading what they print. Each object has
 * its own socket name, which tmux() puts into every command line, so the server is apart from a
 * user's own. The screen, pane and type methods address a target named t, which the caller must
 * have started through tmux().
 */
#include "support/tmux.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace movilex::testing {

namespace {

// Single quotes for sh, the ones inside closed and escaped.
std::string quoted(const std::string& text) {
  std::string out = "'";
  // A quote closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

std::string output_of(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  std::array<char, 4096> buffer;
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), p))
    out.append(buffer.data(), n);
  pclose(p);
  return out;
}

Tmux::Tmux() {
  static std::atomic<int> made{0};
  // The process number separates test processes, the counter the objects within one.
  socket_ = "movilex-test-" + std::to_string(getpid()) + "-" + std::to_string(made++);
}

Tmux::~Tmux() {
  output_of(tmux("kill-server") + " 2>/dev/null");
}

bool Tmux::available() {
  return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

std::string Tmux::tmux(const std::string& args) const {
  // Reading /dev/null as the configuration keeps the user's settings out.
  return "tmux -L " + socket_ + " -f /dev/null " + args;
}

std::string Tmux::screen() const {
  return output_of(tmux("capture-pane -p -t t"));
}

std::string Tmux::pane(const std::string& format) const {
  std::string out = output_of(tmux("display -p -t t " + quoted(format)));
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void Tmux::type(const std::string& text) const {
  // With -l the text Enter is five characters, not a key name; -- lets text begin with a dash.
  std::system(tmux("send-keys -t t -l -- " + quoted(text)).c_str());
}

bool Tmux::wait_for(const std::string& marker, int seconds) const {
  return wait_until([&] { return screen().find(marker) != std::string::npos; }, seconds);
}

bool wait_until(const std::function<bool()>& done, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // A last look, so a condition met during the final sleep still counts.
  return done();
}

}  // namespace movilex::testing
