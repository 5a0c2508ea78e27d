#include "frontends/play/key_script.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace movilex {
namespace {

// Tokens met again, in another spelling or not, keep theirs: a trace shows
// each as written.
TEST(KeyScript, ParsesEveryKindOfToken) {
  const ScriptParse p = parse_key_script(
      "F1 \"a b\\\"\\\\\" Enter # a comment\n"
      "x shot menu1 ctrl+home ALT+z Ctrl+C Backspace Esc Space Tab PgDn\n"
      "enter Enter pgdn \"a\" shot menu1");
  ASSERT_EQ(p.error, "");
  struct Expected {
    ScriptStep::Kind kind;
    KeyStroke key;
    std::string token;
  };
  const Expected expected[] = {
      {ScriptStep::Kind::KEY, {0, 0x3B}, "F1"},
      {ScriptStep::Kind::KEY, {'a', 0x1E}, "a"},
      {ScriptStep::Kind::KEY, {' ', 0x39}, "Space"},
      {ScriptStep::Kind::KEY, {'b', 0x30}, "b"},
      {ScriptStep::Kind::KEY, {'"', 0x28}, "\""},
      {ScriptStep::Kind::KEY, {'\\', 0x2B}, "\\"},
      {ScriptStep::Kind::KEY, {13, 0x1C}, "Enter"},
      {ScriptStep::Kind::KEY, {'x', 0x2D}, "x"},
      {ScriptStep::Kind::SHOT, {}, "menu1"},
      {ScriptStep::Kind::KEY, {0, 0x77}, "ctrl+home"},
      {ScriptStep::Kind::KEY, {0, 0x2C}, "ALT+z"},
      {ScriptStep::Kind::KEY, {3, 0x2E}, "Ctrl+C"},
      {ScriptStep::Kind::KEY, {8, 0x0E}, "Backspace"},
      {ScriptStep::Kind::KEY, {27, 0x01}, "Esc"},
      {ScriptStep::Kind::KEY, {32, 0x39}, "Space"},
      {ScriptStep::Kind::KEY, {9, 0x0F}, "Tab"},
      {ScriptStep::Kind::KEY, {0, 0x51}, "PgDn"},
      {ScriptStep::Kind::KEY, {13, 0x1C}, "enter"},
      {ScriptStep::Kind::KEY, {13, 0x1C}, "Enter"},
      {ScriptStep::Kind::KEY, {0, 0x51}, "pgdn"},
      {ScriptStep::Kind::KEY, {'a', 0x1E}, "a"},
      {ScriptStep::Kind::SHOT, {}, "menu1"},
  };
  ASSERT_EQ(p.steps.size(), std::size(expected));
  for (std::size_t i = 0; i < p.steps.size(); ++i) {
    EXPECT_EQ(p.steps[i].kind, expected[i].kind) << i;
    EXPECT_EQ(p.steps[i].key, expected[i].key) << i;
    EXPECT_EQ(p.steps[i].token, expected[i].token) << i;
  }
}

TEST(KeyScript, TypesTextBeyondAsciiAsThePcCharacter) {
  const ScriptParse p = parse_key_script("\"é½\"");
  ASSERT_EQ(p.error, "");
  ASSERT_EQ(p.steps.size(), 2u);
  EXPECT_EQ(p.steps[0].key.character, 0x82);
  EXPECT_EQ(p.steps[0].token, "é");
  EXPECT_EQ(p.steps[1].key.character, 0xAB);
  EXPECT_NE(parse_key_script("\"€\"").error, "");
  // A token of one such character types it as well.
  const ScriptParse lone = parse_key_script("é");
  ASSERT_EQ(lone.error, "");
  ASSERT_EQ(lone.steps.size(), 1u);
  EXPECT_EQ(lone.steps[0].key.character, 0x82);
  EXPECT_NE(parse_key_script("€").error, "");
}

TEST(KeyScript, QuotedLineBreaksAreNamedLikeTheirKeys) {
  const ScriptParse p = parse_key_script("\"a\nb\"");
  ASSERT_EQ(p.steps.size(), 3u);
  EXPECT_EQ(p.steps[1].key.character, 10);
  EXPECT_EQ(p.steps[1].token, "Ctrl+J");
}

TEST(KeyScript, ReportsWhatItCannotUse) {
  const std::pair<const char*, int> bad[] = {
      {"F1\nF11", 2}, {"\"open", 1}, {"shot", 1}, {"Enter\n\nBogus", 3},
      {"Alt+;", 1},   {"F1x", 1},    {"F01", 1},  {"F99999999999", 1}};
  for (auto [script, line] : bad) {
    const ScriptParse p = parse_key_script(script);
    EXPECT_NE(p.error, "") << script;
    EXPECT_EQ(p.error_line, line) << script;
  }
}

// A shot's name becomes file names: a NUL would cut them short, a '/' lead
// elsewhere, a control character hide in a listing. What the messages
// quote from the script cannot reach the terminal as a control sequence.
TEST(KeyScript, ShotNamesAndQuotedTextAreKeptHarmless) {
  const std::pair<std::string, std::string> bad[] = {
      {std::string("F1\nshot a\0b", 11),
       "the shot name 'a\\x00b' holds a control character or a '/'"},
      {"shot a/b", "the shot name 'a/b' holds a control character or a '/'"},
      {"shot ../up", "the shot name '../up' holds a control character or a '/'"},
      {"shot \x1b[2J", "the shot name '\\x1b[2J' holds a control character or a '/'"},
      {"\x1b]0;pwned\x07", "unknown key name '\\x1b]0;pwned\\x07'"},
  };
  for (const auto& [script, error] : bad) {
    const ScriptParse p = parse_key_script(script);
    EXPECT_EQ(p.error, error);
    EXPECT_TRUE(p.steps.empty() || p.error_line == 2);
  }
  const ScriptParse fine = parse_key_script("shot menu.1 shot caf\xc3\xa9");
  EXPECT_EQ(fine.error, "");
  EXPECT_EQ(fine.steps.size(), 2u);
}

// Every shot is a step of its own: past 256 and 65,536 of them, the steps'
// numbers take more bytes, and every step before stays what it was.
TEST(KeyScript, StepsStayInOrderAsTheirNumbersWiden) {
  constexpr int SHOTS = 70000;
  std::string script;
  for (int i = 0; i < SHOTS; ++i) script += "shot s" + std::to_string(i) + (i % 2 ? " a " : " F1 ");
  const ScriptParse p = parse_key_script(script);
  ASSERT_EQ(p.error, "");
  ASSERT_EQ(p.steps.size(), std::size_t(2 * SHOTS));
  std::size_t i = 0;
  for (const ScriptStep& step : p.steps) {
    const int shot = int(i / 2);
    if (i % 2 == 0) {
      ASSERT_EQ(step.kind, ScriptStep::Kind::SHOT) << i;
      // Appended rather than "s" + ..., which GCC 12's -Wrestrict misreads
      // in an optimised build.
      std::string name(1, 's');
      name += std::to_string(shot);
      ASSERT_EQ(step.token, name) << i;
    } else {
      ASSERT_EQ(step.token, shot % 2 ? "a" : "F1") << i;
    }
    ++i;
  }
}

TEST(KeyScript, AScriptFileIsReadUpToItsLimit) {
  char pattern[] = "/tmp/movilex-script-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  std::ofstream(dir / "full.keys") << std::string(KEY_SCRIPT_LIMIT, ' ');
  std::ofstream(dir / "over.keys") << std::string(KEY_SCRIPT_LIMIT + 1, ' ');
  struct Case {
    std::string path;
    std::string error;  // a part of it; empty when the file is taken
  };
  const std::string too_long = "is longer than " + std::to_string(KEY_SCRIPT_LIMIT >> 20) + " MiB";
  const Case cases[] = {
      {(dir / "full.keys").string(), ""},
      {(dir / "over.keys").string(), too_long},
      {"/dev/zero", "the script /dev/zero " + too_long},
      {dir.string(), "it is a folder"},
      {(dir / "missing.keys").string(), "No such file"},
  };
  for (const Case& c : cases) {
    std::string text, error;
    EXPECT_EQ(read_key_script_file(c.path, &text, &error), c.error.empty()) << c.path;
    if (c.error.empty()) {
      EXPECT_EQ(text.size(), KEY_SCRIPT_LIMIT);
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(KeyScript, RefusesWhatNoKeyTypes) {
  using namespace std::string_literals;
  const std::string bad[] = {
      "\"a\0b\""s,          // NUL comes only with the scan code of a key without a character
      "x \0 y"s,            // a token of that one character
      "\"\x94\""s,          // a byte that continues a UTF-8 sequence, alone
      "\"\xC3\""s,          // a sequence cut short
      "\"\xC1\x81\""s,      // 'A' in two bytes
      "\xC0\x80"s,          // NUL in two bytes, as a token
      "\"\xED\xA0\x80\""s,  // a surrogate
      "\"\xF8\x88\x80\x80\""s,
  };
  for (const std::string& script : bad) {
    const ScriptParse p = parse_key_script(script);
    EXPECT_NE(p.error, "") << ::testing::PrintToString(script);
    EXPECT_EQ(p.error_line, 1);
  }
}

}  // namespace
}  // namespace movilex
