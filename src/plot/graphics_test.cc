#include "plot/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <set>
#include <utility>

#include "shell/console.h"
#include "support/session.h"

namespace movilex {
namespace {

using testing::Session;
using PixelSet = std::set<std::pair<int, int>>;

// Every pixel of a graphics screen that is not 0.
PixelSet lit_pixels(const Session& s, int width) {
  PixelSet lit;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < width; ++x) {
      if (s.pixel(x, y) != 0) lit.insert({x, y});
    }
  }
  return lit;
}

struct PixelCase {
  int16_t choice;  // graphics mode 1 or 2
  int16_t x, y, colour;
  uint16_t offset;
  uint8_t before, after;
};

TEST(Graphics, PixelWritesOneByteOfDisplayMemory) {
  const PixelCase cases[] = {
      // Mode 6: one bit a pixel, the leftmost in bit 7; other bits stay.
      {2, 0, 0, 1, 0x0000, 0x00, 0x80},
      {2, 0, 0, 1, 0x0000, 0x15, 0x95},
      {2, 639, 199, 1, 0x3F3F, 0xA0, 0xA1},
      {2, 0, 0, 0, 0x0000, 0xFF, 0x7F},     // value 0 clears
      {2, 9, 1, 1, 0x2001, 0x00, 0x40},     // odd lines in the second bank
      {2, 7, 2, 0x81, 0x0050, 0x01, 0x00},  // exclusive or
      {2, 7, 2, 0x80, 0x0050, 0x01, 0x01},  // exclusive or with value 0: no change
      // Mode 4: two bits a pixel, the leftmost in bits 7 and 6.
      {1, 1, 0, 2, 0x0000, 0xFF, 0xEF},
      {1, 1, 0, 2, 0x0000, 0x00, 0x20},
      {1, 319, 199, 3, 0x3F3F, 0x00, 0x03},
      {1, 319, 199, 3, 0x3F3F, 0xFC, 0xFF},
      {1, 0, 0, 5, 0x0000, 0xFF, 0x7F},  // colour 5 draws value 1
      {1, 0, 0, 4, 0x0000, 0xFF, 0x3F},  // colour 4 draws value 0
      {1, 2, 3, 0x82, 0x2050, 0x04, 0x0C},
  };
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.choice << " pixel (" << c.x << ", " << c.y
                                      << ") colour " << c.colour);
    Session s;
    s.run([&] { set_screen_mode(c.choice); });
    s.machine().video.memory[c.offset] = c.before;
    auto expected = s.vram();
    expected[c.offset] = c.after;
    s.run([&] { plot_pixel(c.x, c.y, c.colour); });
    EXPECT_EQ(s.vram(), expected);
  }
}

TEST(Graphics, ExclusiveOrTwiceRestoresThePixel) {
  Session s;
  s.run([] {
    set_screen_mode(1);
    plot_pixel(10, 10, 1);
    plot_pixel(10, 10, 0x82);
  });
  EXPECT_EQ(s.pixel(10, 10), 3);
  s.run([] { plot_pixel(10, 10, 0x82); });
  EXPECT_EQ(s.pixel(10, 10), 1);
}

TEST(Graphics, PixelsOffTheScreenAreDropped) {
  for (int16_t choice : std::to_array<int16_t>({1, 2})) {
    SCOPED_TRACE(choice);
    Session s;
    s.run([&] { set_screen_mode(choice); });
    const auto before = s.vram();
    const int16_t width = choice == 1 ? 320 : 640;
    s.run([&] {
      for (int16_t colour : std::to_array<int16_t>({1, 3, 0x81})) {
        plot_pixel(-1, 0, colour);
        plot_pixel(width, 0, colour);
        plot_pixel(width, 199, colour);  // would land in the unshown bytes at 3F40h
        plot_pixel(0, 200, colour);      // and at 1F40h
        plot_pixel(0, -2, colour);
        plot_pixel(32767, 32767, colour);
        plot_pixel(-32768, -32768, colour);
      }
    });
    EXPECT_EQ(s.vram(), before);

    // A line across the screen keeps only its visible part.
    s.run([&] { draw_line(-5, 100, int16_t(width + 60), 100, 1); });
    EXPECT_EQ(lit_pixels(s, width).size(), size_t(width));
  }
}

struct LineCase {
  int16_t x1, y1, x2, y2;
  PixelSet expected;
};

TEST(Graphics, LinesAreTheSameWhicheverEndComesFirst) {
  const LineCase cases[] = {
      {5, 5, 5, 5, {{5, 5}}},
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {0, 2, 2, 0, {{0, 2}, {1, 1}, {2, 0}}},
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},  // steep
      {4, 7, 4, 2, {{4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 7}}},
      {9, 1, 6, 1, {{6, 1}, {7, 1}, {8, 1}, {9, 1}}},
      {3, 0, 0, 3, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},  // exact diagonal
  };
  for (const LineCase& c : cases) {
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", "
                                        << c.y2 << ")" << (reversed ? " reversed" : ""));
      Session s;
      s.run([&] {
        set_screen_mode(2);
        if (reversed) {
          draw_line(c.x2, c.y2, c.x1, c.y1, 1);
        } else {
          draw_line(c.x1, c.y1, c.x2, c.y2, 1);
        }
      });
      EXPECT_EQ(lit_pixels(s, 640), c.expected);
    }
  }
}

