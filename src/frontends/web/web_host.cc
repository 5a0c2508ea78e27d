#include "frontends/web/web_host.h"

#include <emscripten.h>

#include <cmath>
#include <cstring>
#include <string>

#include "frontends/session/screen_picture.h"
#include "frontends/web/page_keys.h"
#include "platform/machine.h"
#include "render/picture.h"

// The page's side, in web_library.js.
extern "C" {
// Rows `first` to `first + count - 1` of a picture `width` by `height`
// changed; `rgba` holds those rows.
void movilex_present(const uint8_t* rgba, int width, int height, int first, int count);
// Suspends until a key event is queued, or for `milliseconds` (-1: no limit).
void movilex_wait_event(int milliseconds);
void movilex_sleep(int milliseconds);
// Takes the first queued key event: its key's place into `code` (a C string
// of at most `code_size` bytes) and into `numbers` the character it types
// (0 for none) and its flags. False when none is queued.
int movilex_take_event(char* code, int code_size, int32_t* numbers);
int movilex_audio_open();
void movilex_tone_start(int frequency);
void movilex_tone_stop();
void movilex_beep(int frequency, int milliseconds);
int movilex_muted();
// The date and time that the page's address sets, "YYYY-MM-DD HH:MM:SS", or
// an empty string, into a buffer of `size` bytes.
void movilex_clock_setting(char* text, int size);
// Offers the file at `path` as a download, then removes it.
void movilex_download(const char* path);
void movilex_program_ended(int status);
}

namespace movilex {

namespace {

// The flags of a page key event, as web_page.js sets them.
constexpr int32_t SHIFT = 1, CTRL = 2, ALT = 4, ALT_GRAPH = 8, NUM_LOCK = 16, KEY_UP = 32;

// Pictures wait in a folder of the page's memory until they are downloaded.
constexpr const char* PICTURE_FOLDER = "/pictures";

class PageToneDevice : public ToneDevice {
 public:
  bool open() override {
    open_ = movilex_audio_open() != 0;
    return open_;
  }
  bool is_open() const override { return open_; }
  void start(int frequency) override { movilex_tone_start(frequency); }
  void stop() override { movilex_tone_stop(); }
  void beep(int frequency, int milliseconds) override { movilex_beep(frequency, milliseconds); }

 private:
  bool open_ = false;
};

void suspend_for(double seconds) {
  movilex_sleep(int(std::lround(seconds * 1000.0)));
}

}  // namespace

WebHost::WebHost()
    : tone_device_(std::make_unique<PageToneDevice>()),
      tones_(*tone_device_),
      switched_on_ms_(emscripten_get_now()) {
  tones_.set_mute(movilex_muted() != 0);
}

WebHost::~WebHost() = default;

Clock WebHost::clock(const std::optional<DateTime>& start) {
  if (start) return Clock::virtual_from(*start);
  return Clock::real().sleeping_with(suspend_for);
}

std::string WebHost::clock_setting() {
  char text[64];
  movilex_clock_setting(text, int(sizeof text));
  return text;
}

void WebHost::take_page_events() {
  char code[32];
  int32_t numbers[2];
  while (movilex_take_event(code, int(sizeof code), numbers)) {
    const int32_t flags = numbers[1];
    if (flags & KEY_UP) {
      if (const std::optional<KeyStroke> key = keys_.key_up(code)) typed_.key(*key);
      continue;
    }
    PageKey event;
    event.code = code;
    event.character = char32_t(numbers[0]);
    event.modifiers = {
        .shift = (flags & SHIFT) != 0, .ctrl = (flags & CTRL) != 0, .alt = (flags & ALT) != 0};
    event.alt_graph = (flags & ALT_GRAPH) != 0;
    event.num_lock = (flags & NUM_LOCK) != 0;
    const PageKeyResult result = keys_.key_down(event);
    if (result.screenshot) typed_.picture();
    if (result.key) typed_.key(*result.key);
  }
}

void WebHost::present(Machine& m) {
  const VideoState& v = m.video;
  blinks_.look_at(v);
  const BlinkPhase phase = blinks_.phase_at(int64_t(emscripten_get_now() - switched_on_ms_));
  if (v.generation == shown_generation_ && phase.characters_on == shown_phase_.characters_on &&
      phase.cursor_on == shown_phase_.cursor_on) {
    return;
  }
  // The screen in each blink phase is drawn once, so that a blink costs only
  // the rows it changes.
  if (v.generation != shown_generation_) {
    for (auto& p : phases_) p.reset();
  }
  shown_generation_ = v.generation;
  shown_phase_ = phase;
  std::optional<Picture>& cached =
      phases_[(phase.characters_on ? 2 : 0) + (phase.cursor_on ? 1 : 0)];
  if (!cached) cached = render_screen(v, phase);
  const Picture& picture = *cached;
  // Only the rows that changed go to the canvas: a blinking cursor is a
  // few rows of one cell.
  const size_t row_bytes = size_t(picture.width) * 4;
  int first = 0, last = picture.height - 1;
  if (shown_.width == picture.width && shown_.height == picture.height) {
    auto same = [&](int y) {
      return std::memcmp(&picture.rgba[size_t(y) * row_bytes], &shown_.rgba[size_t(y) * row_bytes],
                         row_bytes) == 0;
    };
    while (first <= last && same(first)) ++first;
    while (last >= first && same(last)) --last;
  }
  if (first <= last) {
    movilex_present(&picture.rgba[size_t(first) * row_bytes], picture.width, picture.height, first,
                    last - first + 1);
  }
  shown_ = picture;  // a copy: the phases are drawn anew when the screen changes
}

void WebHost::take_picture(Machine& m) {
  const ScreenPicture p = save_screen_picture(m.video, PICTURE_FOLDER, m.clock.now(), hooks_);
  if (p.saved) movilex_download(p.name.c_str());
}

void WebHost::wait_for_key(Machine& m) {
  for (;;) {
    take_page_events();
    typed_.hand_on(m, hooks_, [&] { take_picture(m); });
    if (!m.keyboard.empty()) return;
    present(m);
    const int64_t now = int64_t(emscripten_get_now() - switched_on_ms_);
    movilex_wait_event(int(blinks_.next_change(now)));
  }
}

void WebHost::idle(Machine& m) {
  present(m);
  // A virtual clock moves one tick a step without waiting.
  if (m.clock.is_virtual()) suspend_for(1.0 / TICKS_PER_SECOND);
}

void WebHost::speaker(Machine& /*m*/, int frequency) {
  tones_.speaker(frequency);
}

void WebHost::bell(Machine& /*m*/) {
  tones_.bell();
}

void WebHost::finish(Machine& m, int status) {
  if (finished_) return;
  finished_ = true;
  tones_.speaker(0);
  present(m);
  movilex_program_ended(status);
}

}  // namespace movilex
