#include "platform/font8x8.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace movilex {
namespace {

bool lit(uint8_t c, int x, int y) {
  return glyph(c)[y] & (0x80 >> x);
}

int lit_count(uint8_t c) {
  int n = 0;
  for (uint8_t row : glyph(c)) n += std::popcount(row);
  return n;
}

enum Edge { TOP, BOTTOM, LEFT, RIGHT };

// The pixels along one edge of a cell, bit i for position i from the top
// or left.
uint8_t edge(uint8_t c, Edge e) {
  uint8_t bits = 0;
  for (int i = 0; i < 8; ++i) {
    bool on = e == TOP      ? lit(c, i, 0)
              : e == BOTTOM ? lit(c, i, 7)
              : e == LEFT   ? lit(c, 0, i)
                            : lit(c, 7, i);
    if (on) bits |= uint8_t(1 << i);
  }
  return bits;
}

constexpr uint8_t SINGLE_LEVEL = 0xC4, DOUBLE_LEVEL = 0xCD;
constexpr uint8_t SINGLE_UPRIGHT = 0xB3, DOUBLE_UPRIGHT = 0xBA;

TEST(FontTest, StraightLinesTileAndSingleSitsInsideDouble) {
  for (uint8_t c : {SINGLE_LEVEL, DOUBLE_LEVEL}) {
    EXPECT_NE(edge(c, LEFT), 0) << int(c);
    EXPECT_EQ(edge(c, LEFT), edge(c, RIGHT)) << int(c);
    EXPECT_EQ(edge(c, TOP), 0) << int(c);
    EXPECT_EQ(edge(c, BOTTOM), 0) << int(c);
  }
  for (uint8_t c : {SINGLE_UPRIGHT, DOUBLE_UPRIGHT}) {
    EXPECT_NE(edge(c, TOP), 0) << int(c);
    EXPECT_EQ(edge(c, TOP), edge(c, BOTTOM)) << int(c);
    EXPECT_EQ(edge(c, LEFT), 0) << int(c);
    EXPECT_EQ(edge(c, RIGHT), 0) << int(c);
  }
  // A double line is two strokes with a gap, and a single arm that meets it
  // lands in that gap, not beside the pair.
  for (auto [single, pair] : {std::pair{edge(SINGLE_LEVEL, LEFT), edge(DOUBLE_LEVEL, LEFT)},
                              std::pair{edge(SINGLE_UPRIGHT, TOP), edge(DOUBLE_UPRIGHT, TOP)}}) {
    EXPECT_EQ(single & pair, 0);
    EXPECT_LT(std::countr_zero(pair), std::countr_zero(single));
    EXPECT_GT(std::bit_width(unsigned(pair)), std::bit_width(unsigned(single)));
  }
}

// Line kinds of the four arms (0 none, 1 single, 2 double) and the number of
// separate strokes: two for a straight double line or a double corner, three
// for a double tee, four for the double cross, and two where a single arm
// ends at the side of a double line, whose far stroke stands apart. Where a
// single line crosses or turns, everything joins.
struct Box {
  uint8_t code;
  int up, down, left, right, strokes;
};

constexpr Box BOXES[] = {
    {0xB3, 1, 1, 0, 0, 1}, {0xB4, 1, 1, 1, 0, 1}, {0xB5, 1, 1, 2, 0, 1}, {0xB6, 2, 2, 1, 0, 2},
    {0xB7, 0, 2, 1, 0, 1}, {0xB8, 0, 1, 2, 0, 1}, {0xB9, 2, 2, 2, 0, 3}, {0xBA, 2, 2, 0, 0, 2},
    {0xBB, 0, 2, 2, 0, 2}, {0xBC, 2, 0, 2, 0, 2}, {0xBD, 2, 0, 1, 0, 1}, {0xBE, 1, 0, 2, 0, 1},
    {0xBF, 0, 1, 1, 0, 1}, {0xC0, 1, 0, 0, 1, 1}, {0xC1, 1, 0, 1, 1, 1}, {0xC2, 0, 1, 1, 1, 1},
    {0xC3, 1, 1, 0, 1, 1}, {0xC4, 0, 0, 1, 1, 1}, {0xC5, 1, 1, 1, 1, 1}, {0xC6, 1, 1, 0, 2, 1},
    {0xC7, 2, 2, 0, 1, 2}, {0xC8, 2, 0, 0, 2, 2}, {0xC9, 0, 2, 0, 2, 2}, {0xCA, 2, 0, 2, 2, 3},
    {0xCB, 0, 2, 2, 2, 3}, {0xCC, 2, 2, 0, 2, 3}, {0xCD, 0, 0, 2, 2, 2}, {0xCE, 2, 2, 2, 2, 4},
    {0xCF, 1, 0, 2, 2, 2}, {0xD0, 2, 0, 1, 1, 1}, {0xD1, 0, 1, 2, 2, 2}, {0xD2, 0, 2, 1, 1, 1},
    {0xD3, 2, 0, 0, 1, 1}, {0xD4, 1, 0, 0, 2, 1}, {0xD5, 0, 1, 0, 2, 1}, {0xD6, 0, 2, 0, 1, 1},
    {0xD7, 2, 2, 1, 1, 1}, {0xD8, 1, 1, 2, 2, 1}, {0xD9, 1, 0, 1, 0, 1}, {0xDA, 0, 1, 0, 1, 1},
};

// Groups of lit pixels that touch side by side.
int strokes(uint8_t c) {
  bool seen[8][8] = {};
  int groups = 0;
  for (int y0 = 0; y0 < 8; ++y0) {
    for (int x0 = 0; x0 < 8; ++x0) {
      if (!lit(c, x0, y0) || seen[y0][x0]) continue;
      ++groups;
      std::vector<std::pair<int, int>> todo{{x0, y0}};
      seen[y0][x0] = true;
      while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx > 7 || ny > 7 || seen[ny][nx] || !lit(c, nx, ny)) continue;
          seen[ny][nx] = true;
          todo.push_back({nx, ny});
        }
      }
    }
  }
  return groups;
}