TEST(Graphics, ExclusiveOrLineDrawnTwiceLeavesDisplayMemoryAsItWas) {
  for (int16_t choice : std::to_array<int16_t>({1, 2})) {
    SCOPED_TRACE(choice);
    Session s;
    s.run([&] {
      set_screen_mode(choice);
      draw_box(10, 10, 200, 150, 1);
      draw_line(0, 0, 300, 199, 3);
    });
    const auto before = s.vram();
    s.run([] {
      draw_line(17, 140, 250, 3, 0x81);
      draw_line(250, 3, 17, 140, 0x81);
      draw_line(5, 20, 290, 60, 0x82);
      draw_line(5, 20, 290, 60, 0x82);
    });
    EXPECT_EQ(s.vram(), before);
  }
}

// A line goes into display memory a byte at a time; over any screen, in any
// colour, it must leave what its pixels plotted one by one leave.
TEST(Graphics, LineLeavesWhatItsPixelsOneByOneLeave) {
  std::mt19937 random(20261225);
  for (int16_t choice : std::to_array<int16_t>({1, 2})) {
    const int width = choice == 1 ? 320 : 640;
    std::uniform_int_distribution<int> x_of(-40, width + 40), y_of(-30, 230), byte(0, 255);
    for (int round = 0; round < 160; ++round) {
      const auto x1 = int16_t(x_of(random)), x2 = int16_t(round % 5 == 0 ? x1 : x_of(random));
      const auto y1 = int16_t(y_of(random)), y2 = int16_t(round % 4 == 1 ? y1 : y_of(random));
      const int16_t colour = std::to_array<int16_t>({0, 1, 2, 3, 5, 0x81, 0x82, 0x83})[round % 8];
      SCOPED_TRACE(::testing::Message() << "mode " << choice << " (" << x1 << ", " << y1 << ") to ("
                                        << x2 << ", " << y2 << ") colour " << colour);
      PixelSet line;
      {
        Session blank;
        blank.run([&] {
          set_screen_mode(choice);
          draw_line(x1, y1, x2, y2, 1);
        });
        line = lit_pixels(blank, width);
      }
      std::array<uint8_t, 16384> screen;
      for (uint8_t& b : screen) b = uint8_t(byte(random));
      // Display memory after `draw` over that screen; one session at a time,
      // since the last one made is the one in scope.
      const auto after = [&](const std::function<void()>& draw) {
        Session s;
        s.run([&] { set_screen_mode(choice); });
        std::copy(screen.begin(), screen.end(), s.machine().video.memory.begin());
        s.run(draw);
        return s.vram();
      };
      const auto by_line = after([&] { draw_line(x1, y1, x2, y2, colour); });
      const auto by_pixel = after([&] {
        for (const auto& [x, y] : line) plot_pixel(int16_t(x), int16_t(y), colour);
      });
      ASSERT_EQ(by_line, by_pixel);
    }
  }
}

TEST(Graphics, BoxIsItsFourEdges) {
  Session s;
  s.run([] {
    set_screen_mode(2);
    draw_box(3, 2, 6, 4, 1);
  });
  EXPECT_EQ(
      lit_pixels(s, 640),
      (PixelSet{{3, 2}, {4, 2}, {5, 2}, {6, 2}, {3, 3}, {6, 3}, {3, 4}, {4, 4}, {5, 4}, {6, 4}}));
}

TEST(Graphics, ModesAndTheWayBackToEightyColumns) {
  Session s;
  s.run([] { set_screen_mode(1); });
  EXPECT_EQ(s.machine().video.mode, 4);
  EXPECT_EQ(screen_state().columns, 40);
  s.run([] { set_screen_mode(0); });
  EXPECT_EQ(s.machine().video.mode, 0);
  s.run([] { set_text_columns(80); });
  EXPECT_EQ(s.machine().video.mode, 2);
  EXPECT_EQ(screen_state().columns, 80);

  s.run([] { set_screen_mode(2); });
  EXPECT_EQ(s.machine().video.mode, 6);
  EXPECT_EQ(screen_state().columns, 80);
  s.run([] { set_screen_mode(0); });
  EXPECT_EQ(s.machine().video.mode, 2);  // mode 2, not 3

  // Nothing happens for a choice or column count not listed, nor for the
  // count already in force: the screen is not even cleared.
  s.run([] { put_text_at(3, 3, "kept", 4, 7); });
  s.run([] {
    set_screen_mode(3);
    set_text_columns(80);
    set_text_columns(50);
  });
  EXPECT_EQ(s.machine().video.mode, 2);
  EXPECT_EQ(s.text_at(3, 3, 4), "kept");

  // Nor in a graphics mode.
  s.run([] {
    set_screen_mode(2);
    set_text_columns(40);
  });
  EXPECT_EQ(s.machine().video.mode, 6);
}

}  // namespace
}  // namespace movilex
