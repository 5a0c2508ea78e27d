/*
 * Checks the scaler on plot screens and on a hand-made row of pixels. The plots are rendered at
 * native size and scaled to several cell sizes: drawn pixels must show within their shown_area and
 * blank cells must stay blank. Whole multiples must equal what render_indexed draws directly, and
 * a part must equal the same region of the whole. The last test pins the shade arithmetic and the
 * palette order by number.
 */
#include "frontends/terminal/picture_scaler.h"

#include <gtest/gtest.h>

#include "support/plot_data.h"
#include "support/plot_screens.h"

namespace movilex {
namespace {

using testing::MODE_1;
using testing::MODE_2;
using testing::plot_screens;

struct CellSize {
  int width, height;
};
// Over 80 x 25 cells these give 480x325, 640x400, 800x500 and 1360x825. For a picture 640 across,
// the first reduces the width while enlarging 200 rows, the second is a whole multiple, and the
// others repeat pixels unevenly.
constexpr CellSize CELL_SIZES[] = {{6, 13}, {8, 16}, {10, 20}, {17, 33}};

TEST(PictureScaler, APlotAtAnyCellSizeShowsEveryDrawnPixel) {
  for (const char* mode : {MODE_2, MODE_1}) {
    const IndexedPicture shot = render_indexed(plot_screens(mode).moved, 1, 1);
    // Native pixels per text column: 8 for a picture 640 across, 4 for one 320 across.
    const int per_column = shot.width / 80;
    for (const CellSize cell : CELL_SIZES) {
      SCOPED_TRACE(std::to_string(shot.width) + " pixels across, cell " +
                   std::to_string(cell.width) + "x" + std::to_string(cell.height));
      const PictureScaler scaler(shot.width, shot.height, 80 * cell.width, 25 * cell.height);
      const IndexedPicture picture = scaler.scale(shot);
      ASSERT_EQ(picture.width, 80 * cell.width);
      ASSERT_EQ(picture.height, 25 * cell.height);
      ASSERT_EQ(picture.pixels.size(), std::size_t(picture.width) * picture.height);
      // Compares colours, not indices, so a shade that came out equal to the background would
      // count as invisible.
      auto visible = [&](int x, int y) {
        const uint8_t p = picture.pixels[std::size_t(y) * picture.width + x];
        return picture.palette.at(p) != picture.palette[0];
      };
      int drawn = 0;
      for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
          if (shot.pixels[std::size_t(y) * shot.width + x] == 0) continue;
          ++drawn;
          // One source pixel may reach several new ones. It is enough that one of them is visible,
          // since a neighbour can also take part in the same new pixels.
          const PixelRect area = scaler.shown_area({x, y, 1, 1});
          ASSERT_FALSE(area.empty());
          bool seen = false;
          for (int v = area.y; v < area.y + area.height && !seen; ++v) {
            for (int u = area.x; u < area.x + area.width && !seen; ++u) seen = visible(u, v);
          }
          ASSERT_TRUE(seen) << "pixel " << x << ", " << y;
        }
      }
      EXPECT_GT(drawn, 3000);  // a plot, not an empty screen
      // Nothing appears where nothing was drawn: a blank cell stays blank.
      for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) {
          bool blank = true;
          // A cell is 8 native rows by per_column pixels. The scaled size is a whole number of
          // cells, so the cell's edges fall on pixel edges there and nothing drawn in a
          // neighbouring cell can spill into it.
          for (int y = row * 8; y < row * 8 + 8; ++y) {
            for (int x = col * per_column; x < (col + 1) * per_column; ++x) {
              blank = blank && shot.pixels[std::size_t(y) * shot.width + x] == 0;
            }
          }
          if (!blank) continue;
          for (int y = row * cell.height; y < (row + 1) * cell.height; ++y) {
            for (int x = col * cell.width; x < (col + 1) * cell.width; ++x) {
              ASSERT_FALSE(visible(x, y)) << "cell " << row << ", " << col;
            }
          }
        }
      }
    }
  }
}

