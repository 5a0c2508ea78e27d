/*
 * Feeds character strings to take() and empties the queue through hand_on(), to check which keys
 * and picture requests come out and in what order. Keys surface through the key_typed hook or in
 * the machine's keyboard, pictures through the callback. The blind argument stands for the time
 * when the size notice hides the screen.
 */
#include "frontends/terminal/terminal_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine.h"

namespace movilex {
namespace {

class NoHost : public Host {
  void wait_for_key(Machine&) override {}
};

// What the input puts in the queue, handed on at once: key names, and "P"
// for a picture.
std::vector<std::string> typed(const TerminalInput& input, std::u32string_view bytes,
                               bool blind = false) {
  NoHost host;
  Machine m(host, Clock::virtual_from({}));
  TypedQueue queue;
  input.take(bytes, blind, &queue);
  std::vector<std::string> got;
  SessionHooks hooks;
  hooks.key_typed = [&](KeyStroke k) {
    // Printable ASCII stands for itself, so 0x61 gives "a"; any other stroke goes by its key name,
    // or "?" where it has none.
    got.push_back(k.character >= 0x20 && k.character < 0x7F ? std::string(1, char(k.character))
                                                            : name_for_key(k).value_or("?"));
  };
  while (!queue.empty()) {
    // The keyboard is emptied after each step, so that strokes nobody reads do not pile up in it.
    queue.hand_on(m, hooks, [&] { got.push_back("P"); });
    while (!m.keyboard.empty()) m.keyboard.pop();
  }
  return got;
}

TEST(TerminalInput, SplitsOutEachF12WhereItStands) {
  TerminalInput input;
  // The picture has to come out between the two keys, not before or after them.
  EXPECT_EQ(typed(input, U"a\x1b[24~\x1bOQ"), (std::vector<std::string>{"a", "P", "F2"}));
  // The terminal's own F12, where its entry has another.
  input.add_picture_sequence(U"\x1b[[L");
  input.add_picture_sequence(U"x");  // not a sequence: a key of its own
  EXPECT_EQ(typed(input, U"\x1b[[Lx"), (std::vector<std::string>{"P", "x"}));
}

TEST(TerminalInput, CtrlZSuspendsAndNeverReachesTheProgram) {
  TerminalInput input;
  NoHost host;
  Machine m(host, Clock::virtual_from({}));
  TypedQueue queue;
  // True reports a Ctrl-Z among the characters. The literal is in two parts because "\x1ab" would
  // be read as one escape.
  EXPECT_TRUE(
      input.take(U"a\x1a"
                 "b",
                 false, &queue));
  EXPECT_TRUE(input.take(U"\x1b[24~\x1a", true, &queue));  // behind the notice too
  EXPECT_FALSE(input.take(U"c", false, &queue));
  std::vector<uint8_t> characters;
  while (!queue.empty()) {
    queue.hand_on(m, {}, [&] { characters.push_back('P'); });
    while (!m.keyboard.empty()) characters.push_back(m.keyboard.pop().character);
  }
  // One queue lasts over all three calls, and no 0x1A is in it.
  EXPECT_EQ(characters, (std::vector<uint8_t>{'a', 'b', 'P', 'c'}));
}

TEST(TerminalInput, BehindTheNoticeOnlyCtrlCGoesOn) {
  TerminalInput input;
  EXPECT_EQ(typed(input, U"ab\x1bOQ", true), std::vector<std::string>{});
  EXPECT_EQ(typed(input, U"a\x1b[24~", true), std::vector<std::string>{"P"});
}

}  // namespace
}  // namespace movilex
