#pragma once
// Key scripts: tokens separated by blanks or line breaks, '#' to the end of
// the line a comment. "text" types its characters (\" and \\ escape); a
// token of one character types it; key names in any case (Enter, F1,
// Ctrl+Home, Alt+X, Ctrl+C, ...); `shot NAME` asks for a screen dump once the
// keys before it have been taken.

#include <cstddef>
#include <cstdint>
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
// a step: four bytes a key however long its token.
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

  std::size_t size() const { return order_.size(); }
  bool empty() const { return order_.empty(); }
  const ScriptStep& operator[](std::size_t i) const { return distinct_[order_[i]]; }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

  // A step unlike those before it; gives back its number for repeat() and
  // distinct().
  uint32_t add(ScriptStep step);
  const ScriptStep& distinct(uint32_t number) const { return distinct_[number]; }
  // Once more a step that add() gave the number of.
  void repeat(uint32_t number) { order_.push_back(number); }
  // Room for this many steps: a script of n bytes has at most n of them.
  // What is not used costs address space only, never memory.
  void reserve(std::size_t steps) { order_.reserve(steps); }

 private:
  std::vector<ScriptStep> distinct_;
  std::vector<uint32_t> order_;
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
