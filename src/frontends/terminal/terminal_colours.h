#pragma once
// The adapter's 16 colours on a terminal. Where the terminal takes exact
// colours they are the CGA's own; elsewhere the 16 ANSI colours stand in,
// taken in the CGA's order (whose 1 is blue, where ANSI's 1 is red).

#include <cstdint>
#include <string_view>

namespace movilex {

enum class ColourDepth {
  NONE,       // no colour: backgrounds as reverse video, bright as bold
  EIGHT,      // the 8 ANSI colours; bright foregrounds as bold
  SIXTEEN,    // the 16 ANSI colours
  REDEFINED,  // 16 entries of the terminal's palette set to the CGA colours
  DIRECT,     // the terminal takes RGB values (terminfo RGB)
};

struct TerminalColourTraits {
  bool has_colours = false;
  int colours = 0;             // terminfo colors
  bool rgb = false;            // terminfo RGB: colour numbers are RGB values
  bool can_change = false;     // terminfo ccc/initc: palette entries can be set
  std::string_view colorterm;  // $COLORTERM
};

// True colour is announced by $COLORTERM ("truecolor" or "24bit") or by the
// terminfo entry. Without an RGB entry, exact colours come from redefining
// palette entries 16 to 31, which the terminal restores when ncurses leaves.
ColourDepth choose_colour_depth(const TerminalColourTraits& t);

// The ANSI colour (0-15) that stands for CGA colour `cga` (0-15).
int ansi_for_cga(int cga);

// The CGA colour (0-15) nearest to an RGB value: for pictures whose colours
// came from the CGA palette and were blended by scaling.
int nearest_cga(uint32_t rgb);

// The colour of a text attribute: foreground the low nibble, background
// bits 4-6, bit 7 blink (the adapter's default, not bright backgrounds).
struct TextColours {
  uint8_t foreground = 7;
  uint8_t background = 0;
  bool blink = false;
};
TextColours colours_of_attribute(uint8_t attribute);

// Colour pairs for CGA foreground/background combinations, made on first
// use (a screen needs only a few of the 256). Needs ncurses started with
// colours.
class ColourPairs {
 public:
  // After start_color(): sets up the palette entries where that is the way.
  void start(ColourDepth depth, int max_pairs);
  ColourDepth depth() const { return depth_; }

  // The pair number and the extra ncurses attributes (bold, reverse) that
  // show CGA colour `fg` on `bg`.
  struct Style {
    int pair = 0;
    uint32_t attributes = 0;
  };
  Style style(int fg, int bg);

 private:
  ColourDepth depth_ = ColourDepth::NONE;
  int max_pairs_ = 0;
  int next_pair_ = 1;
  int pairs_[16][16] = {};
};

}  // namespace movilex
