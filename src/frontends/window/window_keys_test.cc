/*
 * Checks the key translation by playing short runs of SDL-style events into a WindowKeys and
 * comparing the keystrokes that come out. A case is a list built with down(), up() and text();
 * typed() feeds it in order, settles, and returns the (character, scan code) pairs, with the
 * window's actions on request. Held-down repeats and keys_for_text() are tested by direct calls.
 */
#include "frontends/window/window_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace movilex {
namespace {

// One event of SDL's: a key down (or up) with its modifiers, or text.
struct Event {
  enum Kind { DOWN, UP, TEXT } kind;
  // The place on the keyboard, which alone picks the named keys and the pad's.
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  // The key's character in the layout. Only 32 to 126 counts, so a dead key's 0 or the 0xF6 of ö
  // leaves the typing to the text.
  SDL_Keycode sym = 0;
  // key_down() reads the modifiers from the event itself, so a case can hold Alt without first
  // sending Alt's own down.
  uint16_t mod = KMOD_NONE;
  const char* text = "";
};

Event down(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
  return {Event::DOWN, scancode, sym, mod};
}
Event up(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
  return {Event::UP, scancode, sym, mod};
}
Event text(const char* t) {
  return {Event::TEXT, SDL_SCANCODE_UNKNOWN, 0, KMOD_NONE, t};
}

// The events as they come together, then settled.
std::vector<KeyStroke> typed(std::initializer_list<Event> events,
                             std::vector<WindowAction>* actions = nullptr) {
  // New for each call, so that a half-typed Alt code or a waiting right Alt can't leak from one
  // case into the next.
  WindowKeys keys;
  std::vector<KeyStroke> out;
  for (const Event& e : events) {
    SDL_Keysym k{};
    k.scancode = e.scancode;
    k.sym = e.sym;
    k.mod = e.mod;
    switch (e.kind) {
      case Event::DOWN: {
        const WindowAction a = keys.key_down(k, false, &out);
        // One entry for each key down, NONE included; key ups and texts add none.
        if (actions) actions->push_back(a);
        break;
      }
      case Event::UP: keys.key_up(k, &out); break;
      case Event::TEXT: keys.text(e.text, &out); break;
    }
  }
  // Right Alt+X with no text after it is held back until here; without this call its {0, 0x2D}
  // would be missing.
  keys.settle(&out);
  return out;
}

using Keys = std::vector<KeyStroke>;

// The Alt codes grow digit by digit: 2, 22, 227 in one case, and 3, 30, then 301 % 256 = 45 in the
// other. They come out when either Alt is let go, with scan code 0. With right Alt the text
// decides: Q that sends "q" is Alt+Q, Q that sends "@" is a typed @. When F1 follows right Alt+X,
// its key down first flushes the waiting key, hence the order of the two keystrokes.
TEST(WindowKeys, KeysAsThePcGivesThem) {
  const struct {
    const char* what;
    // The array behind each list lives as long as `cases`, because it is initialized in place as
    // part of the aggregate.
    std::initializer_list<Event> events;
    Keys expected;
  } cases[] = {
      {"a letter types through its text", {down(SDL_SCANCODE_A, 'a'), text("a")}, {{'a', 0x1E}}},
      {"shifted", {down(SDL_SCANCODE_A, 'a', KMOD_LSHIFT), text("A")}, {{'A', 0x1E}}},
      {"a layout's own letter", {down(SDL_SCANCODE_SEMICOLON, 0xF6), text("ö")}, {{0x94, 0}}},
      {"a dead key, then its letter", {down(SDL_SCANCODE_APOSTROPHE, 0), text("é")}, {{0x82, 0}}},
      {"F1", {down(SDL_SCANCODE_F1, SDLK_F1)}, {{0, 0x3B}}},
      {"Shift+F2", {down(SDL_SCANCODE_F2, SDLK_F2, KMOD_RSHIFT)}, {{0, 0x55}}},
      {"Ctrl+F10", {down(SDL_SCANCODE_F10, SDLK_F10, KMOD_LCTRL)}, {{0, 0x67}}},
      {"Alt+F1", {down(SDL_SCANCODE_F1, SDLK_F1, KMOD_LALT)}, {{0, 0x68}}},
      {"Enter", {down(SDL_SCANCODE_RETURN, SDLK_RETURN)}, {{13, 0x1C}}},
      {"the pad's Enter", {down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER)}, {{13, 0x1C}}},
      {"Ctrl+Enter", {down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RCTRL)}, {{10, 0x1C}}},
      {"Esc", {down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)}, {{27, 0x01}}},
      {"Shift+Tab", {down(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT)}, {{0, 0x0F}}},
      {"Backspace", {down(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE)}, {{8, 0x0E}}},
      {"Ctrl+Right", {down(SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_LCTRL)}, {{0, 0x74}}},
      {"Ctrl+PgUp", {down(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_LCTRL)}, {{0, 0x84}}},
      {"Del", {down(SDL_SCANCODE_DELETE, SDLK_DELETE)}, {{0, 0x53}}},
      {"Ctrl+Up gives nothing", {down(SDL_SCANCODE_UP, SDLK_UP, KMOD_LCTRL)}, {}},
      {"Ctrl+A, its control text dropped",
       {down(SDL_SCANCODE_A, 'a', KMOD_LCTRL), text("\x01")},
       {{1, 0x1E}}},
      {"Ctrl+1 gives nothing", {down(SDL_SCANCODE_1, '1', KMOD_LCTRL), text("1")}, {}},
      {"Ctrl+[", {down(SDL_SCANCODE_LEFTBRACKET, '[', KMOD_LCTRL)}, {{27, 0x1A}}},
      {"Ctrl+Space", {down(SDL_SCANCODE_SPACE, ' ', KMOD_LCTRL), text(" ")}, {{' ', 0x39}}},
      {"Ctrl+Break", {down(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL)}, {{3, 0x2E}}},
      {"Alt+Q, its text dropped", {down(SDL_SCANCODE_Q, 'q', KMOD_LALT), text("q")}, {{0, 0x10}}},
      {"Alt+1", {down(SDL_SCANCODE_1, '1', KMOD_LALT), text("1")}, {{0, 0x78}}},
      {"Alt+; gives nothing", {down(SDL_SCANCODE_SEMICOLON, ';', KMOD_LALT), text(";")}, {}},
      {"right Alt as Alt", {down(SDL_SCANCODE_Q, 'q', KMOD_RALT), text("q")}, {{0, 0x10}}},
      {"right Alt without text", {down(SDL_SCANCODE_X, 'x', KMOD_RALT)}, {{0, 0x2D}}},
      {"AltGr types its character",
       {down(SDL_SCANCODE_Q, 'q', KMOD_RALT), text("@")},
       {{'@', 0x03}}},
      {"AltGr, then a key",
       {down(SDL_SCANCODE_X, 'x', KMOD_RALT), down(SDL_SCANCODE_F1, SDLK_F1)},
       {{0, 0x2D}, {0, 0x3B}}},
      {"the pad with NumLock",
       {down(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), text("8")},
       {{'8', 0x48}}},
      {"the pad without", {down(SDL_SCANCODE_KP_8, SDLK_KP_8)}, {{0, 0x48}}},
      {"the pad's 5 without", {down(SDL_SCANCODE_KP_5, SDLK_KP_5)}, {{0, 0x4C}}},
      {"the pad's minus", {down(SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS), text("-")}, {{'-', 0x4A}}},
      {"Alt with the pad's digits types that code",
       {down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT),
        down(SDL_SCANCODE_KP_2, SDLK_KP_2, KMOD_LALT | KMOD_NUM),
        down(SDL_SCANCODE_KP_2, SDLK_KP_2, KMOD_LALT | KMOD_NUM),
        down(SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_LALT), up(SDL_SCANCODE_LALT, SDLK_LALT)},
       {{227, 0}}},
      {"codes count modulo 256",
       {down(SDL_SCANCODE_KP_3, SDLK_KP_3, KMOD_LALT),
        down(SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_LALT),
        down(SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_LALT), up(SDL_SCANCODE_RALT, SDLK_RALT)},
       {{45, 0}}},
      {"code 0 types nothing",
       {down(SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_LALT), up(SDL_SCANCODE_LALT, SDLK_LALT)},
       {}},
      {"F11, F12 and Alt+Enter are the window's",
       {down(SDL_SCANCODE_F11, SDLK_F11), down(SDL_SCANCODE_F12, SDLK_F12),
        down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT)},
       {}},
  };
  for (const auto& c : cases) EXPECT_EQ(typed(c.events), c.expected) << c.what;
}

