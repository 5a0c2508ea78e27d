#include "frontends/window/window_host.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include "frontends/sdl/sdl_library.h"
#include "platform/machine.h"
#include "render/picture.h"
#include "support/window_picture.h"

namespace movilex {
namespace {

namespace fs = std::filesystem;

// A window on SDL's dummy video driver: real events and a real window
// surface, in memory.
class WindowHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    sdl = SdlLibrary::load(&error);
    ASSERT_TRUE(sdl) << error;
    char pattern[] = "/tmp/movilex-window-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    host.close();
    fs::remove_all(folder);
    unsetenv("SDL_VIDEODRIVER");
  }

  void open(int width, int height, WindowOptions options = {}) {
    options.width = width;
    options.height = height;
    options.screenshot_folder = folder;
    std::string error;
    ASSERT_TRUE(host.open(options, &error)) << error;
  }

  SDL_Window* window() { return sdl->GetWindowFromID(host.window_id()); }

  void push_key(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = host.window_id();
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    ASSERT_EQ(sdl->PushEvent(&e), 1);
  }
  void push_text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = host.window_id();
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    ASSERT_EQ(sdl->PushEvent(&e), 1);
  }

  // Lets the host take the events pushed and show the screen, as the
  // program's key wait does; gives back the keys it took. F1 comes last, so
  // that there is a key.
  std::vector<KeyStroke> take_keys() {
    push_key(SDL_SCANCODE_F1, SDLK_F1);
    host.wait_for_key(m);
    std::vector<KeyStroke> keys;
    while (!m.keyboard.empty()) keys.push_back(m.keyboard.pop());
    return keys;
  }

  // The window's pixels as they are now.
  Picture window_pixels() {
    SDL_Surface* s = sdl->GetWindowSurface(window());
    Picture p;
    p.width = s->w;
    p.height = s->h;
    p.rgba.resize(size_t(p.width) * p.height * 4);
    for (int y = 0; y < s->h; ++y) {
      for (int x = 0; x < s->w; ++x) {
        uint32_t value = 0;
        std::memcpy(&value,
                    static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                    s->format->BytesPerPixel);
        uint8_t* out = &p.rgba[(size_t(y) * p.width + x) * 4];
        sdl->GetRGB(value, s->format, &out[0], &out[1], &out[2]);
        out[3] = 0xFF;
      }
    }
    return p;
  }

  void expect_window_shows_screen() {
    const testing::WindowComparison c =
        testing::compare_window(window_pixels(), render_screen(m.video));
    EXPECT_EQ(c.mismatches, 0) << c.first;
  }

  // Display memory filled at random in `mode`, without blinking characters
  // or a cursor, so that the picture does not depend on the moment.
  void random_screen(uint8_t mode, uint8_t colour_select, uint32_t seed) {
    video_set_mode(m, mode);
    video_set_cursor_shape(m, 0x20, 0);
    m.video.colour_select = colour_select;
    std::mt19937 random(seed);
    for (auto& byte : m.video.memory) byte = uint8_t(random());
    if (is_text_mode(mode)) {
      for (int i = 1; i < VIDEO_MEMORY_SIZE; i += 2) m.video.memory[i] &= 0x7F;
    }
    ++m.video.generation;
  }

  std::unique_ptr<SdlLibrary> sdl;
  fs::path folder;
  WindowHost host;
  Machine m{host, Clock::virtual_from(DateTime{})};
};

TEST_F(WindowHostTest, ShowsTheRenderLayersPictureInEveryModeAtAnySize) {
  struct Mode {
    uint8_t mode, colour_select;
  };
  const Mode modes[] = {{3, 0}, {1, 0}, {4, 0x31}, {4, 0x12}, {6, 0x0E}};
  open(1280, 960);
  const std::pair<int, int> sizes[] = {{1280, 960}, {1000, 700}, {501, 677}, {640, 480}};
  for (const auto& [width, height] : sizes) {
    sdl->SetWindowSize(window(), width, height);
    for (const Mode& mode : modes) {
      SCOPED_TRACE(::testing::Message() << width << "x" << height << " mode " << int(mode.mode));
      random_screen(mode.mode, mode.colour_select, width + mode.mode);
      take_keys();
      const Picture shown = window_pixels();
      ASSERT_EQ(shown.width, width);
      ASSERT_EQ(shown.height, height);
      expect_window_shows_screen();
      // A few bytes changed: only their rows are drawn again, to the same end.
      for (int i = 100; i < 16000; i += 3999) m.video.memory[i] ^= 0x5A;
      ++m.video.generation;
      take_keys();
      expect_window_shows_screen();
    }
  }
}