// Every arm leaves its cell exactly where the straight line of its kind
// enters the next one, so boxes close without gaps or steps.
TEST(FontTest, LineCharactersMeetTheirNeighboursAtTheEdges) {
  auto expected = [](int kind, uint8_t single, uint8_t pair, Edge e) -> uint8_t {
    return kind == 0 ? 0 : edge(kind == 1 ? single : pair, e);
  };
  for (const Box& b : BOXES) {
    SCOPED_TRACE(testing::Message() << "character 0x" << std::hex << int(b.code));
    EXPECT_EQ(edge(b.code, TOP), expected(b.up, SINGLE_UPRIGHT, DOUBLE_UPRIGHT, BOTTOM));
    EXPECT_EQ(edge(b.code, BOTTOM), expected(b.down, SINGLE_UPRIGHT, DOUBLE_UPRIGHT, TOP));
    EXPECT_EQ(edge(b.code, LEFT), expected(b.left, SINGLE_LEVEL, DOUBLE_LEVEL, RIGHT));
    EXPECT_EQ(edge(b.code, RIGHT), expected(b.right, SINGLE_LEVEL, DOUBLE_LEVEL, LEFT));
    // No stubs or gaps inside: the strokes join where they should.
    EXPECT_EQ(strokes(b.code), b.strokes);
  }
}

Glyph mirrored(const Glyph& g) {
  Glyph m{};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (g[y] & (0x80 >> x)) m[y] |= uint8_t(1 << x);
  return m;
}

TEST(FontTest, RightHandCornersAndTeesMirrorTheLeftHandOnes) {
  constexpr std::pair<uint8_t, uint8_t> PAIRS[] = {
      {0xC9, 0xBB}, {0xC8, 0xBC}, {0xDA, 0xBF}, {0xC0, 0xD9}, {0xCC, 0xB9}, {0xC3, 0xB4},
      {0xC6, 0xB5}, {0xC7, 0xB6}, {0xD5, 0xB8}, {0xD6, 0xB7}, {0xD4, 0xBE}, {0xD3, 0xBD},
  };
  for (auto [left, right] : PAIRS) EXPECT_EQ(mirrored(glyph(left)), glyph(right)) << int(left);
}

TEST(FontTest, DoubleCornerLeavesNothingOutsideItsOuterStroke) {
  const int outer_row = std::countr_zero(unsigned(edge(DOUBLE_LEVEL, LEFT)));
  const int outer_column = std::countr_zero(unsigned(edge(DOUBLE_UPRIGHT, TOP)));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (y < outer_row || x < outer_column) {
        EXPECT_FALSE(lit(0xC9, x, y)) << x << "," << y;
      }
  EXPECT_TRUE(lit(0xC9, outer_column, outer_row));
}

TEST(FontTest, ShadesAndBlocks) {
  // Shades tile: every row repeats two rows down, and each row's halves match.
  for (uint8_t c : std::to_array<uint8_t>({0xB0, 0xB1, 0xB2})) {
    for (int y = 0; y < 8; ++y) {
      EXPECT_EQ(glyph(c)[y], glyph(c)[(y + 2) % 8]) << int(c);
      EXPECT_EQ(glyph(c)[y] >> 4, glyph(c)[y] & 0x0F) << int(c);
    }
  }
  EXPECT_EQ(lit_count(0xB0), 16);
  EXPECT_EQ(lit_count(0xB1), 32);
  EXPECT_EQ(lit_count(0xB2), 48);

  const std::map<uint8_t, Glyph> blocks = {
      {0xDB, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {0xDC, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
      {0xDD, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},
      {0xDE, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
      {0xDF, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
  };
  for (const auto& [c, expected] : blocks) EXPECT_EQ(glyph(c), expected) << int(c);
}

TEST(FontTest, OnlyTheBlanksAreBlankAndEveryOtherPatternIsItsOwn) {
  std::map<Glyph, int> seen;
  for (int c = 0; c < 256; ++c) {
    const bool blank = c == 0 || c == ' ' || c == 0xFF;
    if (blank) {
      EXPECT_EQ(lit_count(uint8_t(c)), 0) << c;
      continue;
    }
    EXPECT_GT(lit_count(uint8_t(c)), 0) << c;
    auto [it, fresh] = seen.emplace(glyph(uint8_t(c)), c);
    EXPECT_TRUE(fresh) << c << " looks the same as " << it->second;
  }
}

TEST(FontTest, LettersAndDigitsShareABaseline) {
  auto row_empty = [](uint8_t c, int y) { return glyph(c)[y] == 0; };
  const std::string descenders = "gjpqy";
  const std::string short_letters = "acemnorsuvwxz";
  std::string all = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  for (char c : all) {
    SCOPED_TRACE(std::string(1, c));
    const uint8_t u = uint8_t(c);
    if (descenders.find(c) != std::string::npos) {
      EXPECT_FALSE(row_empty(u, 7));
    } else {
      EXPECT_TRUE(row_empty(u, 7));
      EXPECT_FALSE(row_empty(u, 6));
    }
    if (short_letters.find(c) != std::string::npos) {
      EXPECT_TRUE(row_empty(u, 0) && row_empty(u, 1));
      EXPECT_FALSE(row_empty(u, 2));
    }
    if (c >= 'A' && c <= 'Z') {
      EXPECT_FALSE(row_empty(u, 0));
    }
  }
}

}  // namespace
}  // namespace movilex
