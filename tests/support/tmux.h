#pragma once
// A private tmux server with one 80x25 window, for the tests that run the
// real binary in a real terminal. The server goes when the object does.

#include <functional>
#include <string>

namespace movilex::testing {

// What a shell command prints on its standard output.
std::string output_of(const std::string& command);

class Tmux {
 public:
  Tmux();
  ~Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  static bool available();

  // The tmux command line for `args`, on this server.
  std::string tmux(const std::string& args) const;
  // The window's text, one line a row.
  std::string screen() const;
  // A tmux format for the window, such as "#{alternate_on}", without the line end.
  std::string pane(const std::string& format) const;
  // Types text as it is, each character a key.
  void type(const std::string& text) const;

  // Waits until the window shows `marker`.
  bool wait_for(const std::string& marker, int seconds = 20) const;

 private:
  std::string socket_;
};

// Polls `done` until it holds or the seconds have passed.
bool wait_until(const std::function<bool()>& done, int seconds = 20);

}  // namespace movilex::testing
