#include "frontends/window/window_host.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <optional>
#include <vector>

#include "frontends/sdl/sdl_library.h"
#include "frontends/sdl/tone_player.h"
#include "frontends/session/adapter_blink.h"
#include "frontends/session/screen_picture.h"
#include "frontends/session/tone_policy.h"
#include "frontends/session/typed_queue.h"
#include "frontends/window/screen_scaler.h"
#include "frontends/window/window_keys.h"
#include "frontends/window/window_manager.h"
#include "platform/machine.h"
#include "render/picture.h"

namespace movilex {

namespace {

constexpr const char* TITLE = "MOVILEX - Data Fit & Plot Program";
constexpr int SCREEN_WIDTH = 640;  // the monitor's picture at 4:3, and its multiples
constexpr int SCREEN_HEIGHT = 480;
constexpr int MINIMUM_WIDTH = 320;
constexpr int MINIMUM_HEIGHT = 240;
constexpr int TITLE_NOTE_MS = 4000;  // how long the title names a saved screenshot
// The sound device is closed after this long without a sound: an open one
// keeps its thread busy feeding silence, and idle means idle.
constexpr int QUIET_DEVICE_MS = 5000;
constexpr int SOUNDING_CHECK_MS = 50;  // while a bell rings out by itself

using Steady = std::chrono::steady_clock;

int milliseconds_until(Steady::time_point when, Steady::time_point now) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
  return int(std::clamp<int64_t>(ms, 0, INT_MAX));
}

}  // namespace

struct WindowHost::State {
  WindowOptions options;
  std::unique_ptr<SdlLibrary> sdl;
  SDL_Window* window = nullptr;

  TonePlayer tone;
  TonePolicy sound{tone};
  std::optional<Steady::time_point> quiet_since;

  WindowKeys keys;
  TypedQueue typed;
  ScreenScaler scaler;
  SDL_Surface* staging = nullptr;  // for windows whose pixels are not 32 bits
  SDL_Surface* shown_surface = nullptr;
  Steady::time_point adapter_on = Steady::now();
  bool redraw_all = true;
  uint64_t shown_generation = 0;
  BlinkPhase shown_phase;
  uint64_t frames = 0;
  ScreenBlinks blinks;

  std::optional<Steady::time_point> title_note_until;
  // Where the window was before full screen, and whether it then covered
  // the display by itself, the desktop not doing full screen.
  std::optional<SDL_Rect> windowed;
  bool covering = false;

  bool open(const WindowOptions& o, std::string* error);
  void close();

  void present(const Machine& m);
  int64_t milliseconds_on() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - adapter_on)
        .count();
  }

  // Takes the events there are, waiting up to `timeout_ms` (-1: without
  // end) for the first when `wait`. What was typed goes on to the machine;
  // a picture only `at_key_wait`.
  void take_events(Machine& m, bool wait, int timeout_ms, bool at_key_wait);
  void handle(const SDL_Event& e, std::vector<KeyStroke>* typed, bool* close_requested);
  int wait_timeout();
  void look_after_time();

  void toggle_full_screen();
  void save_screen(const Machine& m);
  void paste(bool selection, std::vector<KeyStroke>* out);
  void set_title(const std::string& note);
};

