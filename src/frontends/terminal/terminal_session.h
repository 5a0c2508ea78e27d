#pragma once
// The terminal taken over for a session and given back: ncurses on it in raw
// input, the CGA colours (the terminal's own set to the PC's where that is
// the way), the keypad's application mode and Alt as an escape, the
// emergency bytes that the signal handlers send on a crash, and the stop
// and continue of a suspend. The environment is read once, here, when the
// terminal is taken over.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "frontends/terminal/terminal_colours.h"
#include "frontends/terminal/terminal_environment.h"

struct screen;

namespace movilex {

// A terminfo string capability by its name, or empty.
using Capabilities = std::function<std::string_view(const char* name)>;

// The keypad's application mode (so that keypad Enter and the keypad's keys
// are told apart) and Alt as an escape, rather than as the character's
// eighth bit, which would make a Latin-1 character of it; and back, Alt as
// the user had it.
std::string modes_on(const Capabilities& capability);
std::string modes_off(const Capabilities& capability);

// What a crash or a fatal signal sends to give the terminal back, when
// nothing else can be done safely: `removal` (the images' own), our modes
// off, the attributes and colours reset (the redefined palette entries
// too), the cursor shown, the normal screen back, and `colours_back` (the
// terminal's own colours as they were).
std::string emergency_sequence(const Capabilities& capability, std::string_view removal,
                               bool redefined_palette, std::string_view colours_back);

class TerminalSession {
 public:
  // Takes over the terminal on standard input and output, as far as its
  // modes: those come with enter_modes(), after the graphics probe has had
  // the terminal's answer. False, with the reason in *error, when the
  // terminal cannot be driven; it is then left as it was.
  bool open(std::string* error);
  void enter_modes();
  // The bytes of emergency_sequence() for this terminal, given to the
  // signal handlers.
  void set_emergency(std::string_view image_removal);
  // Gives the terminal back: our modes off, then `before_leaving` (the
  // title put back), the cursor, the colours, the normal screen.
  void close(std::string_view before_leaving);
  bool is_open() const { return screen_ != nullptr; }

  // For a stop: the terminal as the shell had it until the process is
  // continued, then ours again. continued() is the same for a stop that was
  // not ours: the shell may have set its own modes meanwhile.
  void suspend();
  void continued();
  // The terminal's size anew, after a resize.
  void resize();

  const TerminalEnvironment& environment() const { return env_; }
  ColourPairs& pairs() { return pairs_; }
  bool monochrome() const { return env_.colours_declined; }
  // The terminal's own colours, where they are kept as it has them
  // (monochrome) and it told them.
  const std::optional<OwnColours>& own_colours() const { return own_colours_; }

  // 0 hidden, 1 normal, 2 the block; sent only when it changes.
  void set_cursor_visibility(int visibility);

 private:
  void set_up_colours();
  std::optional<std::string> ask_own_colours();
  void resume();

  TerminalEnvironment env_;
  ::screen* screen_ = nullptr;
  ColourPairs pairs_;
  // What sets the terminal's own colours back, where they were set for the
  // session.
  std::string colours_back_;
  std::optional<OwnColours> own_colours_;
  int cursor_visibility_ = -1;
};

}  // namespace movilex
