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
  struct Case {
    std::string_view bytes;
    bool answered, sixel, kitty;
  };
  const Case cases[] = {
      {"\x1b[?62;4;22c", true, true, false},  // a VT340-like terminal with sixel
      {"\x1b[?4;1c", true, true, false},
      {"\x1b[?62;22c", true, false, false},     // no sixel
      {"\x1b[?64;14;44c", true, false, false},  // 14 and 44 contain a 4, but are not 4
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62;c", true, false, true},
      {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62c", true, false, false},
      {"\x1b_Gi=31;OK\x1b\\", false, false, true},  // the attributes are yet to come
      {"\x1b[?62;4", false, false, false},          // cut off
      {"ab\x1b[?1;2;4cxy", true, true, false},      // typed keys around it
      {"", false, false, false},
  };
  for (const Case& c : cases) {
    const ProbeReply r = parse_probe_reply(c.bytes);
    EXPECT_EQ(r.answered, c.answered) << c.bytes.substr(1);
    EXPECT_EQ(r.sixel, c.sixel) << c.bytes.substr(1);
    EXPECT_EQ(r.kitty, c.kitty) << c.bytes.substr(1);
  }
}

TEST(GraphicsProbe, SixelDisplayModeAndCellSize) {
  const ProbeReply set = parse_probe_reply("\x1b[?80;1$y\x1b[6;20;10t\x1b[?62;4c");
  EXPECT_EQ(set.sixel_display_mode, true);
  EXPECT_EQ(set.cell_width, 10);
  EXPECT_EQ(set.cell_height, 20);
  EXPECT_EQ(parse_probe_reply("\x1b[?80;2$y\x1b[?62;4c").sixel_display_mode, false);
  const ProbeReply unknown = parse_probe_reply("\x1b[?80;0$y\x1b[?62;4c");
  EXPECT_FALSE(unknown.sixel_display_mode.has_value());
  EXPECT_EQ(unknown.cell_width, 0);
}

TEST(GraphicsProbe, Choice) {
  auto reply = [](bool sixel, bool kitty) {
    ProbeReply r;
    r.answered = true;
    r.sixel = sixel;
    r.kitty = kitty;
    return r;
  };
  const ProbeReply sixel = reply(true, false);
  const ProbeReply kitty_and_sixel = reply(true, true);
  const ProbeReply neither = reply(false, false);
  struct Case {
    GraphicsEnvironment env;
    GraphicsProtocol protocol;
  };
  const Case cases[] = {
      {{"", "xterm-256color", false, sixel, false, false}, GraphicsProtocol::SIXEL},
      {{"", "xterm-kitty", false, kitty_and_sixel, false, false}, GraphicsProtocol::KITTY},
      {{"", "xterm-256color", false, neither, true, false}, GraphicsProtocol::SYMBOLS},
      // No answer: the database decides.
      {{"", "xterm-256color", false, std::nullopt, true, false}, GraphicsProtocol::SIXEL},
      {{"", "xterm-kitty", false, std::nullopt, true, true}, GraphicsProtocol::KITTY},
      {{"", "dumb", false, std::nullopt, false, false}, GraphicsProtocol::SYMBOLS},
      // Multiplexers drop images: symbols whatever the terminal outside says.
      {{"", "tmux-256color", false, sixel, true, true}, GraphicsProtocol::SYMBOLS},
      {{"", "screen-256color", false, sixel, true, true}, GraphicsProtocol::SYMBOLS},
      {{"", "xterm-256color", true, sixel, true, true}, GraphicsProtocol::SYMBOLS},
      // Forced, also inside tmux; an unknown value is ignored.
      {{"sixel", "tmux-256color", true, std::nullopt, false, false}, GraphicsProtocol::SIXEL},
      {{"kitty", "xterm", false, neither, false, false}, GraphicsProtocol::KITTY},
      {{"symbols", "xterm-kitty", false, kitty_and_sixel, true, true}, GraphicsProtocol::SYMBOLS},
      {{"pixels", "xterm", false, sixel, false, false}, GraphicsProtocol::SIXEL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choose_graphics_protocol(c.env), c.protocol) << c.env.forced << " " << c.env.term;
  }
}

TEST(GraphicsProbe, NoProbeWhenForcedOrInsideAMultiplexer) {
  EXPECT_TRUE(probe_needed({"", "xterm-256color", false, {}, false, false}));
  EXPECT_TRUE(probe_needed({"pixels", "xterm-256color", false, {}, false, false}));
  EXPECT_FALSE(probe_needed({"symbols", "xterm-256color", false, {}, false, false}));
  EXPECT_FALSE(probe_needed({"", "screen", false, {}, false, false}));
  EXPECT_FALSE(probe_needed({"", "xterm-256color", true, {}, false, false}));
}

TEST(GraphicsProbe, NoTerminalNoProbe) {
  // Standard input of a test run is no terminal to ask.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_FALSE(probe_terminal(fds[0], fds[1], 50).has_value());
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace movilex
