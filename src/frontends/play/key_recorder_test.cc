/*
 * Keystrokes go into KeyScriptWriter or KeyRecorder, and the script that comes out is compared
 * literally or parsed back into keys. The writer stands in an inner block because its destructor
 * writes out the text still being gathered, so the stream is read only after the block. Two
 * further tests cover a file that fails at opening and one that fails while recording.
 */
#include "frontends/play/key_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "frontends/play/key_script.h"
#include "support/small_disk.h"

namespace movilex {
namespace {

std::vector<KeyStroke> text_keys(std::string_view text) {
  std::vector<KeyStroke> keys;
  for (const char c : text) keys.push_back(key_for_character(uint8_t(c)));
  return keys;
}

TEST(KeyRecorder, WritesTextByLineAndKeysByName) {
  std::ostringstream out;
  {
    KeyScriptWriter w(out);
    w.header({1987, 3, 5, 9, 7, 9, 0});
    w.key(*key_for_name("F2"));
    for (const KeyStroke& k : text_keys("my \"data\".dat\r")) w.key(k);
    w.key(key_for_character('p'));
    w.key(key_for_character(' '));
    w.shot("movilex-19870305-090710");
    // The blanks at both ends come out as Space tokens, and only when Shift+F1 flushes the
    // gathered text.
    for (const KeyStroke& k : text_keys(" gc  ")) w.key(k);
    w.key(*key_for_name("Shift+F1"));
    // Still pending when the block ends; the destructor writes it and the final line break.
    w.key(key_for_character('q'));
  }
  EXPECT_EQ(out.str(),
            "# Keys of a session at the keys, begun 1987-03-05 09:07:09.\n"
            "# Replay: movilex --play FILE --clock \"1987-03-05 09:07:09\"\n"
            "F2 \"my \\\"data\\\".dat\" Enter\n"
            "\"p\" Space\n"
            "shot movilex-19870305-090710\n"
            "Space \"gc\" Space Space Shift+F1 \"q\"\n");
}

TEST(KeyRecorder, WhatItWritesPlaysBackAsTheSameKeys) {
  std::vector<KeyStroke> typed;
  // Starts at 1, since a character of 0 means a key that has none.
  for (int c = 1; c < 256; ++c) typed.push_back(key_for_character(uint8_t(c)));
  for (const char* name : {"Space", "Up", "Ctrl+PgUp", "Alt+F10", "Alt+=", "Ctrl+Enter",
                           "Shift+Tab", "Centre", "Ctrl+Backspace", "Ctrl+2", "Ctrl+[", "F10"}) {
    typed.push_back(*key_for_name(name));
  }
  for (int i = 0; i < 40; ++i) typed.push_back(*key_for_name("Right"));  // more than a line
  typed.push_back(key_for_character(' '));

  std::ostringstream out;
  {
    KeyScriptWriter w(out);
    w.header({});
    for (std::size_t i = 0; i < typed.size(); ++i) {
      w.key(typed[i]);
      if (i == 100) w.shot("middle");
    }
  }
  const ScriptParse p = parse_key_script(out.str());
  ASSERT_EQ(p.error, "") << "line " << p.error_line << "\n" << out.str();
  std::vector<KeyStroke> played;
  std::size_t shot_after = 0;
  for (const ScriptStep& s : p.steps) {
    if (s.kind == ScriptStep::Kind::SHOT) {
      EXPECT_EQ(s.token, "middle");
      shot_after = played.size();
    } else {
      played.push_back(s.key);
    }
  }
  EXPECT_EQ(played, typed);
  // The shot follows the key at index 100, so 101 keys come before it. shot flushes the gathered
  // text first, which keeps that order.
  EXPECT_EQ(shot_after, 101u);
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    // Counts as the writer's line limit does, leaving out UTF-8 continuation bytes; a count of
    // bytes would be higher for characters beyond ASCII.
    const auto characters =
        std::count_if(line.begin(), line.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; });
    EXPECT_LE(characters, 76) << line;
  }
}

TEST(KeyRecorder, AKeyWithoutANameIsNotedAndACharacterKeptAsText) {
  std::ostringstream out;
  {
    KeyScriptWriter w(out);
    w.key({0, 0x85});    // F11: no key of the program, no name
    w.key({'x', 0x60});  // a character from a key no table has
    w.key({'7', 0x47});  // the keypad's 7 with NumLock on, which has one
  }
  // A name is looked for before the character is used, so the keypad's 7 becomes Pad7 and not
  // quoted text.
  EXPECT_EQ(out.str(), "# a key without a name here: scan code 85\n\"x\" Pad7\n");
}

TEST(KeyRecorder, ARecordFileThatCannotBeWrittenIsRefused) {
  // The first path fails when the file is opened; the second opens, and fails when the header is
  // flushed.
  for (const char* path : {"/nonexistent-folder/keys.txt", "/dev/full"}) {
    KeyRecorder r;
    std::string error;
    EXPECT_FALSE(r.open(path, {}, &error)) << path;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_FALSE(r.is_open());
  }
}

TEST(KeyRecorder, ADiskThatFillsDuringTheSessionIsReported) {
  testing::SmallDisk disk(64);
  SKIP_WITHOUT_SMALL_DISK(disk);
  disk.fill_leaving(4096);
  KeyRecorder r;
  std::string error;
  ASSERT_TRUE(r.open(disk.path() / "keys.txt", {}, &error)) << error;
  // Each F1 takes about three bytes with its separator, so 3000 of them need some 9000, well over
  // the 4096 left, while the header still fits.
  for (int i = 0; i < 3000; ++i) r.key(*key_for_name("F1"));
  r.close();
  EXPECT_NE(r.failure().find("could not be written in full"), std::string::npos) << r.failure();
}

}  // namespace
}  // namespace movilex
