#pragma once
// Key scripts: tokens separated by blanks or line breaks, '#' to the end of
// the line a comment. "text" types its characters (\" and \\ escape); a
// token of one character types it; key names in any case (Enter, F1,
// Ctrl+Home, Alt+X, Ctrl+C, ...); `shot NAME` asks for a screen dump once the
// keys before it have been taken.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace movilex {

struct ScriptStep {
  enum class Kind { KEY, SHOT };
  Kind kind = Kind::KEY;
  KeyStroke key;
  std::string token;  // as written: the key's token, or the shot's name
};

// A script's steps in order. A long script is mostly the same few keys again
// and again, so each different step is kept once and the order as a number
// a step, in as few bytes as the count of different steps needs: one byte a
// key for all but the most varied scripts, however long their tokens.
class ScriptSteps {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ScriptStep;
    using difference_type = std::ptrdiff_t;
    using pointer = const ScriptStep*;
    using reference = const ScriptStep&;

    Iterator() = default;
    Iterator(const ScriptSteps* steps, std::size_t at) : steps_(steps), at_(at) {}
    const ScriptStep& operator*() const { return (*steps_)[at_]; }
    const ScriptStep* operator->() const { return &(*steps_)[at_]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++at_;
      return before;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    const ScriptSteps* steps_ = nullptr;
    std::size_t at_ = 0;
  };

  std::size_t size() const { return order_.size() / width_; }
  bool empty() const { return order_.empty(); }
  const ScriptStep& operator[](std::size_t i) const { return distinct_[number(i)]; }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

  // A step unlike those before it; gives back its number for repeat() and
  // distinct().
  uint32_t add(ScriptStep step);
  const ScriptStep& distinct(uint32_t number) const { return distinct_[number]; }
  // Once more a step that add() gave the number of.
  void repeat(uint32_t number) {
    if (width_ == 1) {
      order_.push_back(uint8_t(number));
    } else {
      append(number);
    }
  }
  // Room for this many steps: a script of n bytes has at most n of them.
  // What is not used costs address space only, never memory.
  void reserve(std::size_t steps);

 private:
  uint32_t number(std::size_t i) const {
    if (width_ == 1) return order_[i];
    if (width_ == 2) {
      uint16_t n;
      std::memcpy(&n, &order_[2 * i], 2);
      return n;
    }
    uint32_t n;
    std::memcpy(&n, &order_[4 * i], 4);
    return n;
  }
  void append(uint32_t number);

  std::vector<ScriptStep> distinct_;
  std::vector<uint8_t> order_;  // the steps' numbers, width_ bytes each
  std::size_t width_ = 1;
  std::size_t reserved_ = 0;
};

struct ScriptParse {
  ScriptSteps steps;
  std::string error;  // empty when the script is sound
  int error_line = 0;
};

ScriptParse parse_key_script(std::string_view script);

// The largest script a play run takes: far beyond any session typed by
// hand (a million keys by name), and small enough that no stream
// (/dev/zero) can exhaust memory.
constexpr std::size_t KEY_SCRIPT_LIMIT = std::size_t(16) << 20;

// Reads a script file, a pipe or a terminal up to its end; false with a
// message for a folder, a file that cannot be read, or one beyond the limit.
bool read_key_script_file(const std::string& path, std::string* text, std::string* error);

}  // namespace movilex