TEST_F(WindowHostTest, NothingIsDrawnWhileNothingChanges) {
  open(640, 480);
  random_screen(3, 0, 1);
  take_keys();
  const uint64_t frames = host.frames_drawn();
  for (int i = 0; i < 5; ++i) take_keys();
  EXPECT_EQ(host.frames_drawn(), frames);
  m.video.memory[0] ^= 1;
  ++m.video.generation;
  take_keys();
  EXPECT_EQ(host.frames_drawn(), frames + 1);
}

// A key that comes while the screen blinks: the waits in between woke for
// the blinks and drew them, at the adapter's rates.
TEST_F(WindowHostTest, BlinkingCharactersAndTheCursorAreRedrawnAtTheirRates) {
  open(640, 480);
  random_screen(3, 0, 2);
  auto frames_in = [&](std::chrono::milliseconds span) {
    take_keys();
    const uint64_t before = host.frames_drawn();
    std::thread typist([&] {
      std::this_thread::sleep_for(span);
      push_key(SDL_SCANCODE_F2, SDLK_F2);
    });
    host.wait_for_key(m);
    typist.join();
    m.keyboard.clear();
    return host.frames_drawn() - before;
  };
  EXPECT_EQ(frames_in(std::chrono::milliseconds(600)), 0u);  // nothing blinks
  m.video.memory[1] |= 0x80;                                 // one blinking character
  ++m.video.generation;
  // Characters change every 16 fields (267 ms): 3 or 4 times in a second,
  // of which a busy machine may merge one.
  const uint64_t character_frames = frames_in(std::chrono::milliseconds(1000));
  EXPECT_GE(character_frames, 2u);
  EXPECT_LE(character_frames, 4u);
  video_set_cursor_shape(m, 6, 7);  // and the cursor, every 8 fields
  const uint64_t cursor_frames = frames_in(std::chrono::milliseconds(1000));
  EXPECT_GE(cursor_frames, 5u);
  EXPECT_LE(cursor_frames, 8u);
}

TEST_F(WindowHostTest, KeysAndTextComeAsThePcsKeystrokes) {
  open(640, 480);
  push_key(SDL_SCANCODE_F10, SDLK_F10);
  push_key(SDL_SCANCODE_HOME, SDLK_HOME, KMOD_LCTRL);
  push_key(SDL_SCANCODE_X, SDLK_x, KMOD_LALT);
  push_text("x");  // the text that comes with Alt+X is dropped
  push_key(SDL_SCANCODE_A, SDLK_a);
  push_text("a");
  push_text("é½");
  push_key(SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM);
  push_text("7");
  EXPECT_EQ(take_keys(), (std::vector<KeyStroke>{{0, scan::F10},
                                                 {0, scan::CTRL_HOME},
                                                 {0, 0x2D},
                                                 {'a', 0x1E},
                                                 {0x82, 0},
                                                 {0xAB, 0},
                                                 {'7', 0x47},
                                                 {0, scan::F1}}));
}

TEST_F(WindowHostTest, PasteTypesTheClipboardOrTheSelection) {
  open(640, 480);
  ASSERT_EQ(sdl->SetClipboardText("1.5\t2\r\n-3e2 ♥\n"), 0);
  push_key(SDL_SCANCODE_V, SDLK_v, KMOD_LCTRL | KMOD_LSHIFT);
  std::vector<KeyStroke> expected = {
      {'1', 0x02},        {'.', 0x34},       {'5', 0x06},  {9, scan::TAB}, {'2', 0x03},
      {13, scan::ENTER},  {'-', 0x0C},       {'3', 0x04},  {'e', 0x12},    {'2', 0x03},
      {' ', scan::SPACE}, {13, scan::ENTER}, {0, scan::F1}};
  EXPECT_EQ(take_keys(), expected);

  // The middle button: the selection where there is one, else the clipboard.
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.windowID = host.window_id();
  click.button.button = SDL_BUTTON_MIDDLE;
  ASSERT_EQ(sdl->PushEvent(&click), 1);
  EXPECT_EQ(take_keys(), expected);
  if (sdl->SetPrimarySelectionText) {
    ASSERT_EQ(sdl->SetPrimarySelectionText("42"), 0);
    ASSERT_EQ(sdl->PushEvent(&click), 1);
    EXPECT_EQ(take_keys(), (std::vector<KeyStroke>{{'4', 0x05}, {'2', 0x03}, {0, scan::F1}}));
  }
}

