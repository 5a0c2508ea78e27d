/*
 * Checks the byte strings that switch the session's modes on and off and that restore the terminal
 * in an emergency. A made-up terminfo entry takes the place of the real lookup, so no terminal is
 * opened and each capability can be recognised in the result.
 */
#include "frontends/terminal/terminal_session.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace movilex {
namespace {

// An entry with every string the session sends, each its name in brackets.
std::string_view fake_capability(const char* name) {
  // Static because the views returned point into these strings and must outlive the call.
  static const std::map<std::string, std::string> entry = {
      {"smkx", "<smkx>"}, {"rmkx", "<rmkx>"},   {"sgr0", "<sgr0>"},   {"op", "<op>"},
      {"oc", "<oc>"},     {"cnorm", "<cnorm>"}, {"rmcup", "<rmcup>"},
  };
  const auto found = entry.find(name);
  return found == entry.end() ? std::string_view{} : std::string_view(found->second);
}

TEST(TerminalSession, ModesOnAndOff) {
  EXPECT_EQ(modes_on(fake_capability), "<smkx>\x1b[?1036s\x1b[?1036h");
  EXPECT_EQ(modes_off(fake_capability), "<rmkx>\x1b[?1036l\x1b[?1036r");
  // An entry without a keypad mode still gets Alt as an escape.
  EXPECT_EQ(modes_on([](const char*) { return std::string_view{}; }), "\x1b[?1036s\x1b[?1036h");
}

TEST(TerminalSession, TheEmergencyBytesGiveBackWhatWasTaken) {
  const struct {
    const char* removal;
    bool redefined;
    const char* colours_back;
    std::string want;
  } cases[] = {
      {"", false, "", "<rmkx>\x1b[?1036l\x1b[?1036r<sgr0><op><cnorm><rmcup>"},
      {"<kitty>", true, "", "<kitty><rmkx>\x1b[?1036l\x1b[?1036r<sgr0><op><oc><cnorm><rmcup>"},
      {"", false, "<colours>", "<rmkx>\x1b[?1036l\x1b[?1036r<sgr0><op><cnorm><rmcup><colours>"},
  };
  // The cases show that "oc" is sent only for a redefined palette, that the image removal comes
  // first, and that the terminal's own colours follow even "rmcup".
  for (const auto& c : cases) {
    EXPECT_EQ(emergency_sequence(fake_capability, c.removal, c.redefined, c.colours_back), c.want);
  }
}

}  // namespace
}  // namespace movilex
