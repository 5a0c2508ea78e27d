// The order a recording of a session at the keys keeps, for the terminal
// and the window alike: what arrives together (a batch of the terminal's
// bytes, of the window's events) goes through the session's queue, and a
// picture asked for after some keys shows what those keys did, so it is
// recorded after them, where a play run of the recording takes it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/play/key_recorder.h"
#include "frontends/sdl/sdl_library.h"
#include "frontends/session/session_hooks.h"
#include "frontends/session/typed_queue.h"
#include "frontends/terminal/terminal_input.h"
#include "frontends/window/window_host.h"
#include "platform/machine.h"

namespace movilex {
namespace {

namespace fs = std::filesystem;

// A typed thing as a key script names it; "F12" asks for a picture.
using Batch = std::vector<std::string>;

struct Case {
  const char* what;
  std::vector<Batch> batches;  // the last key of the last batch is Esc
  const char* script;          // as recorded, the pictures as "shot P"
};

const Case CASES[] = {
    {"a key, then a picture in the same batch",
     {{"F2", "F12"}, {"x"}, {"Esc"}},
     "F2 shot P \"x\" Esc"},
    {"a picture, then a key", {{"F12", "a"}, {"Esc"}}, "shot P \"a\" Esc"},
    {"keys on both sides of a picture",
     {{"a", "b", "F12", "c"}, {"Enter"}, {"Esc"}},
     "\"ab\" shot P \"c\" Enter Esc"},
    {"two pictures between keys",
     {{"Up", "F12", "F12", "Down"}, {"Esc"}},
     "Up shot P shot P Down Esc"},
    {"a picture alone after the keys were taken", {{"F1"}, {"F12", "Esc"}}, "F1 shot P Esc"},
};

// The recording, as --record writes it, without its header.
class Recording {
 public:
  Recording() {
    hooks.key_typed = [this](KeyStroke k) { writer_.key(k); };
    hooks.screenshot_taken = [this](const std::string&) { writer_.shot("P"); };
  }
  // Its tokens, one blank apart.
  std::string script() {
    writer_.finish();
    std::istringstream in(out_.str());
    std::string words, word;
    while (in >> word) words += (words.empty() ? "" : " ") + word;
    return words;
  }

  SessionHooks hooks;

 private:
  std::ostringstream out_;
  KeyScriptWriter writer_{out_};
};

bool is_esc(KeyStroke k) {
  return k.character == 0x1B;
}

// The program at the keys: it takes one key at each wait, and whenever it
// has taken all it was given, the next batch arrives.
template <typename Arrive, typename Wait>
void run_at_the_keys(Machine& m, const std::vector<Batch>& batches, Arrive arrive, Wait wait) {
  std::size_t next = 0;
  for (int waits = 0; waits < 100; ++waits) {
    if (m.keyboard.empty() && next < batches.size()) arrive(batches[next++]);
    wait();
    ASSERT_FALSE(m.keyboard.empty());
    if (is_esc(m.keyboard.pop())) return;
  }
  FAIL() << "Esc never came";
}

class NoHost : public Host {
  void wait_for_key(Machine&) override {}
};

std::u32string terminal_bytes(const std::string& name) {
  static const std::vector<std::pair<std::string, std::u32string>> sequences = {
      {"F1", U"\x1bOP"},   {"F2", U"\x1bOQ"}, {"F12", U"\x1b[24~"}, {"Up", U"\x1b[A"},
      {"Down", U"\x1b[B"}, {"Enter", U"\r"},  {"Esc", U"\x1b"},
  };
  for (const auto& [key, bytes] : sequences) {
    if (key == name) return bytes;
  }
  return std::u32string(name.begin(), name.end());
}

TEST(Recording, TheTerminalRecordsAPictureAfterTheKeysBeforeIt) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.what);
    NoHost host;
    Machine m(host, Clock::virtual_from({}));
    Recording recording;
    TerminalInput input;
    TypedQueue typed;
    auto arrive = [&](const Batch& batch) {
      std::u32string bytes;
      for (const std::string& name : batch) bytes += terminal_bytes(name);
      input.take(bytes, false, &typed);
    };
    auto wait = [&] {
      typed.hand_on(m, recording.hooks, [&] { recording.hooks.screenshot_taken("movilex-x"); });
    };
    run_at_the_keys(m, c.batches, arrive, wait);
    EXPECT_EQ(recording.script(), c.script);
  }
}

// A window on SDL's dummy video driver, its pictures into a folder of their
// own.
TEST(Recording, TheWindowRecordsAPictureAfterTheKeysBeforeIt) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  std::unique_ptr<SdlLibrary> sdl = SdlLibrary::load(&error);
  ASSERT_TRUE(sdl) << error;
  char pattern[] = "/tmp/movilex-recording-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.what);
    Recording recording;
    WindowHost window;
    WindowOptions options;
    options.width = 640;
    options.height = 480;
    options.screenshot_folder = folder;
    options.session = recording.hooks;
    ASSERT_TRUE(window.open(options, &error)) << error;
    Machine m(window, Clock::virtual_from({}));
    auto push = [&](SDL_Event e) { ASSERT_EQ(sdl->PushEvent(&e), 1); };
    auto arrive = [&](const Batch& batch) {
      static const struct {
        const char* name;
        SDL_Scancode scancode;
        SDL_Keycode sym;
      } keys[] = {
          {"F1", SDL_SCANCODE_F1, SDLK_F1},          {"F2", SDL_SCANCODE_F2, SDLK_F2},
          {"F12", SDL_SCANCODE_F12, SDLK_F12},       {"Up", SDL_SCANCODE_UP, SDLK_UP},
          {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN},    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN},
          {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE},
      };
      for (const std::string& name : batch) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = window.window_id();
        e.key.state = SDL_PRESSED;
        for (const auto& k : keys) {
          if (k.name == name) e.key.keysym.scancode = k.scancode, e.key.keysym.sym = k.sym;
        }
        if (e.key.keysym.scancode != SDL_SCANCODE_UNKNOWN) {
          push(e);
          continue;
        }
        // A letter: its key, then the text it types.
        e.key.keysym.scancode = SDL_Scancode(SDL_SCANCODE_A + (name[0] - 'a'));
        e.key.keysym.sym = SDL_Keycode(name[0]);
        push(e);
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        text.text.windowID = window.window_id();
        std::snprintf(text.text.text, sizeof text.text.text, "%s", name.c_str());
        push(text);
      }
    };
    run_at_the_keys(m, c.batches, arrive, [&] { window.wait_for_key(m); });
    window.close();
    EXPECT_EQ(recording.script(), c.script);
  }
  fs::remove_all(folder);
  unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace movilex