TEST_F(WindowHostTest, F12SavesTheScreenAndNamesItInTheTitle) {
  open(640, 480);
  random_screen(4, 0x31, 3);
  push_key(SDL_SCANCODE_F12, SDLK_F12);
  EXPECT_EQ(take_keys(), (std::vector<KeyStroke>{{0, scan::F1}}));  // F12 is the window's
  std::vector<fs::path> shots;
  for (const auto& entry : fs::directory_iterator(folder)) shots.push_back(entry.path());
  ASSERT_EQ(shots.size(), 1u);
  // Named by the session's clock, as the program reads it, not the computer's.
  const std::string name = shots[0].filename().string();
  EXPECT_EQ(name, "movilex-19870101-000000.png");
  const std::optional<Picture> saved = testing::read_png(shots[0]);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->rgba, render_screen(m.video).rgba);
  EXPECT_EQ(std::string(sdl->GetWindowTitle(window())),
            "MOVILEX - Data Fit & Plot Program - saved " + name);

  fs::remove(shots[0]);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  push_key(SDL_SCANCODE_F12, SDLK_F12);
  take_keys();
  if (access(folder.c_str(), W_OK) != 0) {  // root may write anyway
    EXPECT_NE(std::string(sdl->GetWindowTitle(window())).find("cannot save the screen"),
              std::string::npos);
  }
  fs::permissions(folder, fs::perms::owner_all);
}

TEST_F(WindowHostTest, ARecordingIsToldOfTheKeysThePicturesAndTheEnd) {
  std::vector<std::string> told;
  WindowOptions options;
  options.session.key_typed = [&](KeyStroke k) { told.push_back(name_for_key(k).value_or("?")); };
  options.session.screenshot_taken = [&](const std::string& stem) {
    told.push_back("shot " + stem);
  };
  options.session.session_ended = [&] { told.push_back("end"); };
  open(640, 480, options);
  push_key(SDL_SCANCODE_F12, SDLK_F12);
  take_keys();
  push_key(SDL_SCANCODE_F2, SDLK_F2);
  take_keys();
  host.close();
  ASSERT_EQ(told.size(), 5u);
  EXPECT_TRUE(told[0].starts_with("shot movilex-")) << told[0];
  EXPECT_FALSE(told[0].ends_with(".png"));
  EXPECT_EQ(std::vector<std::string>(told.begin() + 1, told.end()),
            (std::vector<std::string>{"F1", "F2", "F1", "end"}));
}

// The whole picture at the display's size, and at the window's again after.
TEST_F(WindowHostTest, F11AndAltEnterToggleFullScreen) {
  open(640, 480);
  random_screen(4, 0x31, 11);
  auto full = [&] { return (sdl->GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN) != 0; };
  auto surface_size = [&] {
    const SDL_Surface* s = sdl->GetWindowSurface(window());
    return std::pair(s->w, s->h);
  };
  SDL_Rect display{};
  ASSERT_EQ(sdl->GetDisplayBounds(0, &display), 0);
  push_key(SDL_SCANCODE_F11, SDLK_F11);
  take_keys();
  EXPECT_TRUE(full());
  EXPECT_EQ(surface_size(), std::pair(display.w, display.h));
  expect_window_shows_screen();
  push_key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
  EXPECT_EQ(take_keys(), (std::vector<KeyStroke>{{0, scan::F1}}));  // the program gets neither key
  EXPECT_FALSE(full());
  EXPECT_EQ(surface_size(), std::pair(640, 480));
  expect_window_shows_screen();
}

// Without a desktop, SDL would open its window in memory, where nobody sees
// it: the window refuses to open instead.
TEST_F(WindowHostTest, NoWindowThatNobodySees) {
  unsetenv("SDL_VIDEODRIVER");
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) unsetenv(name);
  std::string error;
  if (host.open({}, &error)) {
    const std::string driver = sdl->GetCurrentVideoDriver();
    EXPECT_NE(driver, "offscreen");
    EXPECT_NE(driver, "dummy");
  } else {
    EXPECT_NE(error.find("cannot open a window"), std::string::npos) << error;
    EXPECT_EQ(host.window_id(), 0u);
  }
}

// SDL forgets why its start failed when it shuts down after it; the reason
// must still reach the message.
TEST_F(WindowHostTest, AWindowThatCannotOpenSaysWhy) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  std::string error;
  EXPECT_FALSE(host.open({}, &error));
  EXPECT_EQ(error, "cannot open a window: no-such-driver not available");
  EXPECT_EQ(host.window_id(), 0u);
}

TEST_F(WindowHostTest, ClosingTheWindowEndsTheProgramWith130) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        open(640, 480);
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.windowID = host.window_id();
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        sdl->PushEvent(&close);
        fs::remove_all(folder);  // this process ends in the wait, before its TearDown
        host.wait_for_key(m);
      },
      ::testing::ExitedWithCode(130), "");
}

}  // namespace
}  // namespace movilex
