#pragma once
// A session at the keys written down as a key script, so that --play can
// run it again: the characters typed as quoted text, the other keys by
// their names, `shot NAME` where a screen picture was taken. The script is
// written as the session goes, so that what was typed survives however the
// session ends.

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "platform/clock.h"
#include "platform/keyboard.h"

namespace movilex {

// The script's text, token by token, into a stream.
class KeyScriptWriter {
 public:
  explicit KeyScriptWriter(std::ostream& out) : out_(out) {}
  ~KeyScriptWriter() { finish(); }
  KeyScriptWriter(const KeyScriptWriter&) = delete;
  KeyScriptWriter& operator=(const KeyScriptWriter&) = delete;

  // A comment line at the head of the script: when the session began and
  // how to see the same clock again.
  void header(const DateTime& start);
  void key(KeyStroke key);
  void shot(const std::string& name);
  // Writes out the text still being gathered. Further keys may follow.
  void finish();

 private:
  void token(const std::string& text);
  void end_line();
  void flush_text();

  std::ostream& out_;
  std::string text_;  // characters typed since the last key with a name
  int line_length_ = 0;
};

// A KeyScriptWriter on a file of its own.
class KeyRecorder {
 public:
  // Creates (or empties) the file and writes the header; false with the
  // reason in *error when it cannot be written.
  bool open(const std::filesystem::path& path, const DateTime& start, std::string* error);
  bool is_open() const { return writer_ != nullptr; }

  void key(KeyStroke key);
  void shot(const std::string& name);
  // Finishes the script; what comes after is not recorded.
  void close();
  // Part of the script could not be written (a full disk): the message to
  // give, or empty.
  const std::string& failure() const { return failure_; }

  ~KeyRecorder() { close(); }

 private:
  void note_failure();

  std::filesystem::path path_;
  std::ofstream file_;
  std::unique_ptr<KeyScriptWriter> writer_;
  std::string failure_;
};

}  // namespace movilex