TEST(PictureScaler, WholeMultiplesAreTheRenderersOwnPicture) {
  for (const char* mode : {MODE_2, MODE_1}) {
    const VideoState screen = plot_screens(mode).plot;
    const IndexedPicture native = render_indexed(screen, 1, 1);
    for (const int times : {1, 2}) {
      // The factor across depends on the native width: 320 pixels at times 2 need 640 / 320 * 2 =
      // 4, and 200 rows need 2 * 2 = 4, both reaching 1280x800.
      const int across = 640 / native.width * times;
      const IndexedPicture expected = render_indexed(screen, across, 2 * times);
      const IndexedPicture picture =
          PictureScaler(native.width, 200, 640 * times, 400 * times).scale(native);
      EXPECT_EQ(picture.palette, expected.palette);
      EXPECT_TRUE(picture.pixels == expected.pixels) << native.width << " times " << times;
    }
  }
}

TEST(PictureScaler, APartIsTheSameAsThatPartOfTheWhole) {
  const IndexedPicture native = render_indexed(plot_screens(MODE_2).moved, 1, 1);
  for (const CellSize cell : CELL_SIZES) {
    const PictureScaler scaler(native.width, native.height, 80 * cell.width, 25 * cell.height);
    const IndexedPicture whole = scaler.scale(native);
    // The first area lies on cell edges, the second starts and ends off them, and the third runs
    // past the right edge.
    for (const PixelRect area :
         {PixelRect{cell.width * 9, cell.height * 23, cell.width * 12, cell.height * 2},
          PixelRect{3, 5, 101, 77}, PixelRect{whole.width - 7, 0, 50, 9}}) {
      const IndexedPicture part = scaler.scale(native, area);
      // The third area asks for 50 columns but starts 7 from the edge, so 7 are left after
      // clipping.
      ASSERT_EQ(part.width, std::min(area.width, whole.width - area.x));
      ASSERT_EQ(part.height, area.height);
      for (int y = 0; y < part.height; ++y) {
        for (int x = 0; x < part.width; ++x) {
          ASSERT_EQ(part.pixels[std::size_t(y) * part.width + x],
                    whole.pixels[std::size_t(area.y + y) * whole.width + area.x + x]);
        }
      }
    }
  }
}

TEST(PictureScaler, ReducingShadesByTheDrawnShareOfEachPixel) {
  // Four source pixels to three: a solid run keeps its colour; a lone pixel
  // shows in the two it falls into as a quarter and a half of its colour.
  IndexedPicture source;
  source.width = 8;
  source.height = 1;
  source.palette = {0x000000, 0xFFFFFF, 0x00FF00, 0xFF0000};
  source.pixels = {2, 2, 2, 2, 0, 1, 0, 3};
  // Each new pixel covers 8 units, a source pixel being 6 long. New pixel 3 has 2 units of colour
  // 1, a quarter, hence index 4; new pixel 4 has 4 units, a half, hence 5. New pixel 5 has 6 units
  // of colour 3, three quarters, hence 4 + 2 * 3 + 2 = 12.
  const IndexedPicture picture = PictureScaler(8, 1, 6, 1).scale(source);
  // After the source's colours, three shades each of colours 1, 2 and 3.
  ASSERT_EQ(picture.palette.size(), 4u + 3u * (PictureScaler::SHADES - 1));
  EXPECT_EQ(picture.palette[4], 0x404040u);
  EXPECT_EQ(picture.palette[5], 0x808080u);
  EXPECT_EQ(picture.palette[7], 0x004000u);
  // Three quarters of 0xFF, rounded: (255 * 3 + 2) / 4 = 191, which is 0xBF.
  EXPECT_EQ(picture.palette[12], 0xBF0000u);
  EXPECT_EQ(picture.pixels, (std::vector<uint8_t>{2, 2, 2, 4, 5, 12}));
  // Enlarging adds no colours.
  EXPECT_EQ(PictureScaler(8, 1, 9, 2).scale(source).palette, source.palette);
}

}  // namespace
}  // namespace movilex
