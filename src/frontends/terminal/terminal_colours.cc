#include "frontends/terminal/terminal_colours.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <utility>

#include "frontends/terminal/curses_api.h"
#include "render/cga_palette.h"

namespace movilex {

namespace {

// CGA order: black blue green cyan red magenta brown light-grey, then the
// bright eight. ANSI order: black red green yellow blue magenta cyan white.
constexpr std::array<int, 16> ANSI_FOR_CGA{0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// First palette entry redefined to the CGA colours: above the 16 the
// terminal's theme owns.
constexpr int REDEFINED_BASE = 16;

// Attribute 07h: light grey on black.
constexpr int NORMAL_FOREGROUND = 7;
constexpr int NORMAL_BACKGROUND = 0;

int red(uint32_t rgb) {
  return int(rgb >> 16) & 0xFF;
}
int green(uint32_t rgb) {
  return int(rgb >> 8) & 0xFF;
}
int blue(uint32_t rgb) {
  return int(rgb) & 0xFF;
}

// A direct-colour terminfo entry treats the colour numbers below 8 (or 16)
// as the ANSI colours, so black, RGB 0, would become the theme's black,
// often a grey. One step of green above it is black to the eye.
int direct_value(uint32_t rgb) {
  return rgb < 256 ? 0x000100 : int(rgb);
}

}  // namespace

bool colours_declined(const char* no_color) {
  return no_color != nullptr && *no_color != '\0';
}

ColourDepth choose_colour_depth(const TerminalColourTraits& t) {
  if (!t.has_colours || t.colours < 8) return ColourDepth::NONE;
  if (t.rgb && t.colours >= 0x1000000) return ColourDepth::DIRECT;
  const bool true_colour = t.colorterm == "truecolor" || t.colorterm == "24bit";
  if (true_colour && t.can_change && t.colours >= REDEFINED_BASE + 16) {
    return ColourDepth::REDEFINED;
  }
  if (t.colours >= 16) return ColourDepth::SIXTEEN;
  return ColourDepth::EIGHT;
}

int ansi_for_cga(int cga) {
  return ANSI_FOR_CGA[cga & 15];
}

int nearest_cga(uint32_t rgb) {
  int best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (int c = 0; c < 16; ++c) {
    const uint32_t p = CGA_PALETTE[c];
    const int dr = red(rgb) - red(p), dg = green(rgb) - green(p), db = blue(rgb) - blue(p);
    const int d = dr * dr + dg * dg + db * db;
    if (d < best_distance) best = c, best_distance = d;
  }
  return best;
}

uint32_t grey_of(uint32_t rgb) {
  const auto level = uint32_t((299 * red(rgb) + 587 * green(rgb) + 114 * blue(rgb) + 500) / 1000);
  return level << 16 | level << 8 | level;
}

std::vector<uint32_t> greys_apart(const std::vector<uint32_t>& palette, uint32_t darkest,
                                  uint32_t brightest) {
  auto brighter = [](uint32_t a, uint32_t b) {
    return std::pair(grey_of(a), a) < std::pair(grey_of(b), b);
  };
  std::vector<uint32_t> order = palette;
  std::sort(order.begin(), order.end(), brighter);
  order.erase(std::unique(order.begin(), order.end()), order.end());
  std::vector<uint32_t> greys;
  for (const uint32_t colour : palette) {
    const auto rank =
        uint32_t(std::lower_bound(order.begin(), order.end(), colour, brighter) - order.begin());
    const int steps = std::max(int(order.size()) - 1, 1);
    uint32_t grey = 0;
    for (const int shift : {16, 8, 0}) {
      const int dark = int(darkest >> shift) & 0xFF, bright = int(brightest >> shift) & 0xFF;
      grey |= uint32_t(dark + (bright - dark) * int(rank) / steps) << shift;
    }
    greys.push_back(grey);
  }
  return greys;
}

TextColours colours_of_attribute(uint8_t attribute) {
  return {uint8_t(attribute & 0x0F), uint8_t((attribute >> 4) & 0x07), (attribute & 0x80) != 0};
}

bool sets_own_colours(ColourDepth depth, std::string_view term) {
  return depth != ColourDepth::NONE && !term.starts_with("linux");
}

std::string own_colours_sequence() {
  auto x_colour = [](uint32_t rgb) {
    char text[24];
    std::snprintf(text, sizeof text, "rgb:%02x/%02x/%02x", red(rgb), green(rgb), blue(rgb));
    return std::string(text);
  };
  return "\x1b]10;" + x_colour(CGA_PALETTE[NORMAL_FOREGROUND]) + "\x1b\\\x1b]11;" +
         x_colour(CGA_PALETTE[NORMAL_BACKGROUND]) + "\x1b\\";
}

std::string_view own_colours_query() {
  return "\x1b]10;?\x1b\\\x1b]11;?\x1b\\\x1b[c";
}

namespace {

// The colours of OSC 10 ; colour ST and OSC 11 ; colour ST in a reply, each
// ended by ST or BEL; nothing unless both are there.
std::optional<std::pair<std::string_view, std::string_view>> answered(std::string_view reply) {
  auto answer = [&](std::string_view head) -> std::optional<std::string_view> {
    const std::size_t start = reply.find(head);
    if (start == std::string_view::npos) return std::nullopt;
    const std::size_t from = start + head.size();
    const std::size_t end = reply.find_first_of("\x07\x1b", from);
    if (end == std::string_view::npos || end == from) return std::nullopt;
    const std::string_view colour = reply.substr(from, end - from);
    // Only what a colour is spelt with goes back to the terminal.
    for (const char c : colour) {
      if (uint8_t(c) < 0x20 || uint8_t(c) >= 0x7F) return std::nullopt;
    }
    return colour;
  };
  const auto foreground = answer("\x1b]10;"), background = answer("\x1b]11;");
  if (!foreground || !background || *foreground == "?" || *background == "?") return std::nullopt;
  return std::pair(*foreground, *background);
}

// 1 to 4 hex digits, all of `text`.
std::optional<unsigned> hex_digits(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  unsigned value = 0;
  for (const char c : text) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + unsigned(digit);
  }
  return value;
}

// X's two spellings: rgb:R/G/B, each a fraction of its digits' full scale,
// and the older #RGB, each component the high bits.
std::optional<uint32_t> x_colour_value(std::string_view colour) {
  std::array<std::string_view, 3> parts;
  bool scaled = true;
  if (colour.starts_with("rgb:")) {
    colour.remove_prefix(4);
    for (std::size_t i = 0; i < 3; ++i) {
      const std::size_t slash = i < 2 ? colour.find('/') : colour.size();
      if (slash == std::string_view::npos) return std::nullopt;
      parts[i] = colour.substr(0, slash);
      colour.remove_prefix(std::min(colour.size(), slash + 1));
    }
  } else if (colour.starts_with('#') && colour.size() > 1 && (colour.size() - 1) % 3 == 0) {
    colour.remove_prefix(1);
    const std::size_t n = colour.size() / 3;
    for (std::size_t i = 0; i < 3; ++i) parts[i] = colour.substr(i * n, n);
    scaled = false;
  } else {
    return std::nullopt;
  }
  uint32_t rgb = 0;
  for (const std::string_view part : parts) {
    const std::optional<unsigned> value = hex_digits(part);
    if (!value) return std::nullopt;
    const unsigned bits = 4 * unsigned(part.size());
    const unsigned full = (1u << bits) - 1;
    const unsigned level = scaled      ? (*value * 255 + full / 2) / full
                           : bits >= 8 ? *value >> (bits - 8)
                                       : *value << (8 - bits);
    rgb = rgb << 8 | level;
  }
  return rgb;
}

}  // namespace

std::optional<std::string> own_colours_restore(std::string_view reply) {
  const auto colours = answered(reply);
  if (!colours) return std::nullopt;
  return "\x1b]10;" + std::string(colours->first) + "\x1b\\\x1b]11;" +
         std::string(colours->second) + "\x1b\\";
}

std::optional<OwnColours> own_colours_answered(std::string_view reply) {
  const auto colours = answered(reply);
  if (!colours) return std::nullopt;
  const std::optional<uint32_t> foreground = x_colour_value(colours->first),
                                background = x_colour_value(colours->second);
  if (!foreground || !background || *foreground == *background) return std::nullopt;
  return OwnColours{*foreground, *background};
}

void ColourPairs::start(ColourDepth depth, int max_pairs) {
  depth_ = depth;
  max_pairs_ = max_pairs;
  next_pair_ = 1;
  for (auto& row : pairs_) {
    for (int& p : row) p = 0;
  }
  if (depth_ == ColourDepth::REDEFINED) {
    // init_color takes each component in thousandths, which the terminfo
    // entry turns back into 0-255 rounding down: rounding up here brings
    // back the exact value.
    auto thousandths = [](int component) { return short((component * 1000 + 254) / 255); };
    for (int c = 0; c < 16; ++c) {
      const uint32_t rgb = CGA_PALETTE[c];
      init_color(short(REDEFINED_BASE + c), thousandths(red(rgb)), thousandths(green(rgb)),
                 thousandths(blue(rgb)));
    }
  }
}

ColourPairs::Style ColourPairs::style(int fg, int bg) {
  fg &= 15, bg &= 15;
  Style s;
  if (depth_ == ColourDepth::MONOCHROME) {
    // Intensity as bold; the monochrome display's reverse video, dark on
    // light grey, as reverse; every other colour plain. Dark grey, which
    // the program's text never uses, stays darker than plain: the symbol
    // plot's grid lines.
    if (fg == 8 && (bg & 7) != 7) {
      s.attributes |= A_DIM;
    } else if (fg & 8) {
      s.attributes |= A_BOLD;
    }
    if ((fg & 7) == 0 && (bg & 7) == 7) s.attributes |= A_REVERSE;
    return s;
  }
  if (depth_ == ColourDepth::NONE) {
    if (bg != 0) s.attributes |= A_REVERSE;
    if (fg & 8) s.attributes |= A_BOLD;
    return s;
  }
  if (depth_ == ColourDepth::EIGHT) {
    if (fg & 8) s.attributes |= A_BOLD;
    fg &= 7, bg &= 7;
  }
  // The PC's normal colours are the terminal's own, pair 0.
  if (fg == NORMAL_FOREGROUND && bg == NORMAL_BACKGROUND) return s;
  int& pair = pairs_[fg][bg];
  if (pair == 0 && next_pair_ < max_pairs_) {
    int f = 0, b = 0;
    switch (depth_) {
      case ColourDepth::DIRECT:
        f = direct_value(CGA_PALETTE[fg]);
        b = direct_value(CGA_PALETTE[bg]);
        break;
      case ColourDepth::REDEFINED:
        f = REDEFINED_BASE + fg;
        b = REDEFINED_BASE + bg;
        break;
      default:
        f = ansi_for_cga(fg);
        b = ansi_for_cga(bg);
        break;
    }
    if (init_extended_pair(next_pair_, f, b) == OK) pair = next_pair_++;
  }
  s.pair = pair;
  return s;
}

}  // namespace movilex
