#include "frontends/terminal/terminal_host.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <vector>

#include "frontends/sdl/tone_player.h"
#include "frontends/session/screen_picture.h"
#include "frontends/session/tone_policy.h"
#include "frontends/session/typed_queue.h"
#include "frontends/terminal/curses_api.h"
#include "frontends/terminal/key_decoder.h"
#include "frontends/terminal/terminal_input.h"
#include "frontends/terminal/terminal_output.h"
#include "frontends/terminal/terminal_presenter.h"
#include "frontends/terminal/terminal_session.h"
#include "frontends/terminal/terminal_signals.h"
#include "frontends/terminal/terminal_title.h"
#include "platform/machine.h"

namespace movilex {

namespace {

constexpr int ESCAPE_DELAY_MS = 25;

// The sound device's audio thread is made with our signals blocked, so
// that they come to this thread.
class TerminalTone : public TonePlayer {
 public:
  bool open() override {
    sigset_t blocked = noted_terminal_signals(), previous;
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    const bool opened = TonePlayer::open();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return opened;
  }
};

}  // namespace

// ---------------------------------------------------------------------------

// The terminal's parts, and what goes between them: the signals, the keys
// read and handed on, the F12 pictures.
struct TerminalHost::State {
  bool open = false;
  TerminalOptions options;
  TerminalSession session;
  TerminalPresenter presenter{session};
  TerminalInput input;
  TypedQueue typed;  // read, not yet handed on
  TerminalTitle title;
  std::vector<std::string> notes;  // said again once the terminal is given back
  TerminalTone tone;
  TonePolicy sound{tone, [] { beep(); }};

  bool start(std::string* error);
  void stop();
  void set_up_keys();

  void handle_signals(Machine& m);
  void resize();
  void read_keys(Machine& m);
  void hand_on_typed(Machine& m);
  void save_screen(const Machine& m);
};

bool TerminalHost::State::start(std::string* error) {
  if (!session.open(error)) return false;
  open = true;
  title = TerminalTitle(!session.environment().linux_console());
  set_up_keys();
  presenter.choose_graphics();
  session.enter_modes();
  session.set_emergency(presenter.emergency());
  presenter.redraw_all();
  return true;
}

void TerminalHost::State::stop() {
  if (!open) return;
  open = false;
  tone.close();
  sound.forget();
  presenter.remove_image();
  session.close(title.give_back());
  for (const std::string& note : notes) std::cerr << "movilex: " << note << "\n";
  notes.clear();
  if (options.session.session_ended) options.session.session_ended();
}

void TerminalHost::State::set_up_keys() {
  for (const TerminfoKeyName& k : terminfo_key_names()) {
    const std::string_view sequence = capability(k.capability);
    input.add_terminfo_key(std::u32string(sequence.begin(), sequence.end()), k.key, k.modifiers);
  }
  const std::string_view f12 = capability("kf12");
  input.add_picture_sequence(std::u32string(f12.begin(), f12.end()));
}

void TerminalHost::State::resize() {
  session.resize();
  presenter.resized();
}

void TerminalHost::State::handle_signals(Machine& m) {
  if (const int sig = pending_exit_signal(); sig != 0) machine_terminate(m, 128 + sig);
  if (take_suspend()) {
    tone.stop();
    presenter.remove_image();
    session.suspend();
    resize();
    take_continue();  // the continue that ended our own stop
  }
  if (take_continue()) {
    session.continued();
    resize();
  }
  if (take_resize()) resize();
}

void TerminalHost::State::read_keys(Machine& m) {
  std::u32string arrived;
  auto take_input = [&] {
    for (;;) {
      wint_t c = 0;
      const int r = wget_wch(stdscr, &c);
      if (r == ERR) break;
      if (r == KEY_CODE_YES) {
        if (c == KEY_RESIZE) presenter.redraw_all();
        continue;
      }
      arrived.push_back(char32_t(c));
    }
  };
  take_input();
  // The rest of a sequence cut in two on its way; a lone Esc waits as long.
  while (KeyDecoder::unfinished(arrived)) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, ESCAPE_DELAY_MS) <= 0) break;
    const std::size_t before = arrived.size();
    take_input();
    if (arrived.size() == before) break;
  }
  // Ctrl+Z stops the program as the terminal's own suspend key would: the
  // raw mode the program reads its keys in sends it as a character.
  if (input.take(arrived, presenter.too_small(), &typed)) raise(SIGTSTP);
  hand_on_typed(m);
}

void TerminalHost::State::hand_on_typed(Machine& m) {
  typed.hand_on(m, options.session, [&] { save_screen(m); });
}

// The picture's name goes to the title, the program's screen staying as it
// is, and is said again once the terminal is given back.
void TerminalHost::State::save_screen(const Machine& m) {
  const ScreenPicture p =
      save_screen_picture(m.video, options.screenshot_folder, m.clock.now(), options.session);
  write_all(title.set(p.saved ? p.name : "movilex: " + p.note()));
  notes.push_back(p.note());
}

// ---------------------------------------------------------------------------

TerminalHost::TerminalHost() : state_(std::make_unique<State>()) {}

TerminalHost::~TerminalHost() {
  close();
}

bool TerminalHost::open(const TerminalOptions& options, std::string* error) {
  if (state_->open) return true;
  state_->options = options;
  state_->sound.set_mute(options.mute);
  if (!claim_terminal([this] { close(); })) {
    *error = "the terminal is already taken over";
    return false;
  }
  if (!state_->start(error)) {
    release_terminal();
    return false;
  }
  return true;
}

void TerminalHost::close() {
  if (!state_ || !state_->open) return;
  state_->stop();
  release_terminal();
}

void TerminalHost::wait_for_key(Machine& m) {
  State& s = *state_;
  if (!s.open) machine_terminate(m, 1);
  for (;;) {
    s.handle_signals(m);
    s.hand_on_typed(m);
    if (!m.keyboard.empty()) return;
    s.presenter.present(m.video);
    s.tone.settle();
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_descriptor(), POLLIN, 0}};
    const int ready = poll(fds, 2, -1);
    if (ready < 0 && errno != EINTR) machine_terminate(m, 128 + SIGHUP);
    if (ready <= 0) continue;
    if (fds[1].revents & POLLIN) drain_wake_descriptor();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
      const std::size_t before = m.keyboard.size();
      s.read_keys(m);
      // A terminal that has gone away reads as ready with nothing to read.
      if (m.keyboard.size() == before && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
        machine_terminate(m, 128 + SIGHUP);
      }
    }
    if (!m.keyboard.empty()) return;
  }
}

// The program holds a screen for a while, for a tone or a timed pause,
// before it goes on: it is shown now, since the next key wait may come only
// after the screen has changed again. Only what changed is sent.
void TerminalHost::idle(Machine& m) {
  State& s = *state_;
  if (!s.open) return;
  if (terminal_signal_pending()) s.handle_signals(m);
  s.presenter.present(m.video);
}

void TerminalHost::speaker(Machine& m, int frequency) {
  State& s = *state_;
  if (!s.open) return;
  if (frequency != 0) s.presenter.present(m.video);
  s.sound.speaker(frequency);
}

void TerminalHost::bell(Machine&) {
  if (state_->open) state_->sound.bell();
}

void TerminalHost::finish(Machine&, int) {
  close();
}

void TerminalHost::terminate(Machine&, int status) {
  close();
  std::exit(status);
}

}  // namespace movilex