bool WindowHost::State::open(const WindowOptions& o, std::string* error) {
  options = o;
  sound.set_mute(o.mute);
  sdl = SdlLibrary::load(error);
  if (!sdl) return false;
  // A window that shows a program waiting for its user should not keep the
  // screen from blanking.
  sdl->SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  sdl->SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (!sdl->init(SDL_INIT_VIDEO)) {
    *error = std::string("cannot open a window: ") + sdl->GetError();
    sdl.reset();
    return false;
  }
  // Without a desktop SDL falls back on drivers that draw into memory: a
  // window nobody sees, and a program waiting for keys nobody can type. They
  // are for tests, which ask for them by name.
  const char* driver = sdl->GetCurrentVideoDriver();
  const std::string driver_name = driver != nullptr ? driver : "";
  if ((driver_name == "offscreen" || driver_name == "dummy" || driver_name == "evdev") &&
      std::getenv("SDL_VIDEODRIVER") == nullptr) {
    *error = "cannot open a window: no display can be reached (see DISPLAY, WAYLAND_DISPLAY)";
    sdl->quit(SDL_INIT_VIDEO);
    sdl.reset();
    return false;
  }
  // On X11 the window's pixels go to the server as they are. SDL would
  // otherwise route them through OpenGL, which on a machine without a
  // graphics card starts a software renderer with a thread a core and a
  // hundred megabytes for a picture that needs none of it.
  if (driver_name == "x11") {
    sdl->SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  int width = o.width, height = o.height;
  if (width <= 0 || height <= 0) {
    int times = 1;
    SDL_Rect usable{};
    if (sdl->GetDisplayUsableBounds(0, &usable) == 0) {
      times = std::max(1, std::min(usable.w / SCREEN_WIDTH, usable.h / SCREEN_HEIGHT));
    }
    width = SCREEN_WIDTH * times;
    height = SCREEN_HEIGHT * times;
  }
  window = sdl->CreateWindow(TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (window == nullptr) {
    *error = std::string("cannot open a window: ") + sdl->GetError();
    sdl->quit(SDL_INIT_VIDEO);
    sdl.reset();
    return false;
  }
  sdl->SetWindowMinimumSize(window, MINIMUM_WIDTH, MINIMUM_HEIGHT);
  sdl->StartTextInput();
  // The pointer means nothing to the program: moving it over the window
  // need not wake the key wait.
  sdl->EventState(SDL_MOUSEMOTION, SDL_IGNORE);
  adapter_on = Steady::now();
  redraw_all = true;
  return true;
}

void WindowHost::State::close() {
  tone.close();
  if (!sdl) return;
  if (options.session.session_ended) options.session.session_ended();
  if (staging) sdl->FreeSurface(staging);
  staging = nullptr;
  shown_surface = nullptr;
  if (window) sdl->DestroyWindow(window);
  window = nullptr;
  sdl->quit(SDL_INIT_VIDEO);
  sdl.reset();
}

// ---------------------------------------------------------------------------

void WindowHost::State::present(const Machine& m) {
  if (!window) return;
  SDL_Surface* surface = sdl->GetWindowSurface(window);
  if (surface == nullptr) return;
  const VideoState& v = m.video;
  blinks.look_at(v);
  const BlinkPhase phase = blinks.phase_at(milliseconds_on());
  const bool new_surface = surface != shown_surface;
  if (!redraw_all && !new_surface && v.generation == shown_generation &&
      phase.characters_on == shown_phase.characters_on &&
      phase.cursor_on == shown_phase.cursor_on) {
    return;
  }

  const IndexedPicture picture = render_indexed(v, 1, 1, phase);
  // Pixels of 32 bits are drawn straight into the window; others are drawn
  // beside it and converted by SDL.
  const bool direct = surface->format->BytesPerPixel == 4;
  if (!direct && (staging == nullptr || staging->w != surface->w || staging->h != surface->h)) {
    if (staging) sdl->FreeSurface(staging);
    staging =
        sdl->CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
    if (staging == nullptr) return;
  }
  SDL_Surface* target = direct ? surface : staging;
  std::array<uint32_t, 16> colours{};
  for (size_t i = 0; i < picture.palette.size() && i < colours.size(); ++i) {
    const uint32_t c = picture.palette[i];
    colours[i] = sdl->MapRGB(target->format, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
  }
  const uint32_t black = sdl->MapRGB(target->format, 0, 0, 0);

  if (SDL_MUSTLOCK(target) && sdl->LockSurface(target) != 0) return;
  const PixelTarget pixels{static_cast<uint32_t*>(target->pixels), target->pitch / 4, target->w,
                           target->h};
  const RowSpan rows = scaler.draw(picture, colours, black, pixels, redraw_all || new_surface);
  if (SDL_MUSTLOCK(target)) sdl->UnlockSurface(target);

  if (rows.last >= rows.first) {
    SDL_Rect band{0, rows.first, surface->w, rows.last - rows.first + 1};
    if (!direct) {
      SDL_Rect from = band;
      sdl->UpperBlit(staging, &from, surface, &band);
    }
    sdl->UpdateWindowSurfaceRects(window, &band, 1);
    ++frames;
  }
  shown_surface = surface;
  shown_generation = v.generation;
  shown_phase = phase;
  redraw_all = false;
}

// ---------------------------------------------------------------------------

void WindowHost::State::handle(const SDL_Event& e, std::vector<KeyStroke>* out,
                               bool* close_requested) {
  switch (e.type) {
    case SDL_QUIT: *close_requested = true; break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: *close_requested = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: keys.reset(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: redraw_all = true; break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
      switch (keys.key_down(e.key.keysym, e.key.repeat != 0, out)) {
        case WindowAction::TOGGLE_FULL_SCREEN: toggle_full_screen(); break;
        case WindowAction::SCREENSHOT:
          typed.keys(*out);
          out->clear();
          typed.picture();
          break;
        case WindowAction::PASTE: paste(false, out); break;
        case WindowAction::NONE: break;
      }
      break;
    case SDL_KEYUP: keys.key_up(e.key.keysym, out); break;
    case SDL_TEXTINPUT: keys.text(e.text.text, out); break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_MIDDLE) paste(true, out);
      break;
    default: break;
  }
}

void WindowHost::State::take_events(Machine& m, bool wait, int timeout_ms, bool at_key_wait) {
  std::vector<KeyStroke> keystrokes;
  bool close_requested = false;
  SDL_Event e;
  if (wait) {
    if (sdl->WaitEventTimeout(&e, timeout_ms) == 1) handle(e, &keystrokes, &close_requested);
  }
  while (sdl->PollEvent(&e) == 1) handle(e, &keystrokes, &close_requested);
  keys.settle(&keystrokes);
  // Closed, the program ends at once, whatever was typed before.
  if (close_requested) machine_terminate(m, 130);
  typed.keys(keystrokes);
  if (at_key_wait) {
    typed.hand_on(m, options.session, [&] { save_screen(m); });
  } else {
    typed.hand_on(m, options.session);
  }
}

int WindowHost::State::wait_timeout() {
  const Steady::time_point now = Steady::now();
  int64_t timeout = blinks.next_change(milliseconds_on());
  auto consider = [&](int64_t ms) {
    if (ms >= 0 && (timeout < 0 || ms < timeout)) timeout = ms;
  };
  if (title_note_until) consider(milliseconds_until(*title_note_until, now));
  if (tone.is_open()) {
    consider(quiet_since ? milliseconds_until(
                               *quiet_since + std::chrono::milliseconds(QUIET_DEVICE_MS), now)
                         : SOUNDING_CHECK_MS);
  }
  return int(std::min<int64_t>(timeout, INT_MAX));
}

void WindowHost::State::look_after_time() {
  const Steady::time_point now = Steady::now();
  if (title_note_until && now >= *title_note_until) {
    title_note_until.reset();
    sdl->SetWindowTitle(window, TITLE);
  }
  if (tone.is_open()) {
    if (!tone.settle()) {
      quiet_since.reset();
    } else if (!quiet_since) {
      quiet_since = now;
    } else if (now - *quiet_since >= std::chrono::milliseconds(QUIET_DEVICE_MS)) {
      tone.close();
      quiet_since.reset();
    }
  }
}

// ---------------------------------------------------------------------------

void WindowHost::State::toggle_full_screen() {
  redraw_all = true;
  // Left by the window manager's own means in between.
  if (windowed && !covering && (sdl->GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0) {
    windowed.reset();
  }
  if (windowed) {
    // Back at the size it had: SDL would otherwise keep the display's until
    // the window manager answers, and wait for ever where there is none.
    const SDL_Rect r = *windowed;
    windowed.reset();
    if (covering) {
      covering = false;
      sdl->SetWindowBordered(window, SDL_TRUE);
      sdl->SetWindowPosition(window, r.x, r.y);
    } else {
      sdl->SetWindowFullscreen(window, 0);
    }
    sdl->SetWindowSize(window, r.w, r.h);
    return;
  }
  SDL_Rect display{};
  const int index = sdl->GetWindowDisplayIndex(window);
  if (index < 0 || sdl->GetDisplayBounds(index, &display) != 0) return;
  SDL_Rect r{};
  sdl->GetWindowPosition(window, &r.x, &r.y);
  sdl->GetWindowSize(window, &r.w, &r.h);
  windowed = r;
  if (window_manager_does_full_screen(*sdl, window)) {
    sdl->SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  // Where nobody answers, the window covers the display by itself, which
  // without a window manager it may.
  covering = true;
  sdl->SetWindowBordered(window, SDL_FALSE);
  sdl->SetWindowPosition(window, display.x, display.y);
  sdl->SetWindowSize(window, display.w, display.h);
}

void WindowHost::State::set_title(const std::string& note) {
  const std::string title = std::string(TITLE) + " - " + note;
  sdl->SetWindowTitle(window, title.c_str());
  title_note_until = Steady::now() + std::chrono::milliseconds(TITLE_NOTE_MS);
}

void WindowHost::State::save_screen(const Machine& m) {
  const ScreenPicture p =
      save_screen_picture(m.video, options.screenshot_folder, m.clock.now(), options.session);
  set_title(p.saved ? "saved " + p.stem + ".png" : p.note());
}

void WindowHost::State::paste(bool selection, std::vector<KeyStroke>* out) {
  char* text = nullptr;
  // The middle button pastes the selection where the system has one, as
  // every program there does; the clipboard otherwise.
  if (selection && sdl->GetPrimarySelectionText) {
    text = sdl->GetPrimarySelectionText();
    if (text != nullptr && *text == '\0') {
      sdl->free(text);
      text = nullptr;
    }
  }
  if (text == nullptr) text = sdl->GetClipboardText();
  if (text == nullptr) return;
  const std::vector<KeyStroke> pasted = keys_for_text(text);
  sdl->free(text);
  out->insert(out->end(), pasted.begin(), pasted.end());
}

// ---------------------------------------------------------------------------

WindowHost::WindowHost() : state_(std::make_unique<State>()) {}

WindowHost::~WindowHost() {
  close();
}

bool WindowHost::open(const WindowOptions& options, std::string* error) {
  if (state_->window) return true;
  return state_->open(options, error);
}

void WindowHost::close() {
  state_->close();
}

void WindowHost::present(const Machine& m) {
  state_->present(m);
}

uint32_t WindowHost::window_id() const {
  return state_->window ? state_->sdl->GetWindowID(state_->window) : 0;
}

uint64_t WindowHost::frames_drawn() const {
  return state_->frames;
}

void WindowHost::wait_for_key(Machine& m) {
  State& s = *state_;
  if (!s.window) machine_terminate(m, 1);
  for (;;) {
    s.take_events(m, false, 0, true);
    s.present(m);
    if (!m.keyboard.empty()) return;
    s.look_after_time();
    s.take_events(m, true, s.wait_timeout(), true);
    if (!m.keyboard.empty()) return;
  }
}

void WindowHost::idle(Machine& m) {
  State& s = *state_;
  if (!s.window) return;
  s.take_events(m, false, 0, false);
  s.present(m);
}

void WindowHost::speaker(Machine&, int frequency) {
  State& s = *state_;
  if (s.sound.speaker(frequency) && frequency > 0) s.quiet_since.reset();
}

void WindowHost::bell(Machine&) {
  State& s = *state_;
  if (s.sound.bell()) s.quiet_since.reset();
}

void WindowHost::finish(Machine&, int) {
  close();
}

void WindowHost::terminate(Machine&, int status) {
  close();
  std::exit(status);
}

}  // namespace movilex