// Ctrl+Shift+V also drops the text after it, so "V" types nothing. Plain Ctrl+V belongs to the
// program and gives the only keystroke: 22, V's place in the alphabet.
TEST(WindowKeys, TheWindowsOwnKeys) {
  std::vector<WindowAction> actions;
  EXPECT_EQ(typed({down(SDL_SCANCODE_F11, SDLK_F11), down(SDL_SCANCODE_F12, SDLK_F12),
                   down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT),
                   down(SDL_SCANCODE_V, 'v', KMOD_LCTRL | KMOD_LSHIFT), text("V"),
                   down(SDL_SCANCODE_V, 'v', KMOD_LCTRL)},
                  &actions),
            (Keys{{22, 0x2F}}));
  // Five key downs give five entries; the last NONE is Ctrl+V, which made a keystroke instead of
  // an action.
  EXPECT_EQ(actions,
            (std::vector<WindowAction>{WindowAction::TOGGLE_FULL_SCREEN, WindowAction::SCREENSHOT,
                                       WindowAction::TOGGLE_FULL_SCREEN, WindowAction::PASTE,
                                       WindowAction::NONE}));
  // Held down, they act once.
  WindowKeys keys;
  Keys out;
  SDL_Keysym f11{};
  f11.scancode = SDL_SCANCODE_F11;
  // typed() passes repeat as false, so a repeat needs its own call.
  EXPECT_EQ(keys.key_down(f11, true, &out), WindowAction::NONE);
}

