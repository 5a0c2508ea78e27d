/*
 * Checks the choice of graphics protocol without a real terminal: canned reply bytes go through
 * the parser, and hand-built environments go through the decision functions. The parser cases
 * cover replies that come whole, cut short or amid typed keys, and the choice cases cover the
 * precedence of forced value, multiplexer, reply and database. The last test hands the probe a
 * pipe, which must yield nothing.
 */
#include "frontends/terminal/graphics_probe.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace movilex {
namespace {

TEST(GraphicsProbe, QueryEndsWithTheDeviceAttributesRequest) {
  const std::string_view q = graphics_probe_query();
  EXPECT_TRUE(q.starts_with("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"));
  EXPECT_TRUE(q.ends_with("\x1b[c"));
}

TEST(GraphicsProbe, Replies) {
  // NONE stands for SYMBOLS, the value a reply keeps when it shows neither sixel nor kitty.
  constexpr GraphicsProtocol NONE = GraphicsProtocol::SYMBOLS, SIXEL = GraphicsProtocol::SIXEL,
                             KITTY = GraphicsProtocol::KITTY;
  struct Case {
    std::string_view bytes;
    bool answered;
    GraphicsProtocol graphics;
  };
  const Case cases[] = {
      {"\x1b[?62;4;22c", true, SIXEL},  // a VT340-like terminal with sixel
      {"\x1b[?4;1c", true, SIXEL},
      {"\x1b[?62;22c", true, NONE},     // no sixel
      {"\x1b[?64;14;44c", true, NONE},  // 14 and 44 contain a 4, but are not 4
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62;c", true, KITTY},
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62;4c", true, KITTY},  // kitty before sixel
      {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62c", true, NONE},
      {"\x1b_Gi=31;OK\x1b\\", false, KITTY},  // the attributes are yet to come
      {"\x1b[?62;4", false, NONE},            // cut off
      {"ab\x1b[?1;2;4cxy", true, SIXEL},      // typed keys around it
      {"", false, NONE},
  };
  for (const Case& c : cases) {
    const ProbeReply r = parse_probe_reply(c.bytes);
    // The two are checked apart: a kitty OK counts before the attributes have come, and the
    // attributes can come without any graphics.
    EXPECT_EQ(r.answered, c.answered) << c.bytes.substr(1);
    EXPECT_EQ(r.graphics, c.graphics) << c.bytes.substr(1);
  }
}

TEST(GraphicsProbe, SixelDisplayModeAndCellSize) {
  // The cell size reply gives the height before the width, so 6;20;10t means cells 10 wide and 20
  // high; unequal numbers make a swap visible.
  const ProbeReply set = parse_probe_reply("\x1b[?80;1$y\x1b[6;20;10t\x1b[?62;4c");
  EXPECT_EQ(set.sixel_display_mode, true);
  EXPECT_EQ(set.cell_width, 10);
  EXPECT_EQ(set.cell_height, 20);
  // State 1 is set and 2 is reset; 0 says the terminal does not know the mode, which must stay
  // apart from false.
  EXPECT_EQ(parse_probe_reply("\x1b[?80;2$y\x1b[?62;4c").sixel_display_mode, false);
  const ProbeReply unknown = parse_probe_reply("\x1b[?80;0$y\x1b[?62;4c");
  EXPECT_FALSE(unknown.sixel_display_mode.has_value());
  EXPECT_EQ(unknown.cell_width, 0);
}

TEST(GraphicsProbe, Choice) {
  constexpr GraphicsProtocol NONE = GraphicsProtocol::SYMBOLS, SIXEL = GraphicsProtocol::SIXEL,
                             KITTY = GraphicsProtocol::KITTY;
  // A reply that has come and differs only in its graphics. With NONE it is still an answer and
  // overrules the database, unlike nullopt, which leaves the choice to the database.
  auto reply = [](GraphicsProtocol graphics) {
    ProbeReply r;
    r.answered = true;
    r.graphics = graphics;
    return r;
  };
  const ProbeReply sixel = reply(SIXEL);
  const ProbeReply kitty = reply(KITTY);
  const ProbeReply neither = reply(NONE);
  struct Case {
    GraphicsEnvironment env;
    GraphicsProtocol protocol;
  };
  const Case cases[] = {
      {{"", "xterm-256color", false, sixel, NONE}, GraphicsProtocol::SIXEL},
      {{"", "xterm-kitty", false, kitty, NONE}, GraphicsProtocol::KITTY},
      {{"", "xterm-256color", false, neither, SIXEL}, GraphicsProtocol::SYMBOLS},
      // No answer: the database decides.
      {{"", "xterm-256color", false, std::nullopt, SIXEL}, GraphicsProtocol::SIXEL},
      {{"", "xterm-kitty", false, std::nullopt, KITTY}, GraphicsProtocol::KITTY},
      {{"", "dumb", false, std::nullopt, NONE}, GraphicsProtocol::SYMBOLS},
      // Multiplexers drop images: symbols whatever the terminal outside says.
      {{"", "tmux-256color", false, sixel, KITTY}, GraphicsProtocol::SYMBOLS},
      {{"", "screen-256color", false, sixel, KITTY}, GraphicsProtocol::SYMBOLS},
      {{"", "xterm-256color", true, sixel, KITTY}, GraphicsProtocol::SYMBOLS},
      // Forced, also inside tmux; an unknown value is ignored.
      {{"sixel", "tmux-256color", true, std::nullopt, NONE}, GraphicsProtocol::SIXEL},
      {{"kitty", "xterm", false, neither, NONE}, GraphicsProtocol::KITTY},
      {{"symbols", "xterm-kitty", false, kitty, KITTY}, GraphicsProtocol::SYMBOLS},
      {{"pixels", "xterm", false, sixel, NONE}, GraphicsProtocol::SIXEL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choose_graphics_protocol(c.env), c.protocol) << c.env.forced << " " << c.env.term;
  }
}

TEST(GraphicsProbe, NoProbeWhenForcedOrInsideAMultiplexer) {
  constexpr GraphicsProtocol NONE = GraphicsProtocol::SYMBOLS;
  EXPECT_TRUE(probe_needed({"", "xterm-256color", false, {}, NONE}));
  // An unknown forced value counts as none, so the terminal still has to be asked.
  EXPECT_TRUE(probe_needed({"pixels", "xterm-256color", false, {}, NONE}));
  EXPECT_FALSE(probe_needed({"symbols", "xterm-256color", false, {}, NONE}));
  EXPECT_FALSE(probe_needed({"", "screen", false, {}, NONE}));
  EXPECT_FALSE(probe_needed({"", "xterm-256color", true, {}, NONE}));
}

TEST(GraphicsProbe, NoTerminalNoProbe) {
  // Standard input of a test run is no terminal to ask.
  int fds[2];
  // A pipe can be read and written like a terminal but has no terminal modes, so the probe must
  // give nothing, not a reply with answered false.
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_FALSE(probe_terminal(fds[0], fds[1], 50).has_value());
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace movilex
