#pragma once
// The keyboard BIOS buffer: keystrokes wait here as (character, scan code)
// pairs until the program asks for one. A key without a character (cursor and
// function keys, Alt combinations) has character 0 and only its scan code.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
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
constexpr uint8_t CTRL_LEFT = 0x73, CTRL_RIGHT = 0x74, CTRL_END = 0x75, CTRL_HOME = 0x77;
}  // namespace scan

// The keystroke that a US keyboard gives for a character code: the character
// with the scan code of the key that types it (Ctrl+letter gives 1 to 26).
KeyStroke key_for_character(uint8_t character);

// Alt+letter: character 0 and the letter key's scan code. Letter in any case.
KeyStroke key_for_alt_letter(char letter);

// Names of the keys without a character, as scripts and front-ends spell
// them ("F1", "Up", "Ctrl+Home", "Alt+X", "Enter", ...). Matched without
// regard to case. Keys with a character (Enter, Esc, Tab, Space, Backspace,
// Ctrl+letter) are named here too.
std::optional<KeyStroke> key_for_name(std::string_view name);

}  // namespace movilex
