/*
 * Feeds browser key events to a new PageKeys for each case and compares what comes back. The first
 * test sends single key presses, the second holds Alt over the pad's digits and then lets it go,
 * and the last sends F12 with several modifiers. The cases are table rows, whose `what` text is
 * added to a failure so that the row can be found.
 */
#include "frontends/web/page_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace movilex {
namespace {

KeyModifiers none() {
  return {};
}
KeyModifiers shift() {
  return {.shift = true};
}
KeyModifiers ctrl() {
  return {.ctrl = true};
}
KeyModifiers alt() {
  return {.alt = true};
}

// Each kind of key event as the PC's keyboard gives it: keys by place, the
// pad with and without NumLock, Ctrl and Alt by place, text by character
// in code page 437, AltGr, and the events that give nothing.
TEST(PageKeys, KeyEventsBecomeThePcKeystrokes) {
  struct Case {
    const char* what;
    // Filled in the order place, character, modifiers, alt_graph, num_lock; what a row leaves out
    // stays false.
    PageKey event;
    std::optional<KeyStroke> want;
  };
  // The two Ctrl+Alt rows differ only in the character. On KeyX an 'x' is the key's own, so the
  // press counts as Alt+X; on KeyQ an '@' is neither 'q' nor 'Q', so it is taken as AltGr and
  // typed.
  const Case cases[] = {
      {"F1", {"F1", 0, none()}, KeyStroke{0, 0x3B}},
      {"Shift+F1", {"F1", 0, shift()}, KeyStroke{0, 0x54}},
      {"Alt+F10", {"F10", 0, alt()}, KeyStroke{0, 0x71}},
      {"Up", {"ArrowUp", 0, none()}, KeyStroke{0, 0x48}},
      {"Ctrl+Home", {"Home", 0, ctrl()}, KeyStroke{0, 0x77}},
      {"Enter", {"Enter", 0, none()}, KeyStroke{13, 0x1C}},
      {"the pad's Enter", {"NumpadEnter", 0, none()}, KeyStroke{13, 0x1C}},
      {"Esc", {"Escape", 0, none()}, KeyStroke{27, 0x01}},
      {"Backspace", {"Backspace", 0, none()}, KeyStroke{8, 0x0E}},
      {"a", {"KeyA", U'a', none()}, KeyStroke{'a', 0x1E}},
      {"A", {"KeyA", U'A', shift()}, KeyStroke{'A', 0x1E}},
      {"a on another layout's place", {"KeyQ", U'a', none()}, KeyStroke{'a', 0x1E}},
      {"Ctrl+A", {"KeyA", U'a', ctrl()}, KeyStroke{1, 0x1E}},
      {"Ctrl+Space", {"Space", U' ', ctrl()}, KeyStroke{' ', 0x39}},
      {"Alt+X", {"KeyX", U'x', alt()}, KeyStroke{0, 0x2D}},
      {"Alt+1", {"Digit1", U'1', alt()}, KeyStroke{0, 0x78}},
      {"Ctrl+Alt+X is Alt+X", {"KeyX", U'x', {.ctrl = true, .alt = true}}, KeyStroke{0, 0x2D}},
      {"AltGr+Q types @", {"KeyQ", U'@', {.ctrl = true, .alt = true}}, KeyStroke{'@', 0x03}},
      {"AltGr reported", {"Digit2", U'@', none(), true}, KeyStroke{'@', 0x03}},
      {"the pad's 5, NumLock on", {"Numpad5", U'5', none(), false, true}, KeyStroke{'5', 0x4C}},
      {"the pad's 8, NumLock off", {"Numpad8", 0, none(), false, false}, KeyStroke{0, 0x48}},
      {"the pad's +", {"NumpadAdd", U'+', none(), false, true}, KeyStroke{'+', 0x4E}},
      {"Ctrl+Break", {"Pause", 0, ctrl()}, KeyStroke{3, 0x2E}},
      {"a letter of code page 437", {"KeyE", U'\u00e9', none()}, KeyStroke{0x82, 0}},
      {"a character it lacks", {"KeyE", U'\u20ac', none()}, std::nullopt},
      {"Shift alone", {"ShiftLeft", 0, shift()}, std::nullopt},
      {"F11 is no key of the PC", {"F11", 0, none()}, std::nullopt},
  };
  for (const Case& c : cases) {
    PageKeys keys;
    const PageKeyResult got = keys.key_down(c.event);
    EXPECT_FALSE(got.screenshot) << c.what;
    // Stops the test when one side is empty, so that got.key is not read below without a value.
    ASSERT_EQ(got.key.has_value(), c.want.has_value()) << c.what;
    if (c.want) {
      EXPECT_EQ(got.key->character, c.want->character) << c.what;
      EXPECT_EQ(got.key->scan, c.want->scan) << c.what;
    }
  }
}

// Alt held while the pad's digits are typed: the character of that code
// when Alt is let go (modulo 256), nothing for 0 or for another key between.
TEST(PageKeys, AltWithThePadsDigitsEntersACharacterCode) {
  struct Case {
    const char* what;
    std::vector<const char*> pad;
    std::optional<KeyStroke> want;
  };
  // The code is kept modulo 256 after each digit: 3, then 30, then 300 - 256 = 44. The pad's +
  // sets it back to -1, which drops the 6 typed before it.
  const Case cases[] = {
      {"130 is e acute", {"Numpad1", "Numpad3", "Numpad0"}, KeyStroke{130, 0}},
      {"65 is A", {"Numpad6", "Numpad5"}, KeyStroke{65, 0}},
      {"300 wraps to 44", {"Numpad3", "Numpad0", "Numpad0"}, KeyStroke{44, 0}},
      {"0 types nothing", {"Numpad0"}, std::nullopt},
      {"the pad's + between", {"Numpad6", "NumpadAdd"}, std::nullopt},
      {"no digit at all", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    PageKeys keys;
    for (const char* code : c.pad) {
      // A digit under Alt only adds to the code, even with NumLock on, so no keystroke may come
      // before Alt is let go.
      EXPECT_FALSE(keys.key_down({code, 0, alt(), false, true}).key.has_value()) << c.what;
    }
    const std::optional<KeyStroke> got = keys.key_up("AltLeft");
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.what;
    if (c.want) {
      EXPECT_EQ(*got, *c.want) << c.what;
    }
    // The first key_up set the code back to -1; without that, the next plain tap of Alt would type
    // the character again.
    EXPECT_FALSE(keys.key_up("AltLeft").has_value()) << c.what << ": entered once";
  }
}

TEST(PageKeys, F12TakesThePictureAndTypesNothing) {
  for (KeyModifiers m : {none(), shift(), ctrl()}) {
    PageKeys keys;
    const PageKeyResult got = keys.key_down({"F12", 0, m});
    EXPECT_TRUE(got.screenshot);
    EXPECT_FALSE(got.key.has_value());
  }
}

}  // namespace
}  // namespace movilex
