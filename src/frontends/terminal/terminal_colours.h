#pragma once
// The adapter's 16 colours on a terminal. Where the terminal takes exact
// colours they are the CGA's own; elsewhere the 16 ANSI colours stand in,
// taken in the CGA's order (whose 1 is blue, where ANSI's 1 is red).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace movilex {

enum class ColourDepth {
  NONE,        // no colour: backgrounds as reverse video, bright as bold
  MONOCHROME,  // colours declined (NO_COLOR): what the PC's monochrome display showed
  EIGHT,       // the 8 ANSI colours; bright foregrounds as bold
  SIXTEEN,     // the 16 ANSI colours
  REDEFINED,   // 16 entries of the terminal's palette set to the CGA colours
  DIRECT,      // the terminal takes RGB values (terminfo RGB)
};

struct TerminalColourTraits {
  bool has_colours = false;
  int colours = 0;             // terminfo colors
  bool rgb = false;            // terminfo RGB: colour numbers are RGB values
  bool can_change = false;     // terminfo ccc/initc: palette entries can be set
  std::string_view colorterm;  // $COLORTERM
};

// NO_COLOR, set and not empty: the user declines colours, whatever the
// terminal could show.
bool colours_declined(const char* no_color);

// True colour is announced by $COLORTERM ("truecolor" or "24bit") or by the
// terminfo entry. Without an RGB entry, exact colours come from redefining
// palette entries 16 to 31, which the terminal restores when ncurses leaves.
ColourDepth choose_colour_depth(const TerminalColourTraits& t);

// The ANSI colour (0-15) that stands for CGA colour `cga` (0-15).
int ansi_for_cga(int cga);

// The CGA colour (0-15) nearest to an RGB value: for pictures whose colours
// came from the CGA palette and were blended by scaling.
int nearest_cga(uint32_t rgb);

// The grey of the same brightness (its luma, as a monochrome monitor fed
// the colour signal shows it), for pictures when colours are declined.
uint32_t grey_of(uint32_t rgb);
// The greys for a picture's palette when colours are declined: its colours
// in the order of their brightness, spread evenly from black to white, so
// that two colours of nearly the same brightness (the plot's green and
// brown) stay far apart. Equal colours get the same grey. The darkest
// becomes `darkest` and the brightest `brightest`, the others evenly
// between them: in the terminal's own background and foreground the
// picture stands on the same ground as the text around it, even where the
// terminal is dark on light.
std::vector<uint32_t> greys_apart(const std::vector<uint32_t>& palette, uint32_t darkest = 0x000000,
                                  uint32_t brightest = 0xFFFFFF);

// The colour of a text attribute: foreground the low nibble, background
// bits 4-6, bit 7 blink (the adapter's default, not bright backgrounds).
struct TextColours {
  uint8_t foreground = 7;
  uint8_t background = 0;
  bool blink = false;
};
TextColours colours_of_attribute(uint8_t attribute);

// The terminal's own colours, which show the PC's normal attribute (see
// ColourPairs), are set to its light grey on black for the session (OSC 10
// and 11): many terminals come dark on light. They are asked first (OSC 10
// and 11 with "?") and set back to the answer at the end; a terminal that
// does not tell them keeps them. Not on the Linux console, which is grey on
// black already and would print the sequence, nor without colours.
bool sets_own_colours(ColourDepth depth, std::string_view term);
std::string own_colours_sequence();
// The question, ending with the device attributes request that every
// terminal answers, after the others.
std::string_view own_colours_query();
// What sets the colours back as the terminal answered the question, or
// nothing when it did not tell both.
std::optional<std::string> own_colours_restore(std::string_view reply);
// The colours it answered as RGB values, or nothing when it did not tell
// both in a form of X's colour names read here (rgb:R/G/B, #RGB), or told
// the same colour twice, in which nothing could be seen.
struct OwnColours {
  uint32_t foreground = 0, background = 0;
};
std::optional<OwnColours> own_colours_answered(std::string_view reply);

// Colour pairs for CGA foreground/background combinations, made on first
// use (a screen needs only a few of the 256). The PC's normal attribute,
// light grey on black, is pair 0, the terminal's own colours (ncurses'
// use_default_colors), so that the bulk of a screen needs no colour codes.
// Needs ncurses started with colours.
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
