#pragma once
// The keyboard BIOS buffer: keystrokes wait here as (character, scan code)
// pairs until the program asks for one. A key without a character (cursor and
// function keys, Alt combinations) has character 0 and only its scan code.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace movilex {

struct KeyStroke {
  uint8_t character = 0;
  uint8_t scan = 0;
  bool operator==(const KeyStroke&) const = default;
};

class Keyboard {
 public:
  void push(KeyStroke key) { queue_.push_back(key); }
  bool empty() const { return queue_.empty(); }
  std::size_t size() const { return queue_.size(); }
  KeyStroke pop() {
    KeyStroke key = queue_.front();
    queue_.pop_front();
    return key;
  }
  void clear() { queue_.clear(); }

 private:
  std::deque<KeyStroke> queue_;
};

// Scan codes of the PC keyboard for the keys that have no character.
namespace scan {
constexpr uint8_t ESC = 0x01, BACKSPACE = 0x0E, TAB = 0x0F, ENTER = 0x1C, SPACE = 0x39;
constexpr uint8_t F1 = 0x3B, F2 = 0x3C, F3 = 0x3D, F4 = 0x3E, F5 = 0x3F, F6 = 0x40, F7 = 0x41,
                  F8 = 0x42, F9 = 0x43, F10 = 0x44;
constexpr uint8_t HOME = 0x47, UP = 0x48, PGUP = 0x49, LEFT = 0x4B, RIGHT = 0x4D, END = 0x4F,
                  DOWN = 0x50, PGDN = 0x51, INS = 0x52, DEL = 0x53;
constexpr uint8_t CTRL_LEFT = 0x73, CTRL_RIGHT = 0x74, CTRL_END = 0x75, CTRL_PGDN = 0x76,
                  CTRL_HOME = 0x77, CTRL_PGUP = 0x84;
constexpr uint8_t KEYPAD_CENTRE = 0x4C;
constexpr uint8_t KEYPAD_STAR = 0x37, KEYPAD_MINUS = 0x4A, KEYPAD_PLUS = 0x4E;
// F1..F10 held with Shift, Ctrl or Alt: ten consecutive codes each.
constexpr uint8_t SHIFT_F1 = 0x54, CTRL_F1 = 0x5E, ALT_F1 = 0x68;
// Alt with the top row 1..9, 0, -, =.
constexpr uint8_t ALT_1 = 0x78;
}  // namespace scan

// The keys whose keystroke depends on Shift, Ctrl and Alt in ways that the
// character alone cannot tell. The cursor keys are the grey ones of the
// enhanced keyboard, which give the same codes as the keypad's with NumLock
// off; Centre is the keypad's 5 with NumLock off.
enum class PcKey : uint8_t {
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  Home,
  Up,
  PgUp,
  Left,
  Centre,
  Right,
  End,
  Down,
  PgDn,
  Ins,
  Del,
  Enter,
  Esc,
  Tab,
  Backspace,
  // The keypad's operator keys, which type their characters with the
  // keypad's own scan codes.
  KeypadStar,
  KeypadMinus,
  KeypadPlus,
  KeypadSlash,
};

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// What the keyboard BIOS hands the program for a key held with modifiers,
// as its read-a-key service gives it (the enhanced keyboard's extra
// combinations, such as Ctrl+Up or Alt+Enter, are not among them). Alt
// outranks Ctrl, and Ctrl outranks Shift, as in the BIOS. Nothing when the
// combination gives no keystroke.
std::optional<KeyStroke> key_for_pc_key(PcKey key, KeyModifiers modifiers = {});

// The keystroke that a US keyboard gives for a character code: the character
// with the scan code of the key that types it (Ctrl+letter gives 1 to 26).
KeyStroke key_for_character(uint8_t character);

// Alt+letter: character 0 and the letter key's scan code. Letter in any case.
KeyStroke key_for_alt_letter(char letter);

// Alt with a key of the main block, named by its unshifted character:
// letters, the top row's digits, '-' and '='. Nothing for the other keys,
// which give no keystroke with Alt.
std::optional<KeyStroke> key_for_alt_character(char c);

// Ctrl with a key of the main block, named by its unshifted character:
// letters give 1 to 26, and '[', '\\', ']', '6' (^), '-' (_) and '2' (NUL)
// the other control codes, each with its key's scan code. Nothing for the
// keys that give no keystroke with Ctrl.
std::optional<KeyStroke> key_for_ctrl_character(char c);

// A key of the numeric pad, named by what it types with NumLock on: '0' to
// '9', '.', '+', '-', '*' and '/'. With NumLock on (Shift inverts it) the
// digits and the point type themselves with the pad's own scan codes; with
// it off they are the cursor keys of key_for_pc_key, and Ctrl makes them so
// whatever NumLock says. Nothing with Alt, which enters a character code by
// its digits (the front-end adds them up), nor for a combination the BIOS
// does not hand on.
std::optional<KeyStroke> key_for_keypad(char c, KeyModifiers modifiers, bool num_lock);

// Names of the keys without a character, as scripts and front-ends spell
// them ("F1", "Up", "Ctrl+Home", "Alt+X", "Enter", "Shift+F1", "Ctrl+PgUp",
// "Alt+1", ...). Matched without regard to case. Keys with a character
// (Enter, Esc, Tab, Space, Backspace, Ctrl+letter, Ctrl+Enter) are named
// here too.
std::optional<KeyStroke> key_for_name(std::string_view name);

// The name that key_for_name takes back to exactly this keystroke, in the
// spelling scripts are written in; nothing for a keystroke that has none
// (the printable characters but the blank, which a script types as text).
std::optional<std::string> name_for_key(KeyStroke key);

}  // namespace movilex