TEST(KeysForText, CodePage437LineEndsAndTabs) {
  // CR LF must give one Enter, not two, while the lone LF and the CR that ends the string give one
  // each.
  EXPECT_EQ(keys_for_text("x=1.5\r\ny\n\tz\r"), (Keys{{'x', 0x2D},
                                                      {'=', 0x0D},
                                                      {'1', 0x02},
                                                      {'.', 0x34},
                                                      {'5', 0x06},
                                                      {13, 0x1C},
                                                      {'y', 0x15},
                                                      {13, 0x1C},
                                                      {9, 0x0F},
                                                      {'z', 0x2C},
                                                      {13, 0x1C}}));
  // Characters the PC has come as its codes; controls, the symbols that
  // share their codes, and what it lacks do not come at all.
  EXPECT_EQ(keys_for_text("ü£±²"), (Keys{{0x81, 0}, {0x9C, 0}, {0xF1, 0}, {0xFD, 0}}));
  // The heart is code 3 and the house code 127 in code page 437, so both are filtered by their
  // code; the euro sign has no code there at all.
  EXPECT_EQ(keys_for_text("\x03♥⌂€\x7f"), Keys{});
  // Broken UTF-8 loses only its own bytes.
  EXPECT_EQ(keys_for_text("a\xC3(b\xE2\x82"), (Keys{{'a', 0x1E}, {'(', 0x0A}, {'b', 0x30}}));
}

}  // namespace
}  // namespace movilex
