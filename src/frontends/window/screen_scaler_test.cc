/*
 * Checks where the picture goes in a window and what is drawn there, against a per-pixel formula
 * and against full drawings by a new scaler. The fixture gives random pictures, a palette and
 * targets with guard rows. The order of draws on one scaler matters, as each is compared with the
 * picture drawn before it.
 */
#include "frontends/window/screen_scaler.h"

#include <gtest/gtest.h>

#include <random>

namespace movilex {
namespace {

// Sizes round to the nearest pixel, offsets down: at 1001x701 the width is 701 * 4 / 3 = 934.67,
// so 935, and the left border (1001 - 935) / 2 = 33. A window without width gives an empty area.
TEST(PictureArea, TheLargestFourByThreeInTheMiddle) {
  const struct {
    int width, height;
    ScreenArea area;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 960, {0, 0, 1280, 960}},
      {1920, 1080, {240, 0, 1440, 1080}},
      {1000, 700, {33, 0, 933, 700}},
      {1001, 701, {33, 0, 935, 701}},
      {640, 600, {0, 60, 640, 480}},
      {501, 677, {0, 150, 501, 376}},
      {1, 1, {0, 0, 1, 1}},
      {0, 480, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(picture_area(c.width, c.height), c.area) << c.width << "x" << c.height;
  }
}

class ScreenScalerTest : public ::testing::Test {
 protected:
  ScreenScalerTest() {
    // Gives 0x01000000 to 0x10000000, each different and none equal to BLACK or the guard value,
    // so that a wrong index shows.
    for (int i = 0; i < 16; ++i) colours[i] = 0x01000000u * uint32_t(i + 1);
  }

  IndexedPicture random_picture(int width, uint32_t seed) {
    IndexedPicture p;
    p.width = width;
    p.height = 200;
    p.palette.assign(16, 0);
    std::mt19937 random(seed);
    p.pixels.resize(size_t(width) * 200);
    for (auto& px : p.pixels) px = uint8_t(random() & 15);
    return p;
  }

  // A target with every pixel set to a value no drawing gives.
  struct Target {
    // `t` points into `pixels`, so a copy of a Target would still draw into the first one's
    // buffer.
    Target(int w, int h) : pixels(size_t(w) * (h + 2), 0xDEADBEEF) {
      t = {pixels.data() + w, w, w, h};  // a row of guard before and after
    }
    std::vector<uint32_t> pixels;
    PixelTarget t;
  };

  std::array<uint32_t, 16> colours{};
  static constexpr uint32_t BLACK = 0x00ABCDEF;
};

TEST_F(ScreenScalerTest, EachPixelShowsThePixelUnderItsCentre) {
  const IndexedPicture p = random_picture(320, 1);
  Target target(1001, 701);
  ScreenScaler scaler;
  const RowSpan rows = scaler.draw(p, colours, BLACK, target.t, false);
  EXPECT_EQ(rows.first, 0);
  EXPECT_EQ(rows.last, 700);
  const ScreenArea a = picture_area(1001, 701);
  for (int y = 0; y < 701; ++y) {
    for (int x = 0; x < 1001; ++x) {
      uint32_t expected = BLACK;
      if (x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height) {
        // The last of the 935 columns takes 934.5 * 320 / 935 = 319.8, cut to 319, still inside
        // the picture.
        const double sx = (x - a.x + 0.5) * 320 / a.width, sy = (y - a.y + 0.5) * 200 / a.height;
        expected = colours[p.pixels[size_t(sy) * 320 + size_t(sx)]];
      }
      ASSERT_EQ(target.t.pixels[y * 1001 + x], expected) << x << "," << y;
    }
  }
  EXPECT_EQ(target.pixels.front(), 0xDEADBEEF);
  EXPECT_EQ(target.pixels.back(), 0xDEADBEEF);
}

// After a change, only the rows that show changed picture rows are drawn,
// and the window ends as a full drawing would leave it.
TEST_F(ScreenScalerTest, ChangesRedrawOnlyTheirRowsToTheSameEnd) {
  IndexedPicture p = random_picture(640, 2);
  Target target(1000, 700), fresh(1000, 700);
  ScreenScaler scaler;
  scaler.draw(p, colours, BLACK, target.t, false);
  EXPECT_EQ(scaler.draw(p, colours, BLACK, target.t, false).last, -1);  // nothing changed

  // Flipping the lowest bit changes the index but keeps it within 0 to 15.
  p.pixels[size_t(50) * 640 + 7] ^= 1;
  p.pixels[size_t(52) * 640 + 600] ^= 1;
  const RowSpan rows = scaler.draw(p, colours, BLACK, target.t, false);
  // Rows 50 to 52 of 200 cover window rows 175 to 184 of 700 (3.5 a row).
  EXPECT_EQ(rows.first, 175);
  EXPECT_EQ(rows.last, 184);
  ScreenScaler().draw(p, colours, BLACK, fresh.t, false);
  EXPECT_EQ(target.pixels, fresh.pixels);

  // Another palette, or another width, draws everything.
  colours[3] = 0x77;
  // The picture's indices are unchanged here, so only comparing the palettes can bring this
  // redraw.
  EXPECT_EQ(scaler.draw(p, colours, BLACK, target.t, false).last, 699);
  const IndexedPicture narrow = random_picture(320, 3);
  EXPECT_EQ(scaler.draw(narrow, colours, BLACK, target.t, false).last, 699);
  ScreenScaler().draw(narrow, colours, BLACK, fresh.t, false);
  EXPECT_EQ(target.pixels, fresh.pixels);
}

}  // namespace
}  // namespace movilex
