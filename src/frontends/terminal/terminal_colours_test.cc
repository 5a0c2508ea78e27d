#include "frontends/terminal/terminal_colours.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "frontends/terminal/curses_api.h"
#include "render/cga_palette.h"

namespace movilex {
namespace {

TEST(TerminalColours, AnsiColoursInCgaOrder) {
  // CGA: black blue green cyan red magenta brown grey, then bright.
  // ANSI: black red green yellow blue magenta cyan white, then bright.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int cga = 0; cga < 16; ++cga) EXPECT_EQ(ansi_for_cga(cga), expected[cga]) << cga;
}

TEST(TerminalColours, DepthFromTheTerminal) {
  struct Case {
    TerminalColourTraits traits;
    ColourDepth depth;
  };
  const Case cases[] = {
      {{false, 0, false, false, ""}, ColourDepth::NONE},
      {{true, 8, false, false, ""}, ColourDepth::EIGHT},
      {{true, 16, false, false, ""}, ColourDepth::SIXTEEN},
      {{true, 256, false, true, ""}, ColourDepth::SIXTEEN},  // settable, but no true colour said
      {{true, 256, false, true, "truecolor"}, ColourDepth::REDEFINED},
      {{true, 256, false, true, "24bit"}, ColourDepth::REDEFINED},
      {{true, 256, false, false, "truecolor"}, ColourDepth::SIXTEEN},  // tmux: not settable
      {{true, 16, false, true, "truecolor"}, ColourDepth::SIXTEEN},    // too few entries
      {{true, 0x1000000, true, false, ""}, ColourDepth::DIRECT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choose_colour_depth(c.traits), c.depth)
        << c.traits.colours << " " << c.traits.colorterm;
  }
}

// The terminal's own colours become the PC's light grey on black for the
// session wherever there are colours to set and the terminal is not the
// Linux console.
TEST(TerminalColours, TheTerminalsOwnColoursAreTheNormalAttributes) {
  EXPECT_EQ(own_colours_sequence(), "\x1b]10;rgb:aa/aa/aa\x1b\\\x1b]11;rgb:00/00/00\x1b\\");
  for (ColourDepth d :
       {ColourDepth::EIGHT, ColourDepth::SIXTEEN, ColourDepth::REDEFINED, ColourDepth::DIRECT}) {
    EXPECT_TRUE(sets_own_colours(d, "xterm-256color"));
    EXPECT_FALSE(sets_own_colours(d, "linux"));
    EXPECT_FALSE(sets_own_colours(d, "linux-16color"));
  }
  EXPECT_FALSE(sets_own_colours(ColourDepth::NONE, "xterm"));
}

// The colours the terminal answered go back at the end, as it spelt them;
// where it did not tell both, nothing is set back (nor set at the start).
TEST(TerminalColours, TheAnsweredColoursAreSetBack) {
  EXPECT_TRUE(own_colours_query().starts_with("\x1b]10;?\x1b\\\x1b]11;?\x1b\\"));
  EXPECT_TRUE(own_colours_query().ends_with("\x1b[c"));
  const struct {
    std::string_view reply;
    std::optional<std::string> back;
  } cases[] = {
      {"\x1b]10;rgb:0000/0000/0000\x1b\\\x1b]11;rgb:ffff/ffff/dddd\x1b\\\x1b[?62;4c",
       "\x1b]10;rgb:0000/0000/0000\x1b\\\x1b]11;rgb:ffff/ffff/dddd\x1b\\"},
      // Ended by BEL, as some terminals answer.
      {"\x1b]11;rgb:1/2/3\x07\x1b]10;#ffffff\x07\x1b[?1;2c",
       "\x1b]10;#ffffff\x1b\\\x1b]11;rgb:1/2/3\x1b\\"},
      {"\x1b]10;rgb:0/0/0\x1b\\\x1b[?62c", std::nullopt},  // one of the two only
      {"\x1b[?62;4c", std::nullopt},                       // neither
      {"\x1b]10;\x1b\\\x1b]11;rgb:0/0/0\x1b\\\x1b[?62c", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(own_colours_restore(c.reply), c.back) << c.reply.substr(1);
}

// Under NO_COLOR the answer is only read, for the pictures' greys.
TEST(TerminalColours, TheAnsweredColoursAsRgbValues) {
  const struct {
    std::string_view reply;
    std::optional<OwnColours> colours;
  } cases[] = {
      // xterm's answer, dark on white: four digits a component.
      {"\x1b]10;rgb:0000/0000/0000\x1b\\\x1b]11;rgb:ffff/ffff/ffff\x1b\\\x1b[?63;4c",
       OwnColours{0x000000, 0xFFFFFF}},
      // Fewer digits are a fraction of their own full scale; #RGB takes the
      // high bits.
      {"\x1b]10;rgb:f/80/abc\x07\x1b]11;#102030\x07\x1b[?1;2c", OwnColours{0xFF80AB, 0x102030}},
      {"\x1b]10;#fff\x07\x1b]11;#000011112222\x07\x1b[?1;2c", OwnColours{0xF0F0F0, 0x001122}},
      // Spellings not read here, the same colour twice, one of the two.
      {"\x1b]10;white\x1b\\\x1b]11;rgb:0/0/0\x1b\\\x1b[?62c", std::nullopt},
      {"\x1b]10;rgb:0/0\x1b\\\x1b]11;rgb:0/0/0\x1b\\\x1b[?62c", std::nullopt},
      {"\x1b]10;rgb:0/0/0/0\x1b\\\x1b]11;rgb:f/f/f\x1b\\\x1b[?62c", std::nullopt},
      {"\x1b]10;rgb:fffff/0/0\x1b\\\x1b]11;rgb:0/0/0\x1b\\\x1b[?62c", std::nullopt},
      {"\x1b]10;#12345\x1b\\\x1b]11;rgb:0/0/0\x1b\\\x1b[?62c", std::nullopt},
      {"\x1b]10;rgb:f/f/f\x1b\\\x1b]11;rgb:ff/ff/ff\x1b\\\x1b[?62c", std::nullopt},
      {"\x1b]10;rgb:0/0/0\x1b\\\x1b[?62c", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<OwnColours> colours = own_colours_answered(c.reply);
    ASSERT_EQ(colours.has_value(), c.colours.has_value()) << c.reply.substr(1);
    if (!colours) continue;
    EXPECT_EQ(colours->foreground, c.colours->foreground) << c.reply.substr(1);
    EXPECT_EQ(colours->background, c.colours->background) << c.reply.substr(1);
  }
}

TEST(TerminalColours, AttributeNibblesAndBlink) {
  const TextColours white_on_blue = colours_of_attribute(0x1F);
  EXPECT_EQ(white_on_blue.foreground, 15);
  EXPECT_EQ(white_on_blue.background, 1);
  EXPECT_FALSE(white_on_blue.blink);
  // Bit 7 blinks; it is not part of the background.
  const TextColours warning = colours_of_attribute(0x8F);
  EXPECT_EQ(warning.foreground, 15);
  EXPECT_EQ(warning.background, 0);
  EXPECT_TRUE(warning.blink);
  EXPECT_EQ(colours_of_attribute(0xF0).background, 7);
}

TEST(TerminalColours, DeclinedColoursShowWhatAMonochromeDisplayShows) {
  EXPECT_FALSE(colours_declined(nullptr));
  EXPECT_FALSE(colours_declined(""));
  EXPECT_TRUE(colours_declined("1"));
  EXPECT_TRUE(colours_declined("0"));  // any value, even this one

  ColourPairs pairs;
  pairs.start(ColourDepth::MONOCHROME, 0);
  struct Case {
    int fg, bg;
    uint32_t attributes;
  };
  const Case cases[] = {
      {7, 0, 0},         {15, 0, A_BOLD}, {14, 1, A_BOLD}, {12, 4, A_BOLD},
      {0, 7, A_REVERSE}, {9, 0, A_BOLD},  {1, 0, 0},       {8, 7, A_BOLD | A_REVERSE},
      {7, 1, 0},         {4, 7, 0},       {8, 0, A_DIM},   {8, 1, A_DIM},
  };
  for (const Case& c : cases) {
    const ColourPairs::Style s = pairs.style(c.fg, c.bg);
    EXPECT_EQ(s.pair, 0) << c.fg << " on " << c.bg;
    EXPECT_EQ(s.attributes, c.attributes) << c.fg << " on " << c.bg;
  }
}

TEST(TerminalColours, GreysKeepTheBrightness) {
  EXPECT_EQ(grey_of(0x000000), 0x000000u);
  EXPECT_EQ(grey_of(0xFFFFFF), 0xFFFFFFu);
  EXPECT_EQ(grey_of(0xFF0000), 0x4C4C4Cu);
  EXPECT_LT(grey_of(CGA_PALETTE[1]), grey_of(CGA_PALETTE[14]));  // blue darker than yellow
}

TEST(TerminalColours, GreysApartKeepTheOrderOfBrightness) {
  // Mode 4's first palette on black: green and brown, nearly as bright,
  // become two greys apart, red below them.
  const std::vector<uint32_t> palette = {CGA_PALETTE[0], CGA_PALETTE[2], CGA_PALETTE[4],
                                         CGA_PALETTE[6]};
  EXPECT_EQ(greys_apart(palette), (std::vector<uint32_t>{0x000000, 0xAAAAAA, 0x555555, 0xFFFFFF}));
  // Red is the darkest, then green, then brown; a colour twice, one grey.
  EXPECT_EQ(greys_apart({CGA_PALETTE[4], CGA_PALETTE[0], CGA_PALETTE[4], CGA_PALETTE[15]}),
            (std::vector<uint32_t>{0x7F7F7F, 0x000000, 0x7F7F7F, 0xFFFFFF}));
  // Between the terminal's own colours, dark on light: black becomes its
  // background, white its foreground.
  EXPECT_EQ(greys_apart(palette, 0xFFFFF0, 0x000030),
            (std::vector<uint32_t>{0xFFFFF0, 0x555570, 0xAAAAB0, 0x000030}));
}

TEST(TerminalColours, NearestCgaColour) {
  for (int c = 0; c < 16; ++c) EXPECT_EQ(nearest_cga(CGA_PALETTE[c]), c);
  EXPECT_EQ(nearest_cga(0x0000A0), 1);  // a blend near blue
  EXPECT_EQ(nearest_cga(0xF0F0F0), 15);
}

}  // namespace
}  // namespace movilex
