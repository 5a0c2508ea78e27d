/*
 * Checks the image output by playing it into a small terminal model and comparing the resulting
 * pixels with the picture rendered in one go. FakeTerminal::apply() walks the escape sequences,
 * decodes sixel through libsixel and kitty's PNG through libpng, and pastes each image at the
 * cursor's cell; expect_shows() then compares the canvas with the expected picture. The canvas
 * lasts across updates, so patches are judged together with what lies under them, and the outputs
 * of one ImageScreen have to be applied in order and without gaps. The layout arithmetic is tested
 * apart, as a table.
 */
#include "frontends/terminal/image_screen.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sixel.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontends/terminal/kitty_encoder.h"
#include "frontends/terminal/pixel_image.h"
#include "frontends/terminal/terminal_colours.h"
#include "support/plot_data.h"
#include "support/plot_screens.h"

namespace movilex {
namespace {

using testing::MODE_1;
using testing::MODE_2;
using testing::plot_screens;

TEST(ImageScreen, LayoutFillsTheGridWithinTheTerminalsLimit) {
  constexpr auto SIXEL = GraphicsProtocol::SIXEL;
  constexpr auto KITTY = GraphicsProtocol::KITTY;
  struct Case {
    TerminalGraphics terminal;
    ImageLayout layout;
  };
  // Traced for sixel cells of 17x33 with a limit of 1000: the grid is 1360x825, shrunk to
  // 1000x606; that takes 59 columns and 19 rows, rounded up, and centring leaves (80 - 59) / 2 =
  // 10 columns and (25 - 19) / 2 = 3 rows before it.
  const Case cases[] = {
      // The grid's own pixels at every cell size; the last row as text
      // where the terminal ends with it.
      {{SIXEL, 8, 16, 0, 0, 25, false}, {true, 0, 0, 640, 400, 8, 16, 80, 25, 24, 384}},
      {{SIXEL, 8, 16, 0, 0, 30, false}, {true, 0, 0, 640, 400, 8, 16, 80, 25, 25, 400}},
      {{SIXEL, 6, 13, 0, 0, 25, false}, {true, 0, 0, 480, 325, 6, 13, 80, 25, 24, 312}},
      {{SIXEL, 10, 20, 1000, 1000, 25, false}, {true, 0, 0, 800, 500, 10, 20, 80, 25, 24, 480}},
      // Too large for the terminal: shrunk, its shape kept, and centred.
      {{SIXEL, 17, 33, 1000, 1000, 25, false}, {true, 3, 10, 1000, 606, 17, 33, 59, 19, 25, 606}},
      {{SIXEL, 10, 20, 640, 480, 25, false}, {true, 2, 8, 640, 400, 10, 20, 64, 20, 25, 400}},
      // Shrunk to fit it would still reach the last line: shrunk a row more.
      {{SIXEL, 10, 20, 780, 600, 25, false}, {true, 0, 1, 768, 480, 10, 20, 77, 24, 25, 480}},
      // Smaller than 320x200 it would not be legible.
      {{SIXEL, 17, 33, 300, 200, 25, false}, {false, 9, 31, 300, 181, 17, 33, 18, 6, 25, 181}},
      // The cell size unknown: the natural size.
      {{SIXEL, 0, 0, 0, 0, 25, false}, {true, 0, 0, 640, 400, 8, 16, 80, 25, 24, 384}},
      // Kitty scales to the cells itself; the picture has their pixels.
      {{KITTY, 17, 33, 0, 0, 25, false}, {true, 0, 0, 1360, 825, 17, 33, 80, 25, 25, 825}},
      {{KITTY, 0, 0, 0, 0, 25, false}, {true, 0, 0, 640, 400, 8, 16, 80, 25, 25, 400}},
      {{KITTY, 17, 33, 1000, 1000, 25, false}, {true, 0, 0, 960, 825, 12, 33, 80, 25, 25, 825}},
  };
  for (const Case& c : cases) {
    const TerminalGraphics& t = c.terminal;
    SCOPED_TRACE(std::to_string(t.cell_width) + "x" + std::to_string(t.cell_height) + " limit " +
                 std::to_string(t.limit_width) + "x" + std::to_string(t.limit_height));
    const ImageLayout l = image_layout(t);
    EXPECT_EQ(l.possible, c.layout.possible);
    EXPECT_EQ(l.row, c.layout.row);
    EXPECT_EQ(l.col, c.layout.col);
    EXPECT_EQ(l.width, c.layout.width);
    EXPECT_EQ(l.height, c.layout.height);
    EXPECT_EQ(l.cell_width, c.layout.cell_width);
    EXPECT_EQ(l.cell_height, c.layout.cell_height);
    EXPECT_EQ(l.columns, c.layout.columns);
    EXPECT_EQ(l.rows, c.layout.rows);
    EXPECT_EQ(l.text_row, c.layout.text_row);
    EXPECT_EQ(l.shown_height, c.layout.shown_height);
  }
}

// What a terminal makes of our output: the images pasted where the cursor
// was put, a cell being `cell_width` x `cell_height` of their pixels.
struct FakeTerminal {
  int cell_width, cell_height;
  IndexedPicture canvas;  // 80x25 cells, colours as RGB in the palette
  int images = 0;
  int deleted = 0;
  int lowest_row = -1;  // the last cell row an image reached
  bool display_mode = false;
  std::size_t largest = 0;  // bytes of the largest image

  FakeTerminal(int cw, int ch) : cell_width(cw), cell_height(ch) {
    canvas.width = 80 * cw;
    canvas.height = 25 * ch;
    canvas.pixels.assign(std::size_t(canvas.width) * canvas.height, 0);
    canvas.palette = {0xABCDEF};  // no colour of ours: shows what was never painted
  }

  void paste(const IndexedPicture& p, int row, int col) {
    // The height is rounded up to whole cells: 384 pixels in cells of 16 are 24 rows, so from row
    // 0 the lowest is 23.
    lowest_row = std::max(lowest_row, row + (p.height + cell_height - 1) / cell_height - 1);
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        const int cx = col * cell_width + x, cy = row * cell_height + y;
        ASSERT_LT(cx, canvas.width);
        ASSERT_LT(cy, canvas.height);
        const uint32_t colour = p.palette.at(p.pixels[std::size_t(y) * p.width + x]);
        canvas.pixels[std::size_t(cy) * canvas.width + cx] = colour_index(colour);
      }
    }
  }
  // Finds the colour's place in the canvas palette, adding it when nothing is near. Painting and
  // comparing both go through here, so equal indices mean that both colours matched the same
  // entry; an expected colour that was never painted gets a new index, which no pixel has.
  uint8_t colour_index(uint32_t colour) {
    // Sixel's percentages round the colours: match within a few steps.
    for (std::size_t i = 0; i < canvas.palette.size(); ++i) {
      bool near = true;
      for (int shift = 0; shift <= 16; shift += 8) {
        // Each channel, blue first, may be off by 3; rounding to whole percents alone moves it by
        // at most half a percent of 255, about 1.3.
        near = near &&
               std::abs(int(canvas.palette[i] >> shift & 255) - int(colour >> shift & 255)) <= 3;
      }
      if (near) return uint8_t(i);
    }
    canvas.palette.push_back(colour);
    return uint8_t(canvas.palette.size() - 1);
  }

  // Takes a copy, because libsixel's decoder wants a pointer to bytes that are not const. Without
  // decoded pixels the failure is already recorded and a picture without pixels comes back.
  static IndexedPicture from_sixel(std::string sixel) {
    unsigned char *pixels = nullptr, *palette = nullptr;
    int width = 0, height = 0, colours = 0;
    IndexedPicture out;
    EXPECT_FALSE(SIXEL_FAILED(sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()),
                                               int(sixel.size()), &pixels, &width, &height,
                                               &palette, &colours, nullptr)));
    if (!pixels) return out;
    out.width = width;
    out.height = height;
    out.pixels.assign(pixels, pixels + std::size_t(width) * height);
    for (int i = 0; i < colours; ++i) {
      out.palette.push_back(uint32_t(palette[3 * i]) << 16 | uint32_t(palette[3 * i + 1]) << 8 |
                            palette[3 * i + 2]);
    }
    std::free(pixels);
    std::free(palette);
    return out;
  }

  // Reads the PNG as plain RGB whatever its own format, then numbers the colours in order of first
  // appearance. A failed read gives a picture without pixels and no message of its own.
  static IndexedPicture from_png(const std::vector<uint8_t>& png) {
    IndexedPicture out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return out;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return out;
    out.width = int(image.width);
    out.height = int(image.height);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
      const uint32_t c = uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2];
      std::size_t k = 0;
      while (k < out.palette.size() && out.palette[k] != c) ++k;
      if (k == out.palette.size()) out.palette.push_back(c);
      out.pixels.push_back(uint8_t(k));
    }
    return out;
  }

  // Gathers six bits a digit and writes three bytes for each full group of four. Three digits left
  // over hold two bytes and two hold one: TWE= leaves the digits 19, 22 and 4, together 79236;
  // shifted right by 10 that is 77 (M), and the low byte after a shift by 2 is 97 (a).
  static std::vector<uint8_t> unbase64(std::string_view text) {
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
      const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
      // strchr() would find the string's closing zero for a zero byte, hence the test; padding and
      // other bytes outside the alphabet are skipped and not counted.
      const char* at = c ? strchr(digits, c) : nullptr;
      if (!at) continue;
      bits = bits << 6 | uint32_t(at - digits);
      if (++count % 4 == 0) {
        for (int shift = 16; shift >= 0; shift -= 8) out.push_back(uint8_t(bits >> shift));
        bits = 0;
      }
    }
    if (count % 4 == 3) {
      out.push_back(uint8_t(bits >> 10));
      out.push_back(uint8_t(bits >> 2));
    } else if (count % 4 == 2) {
      out.push_back(uint8_t(bits >> 4));
    }
    return out;
  }

  // Plays one update into the model. The bytes have to start with saving the cursor and end with
  // restoring it, so the empty string of an update without changes must not come here.
  void apply(std::string_view bytes) {
    // The literals are split because \x1b7 would be read as one longer hex escape.
    ASSERT_TRUE(
        bytes.starts_with("\x1b"
                          "7"));
    ASSERT_TRUE(
        bytes.ends_with("\x1b"
                        "8"));
    // The cursor's cell, counted from 0. Images leave it where it is in this model, so a second
    // image without a move between would land on the first.
    int row = 0, col = 0;
    std::string png_payload;
    int kitty_columns = 0, kitty_rows = 0;
    for (std::size_t at = 2; at + 2 <= bytes.size();) {
      if (bytes.substr(at, 2) == "\x1b[") {
        const std::size_t end = bytes.find_first_of("Hhl", at);
        ASSERT_NE(end, std::string_view::npos);
        const std::string_view parameters = bytes.substr(at + 2, end - at - 2);
        if (bytes[end] == 'H') {
          // The terminal counts from 1: 5;11H is row 4, column 10 here. atoi() stops at the
          // semicolon.
          row = std::atoi(std::string(parameters).c_str()) - 1;
          col = std::atoi(std::string(parameters.substr(parameters.find(';') + 1)).c_str()) - 1;
        } else {
          EXPECT_EQ(parameters, "?80");
          display_mode = bytes[end] == 'h';
        }
        at = end + 1;
      } else if (bytes.substr(at, 2) == "\x1bP") {
        const std::size_t end = bytes.find("\x1b\\", at);
        ASSERT_NE(end, std::string_view::npos);
        const std::string sixel(bytes.substr(at, end + 2 - at));
        largest = std::max(largest, sixel.size());
        // Display mode would put the image at the top left.
        EXPECT_FALSE(display_mode);
        paste(from_sixel(sixel), row, col);
        ++images;
        at = end + 2;
      } else if (bytes.substr(at, 3) == "\x1b_G") {
        const std::size_t end = bytes.find("\x1b\\", at);
        ASSERT_NE(end, std::string_view::npos);
        const std::string_view body = bytes.substr(at + 3, end - at - 3);
        // A command without a payload has no semicolon; find() then gives npos and keys is the
        // whole body.
        const std::string_view keys = body.substr(0, body.find(';'));
        at = end + 2;
        if (keys.starts_with("a=d")) {
          ++deleted;
          continue;
        }
        // Columns and rows are read from the a=T command that begins an image; the chunks after it
        // only add payload, until one whose keys end in m=0 completes it.
        if (keys.starts_with("a=T")) {
          png_payload.clear();
          const std::size_t c = keys.find(",c="), r = keys.find(",r=");
          ASSERT_NE(c, std::string_view::npos);
          ASSERT_NE(r, std::string_view::npos);
          kitty_columns = std::atoi(std::string(keys.substr(c + 3)).c_str());
          kitty_rows = std::atoi(std::string(keys.substr(r + 3)).c_str());
        }
        png_payload += body.substr(body.find(';') + 1);
        if (keys.ends_with("m=0")) {
          const IndexedPicture p = from_png(unbase64(png_payload));
          // Kitty scales the image to its cells: here they must match.
          EXPECT_EQ(p.width, kitty_columns * cell_width);
          EXPECT_EQ(p.height, kitty_rows * cell_height);
          largest = std::max(largest, png_payload.size());
          paste(p, row, col);
          ++images;
        }
      } else if (bytes.substr(at, 2) ==
                 "\x1b"
                 "8") {
        at += 2;
      } else {
        // Anything else, plain text included, fails and stops, as skipping it could hide output
        // that would disturb a real screen.
        FAIL() << "unexpected byte " << int(bytes[at]) << " at " << at;
      }
    }
  }

  // The canvas shows `picture` at `row`, `col`.
  void expect_shows(const IndexedPicture& picture, int row, int col) {
    // Counted rather than checked one by one, so a wrong image gives one failure with the number
    // of pixels.
    int wrong = 0;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const uint8_t got =
            canvas.pixels[std::size_t(row * cell_height + y) * canvas.width + col * cell_width + x];
        const uint32_t want = picture.palette[picture.pixels[std::size_t(y) * picture.width + x]];
        wrong += got != colour_index(want);
      }
    }
    EXPECT_EQ(wrong, 0);
  }
};

// The part of the screen's picture that the layout shows as images.
IndexedPicture shown(const VideoState& screen, const ImageLayout& l) {
  // Scaled at full height first and cut after, since scaling to shown_height would squeeze the
  // picture; rows run from the top, so the shorter pixel array drops the lines at the bottom.
  IndexedPicture p = picture_at_size(screen, {l.width, l.height});
  p.height = l.shown_height;
  p.pixels.resize(std::size_t(p.width) * p.height);
  return p;
}

struct UpdateCase {
  GraphicsProtocol protocol;
  const char* mode;
  int cell_width, cell_height, limit_width, limit_height;
};

TEST(ImageScreen, CrossHairMovesSendOnlyTheCellsThatChanged) {
  constexpr auto SIXEL = GraphicsProtocol::SIXEL;
  constexpr auto KITTY = GraphicsProtocol::KITTY;
  const UpdateCase cases[] = {
      {SIXEL, MODE_2, 8, 16, 0, 0}, {SIXEL, MODE_1, 8, 16, 0, 0},
      {SIXEL, MODE_2, 6, 13, 0, 0}, {SIXEL, MODE_2, 17, 33, 1000, 1000},
      {KITTY, MODE_2, 8, 16, 0, 0}, {KITTY, MODE_1, 10, 20, 0, 0},
  };
  for (const UpdateCase& c : cases) {
    SCOPED_TRACE(std::string(c.protocol == SIXEL ? "sixel " : "kitty ") + c.mode + " " +
                 std::to_string(c.cell_width) + "x" + std::to_string(c.cell_height));
    const testing::PlotScreens screens = plot_screens(c.mode);
    TerminalGraphics t{c.protocol,     c.cell_width, c.cell_height, c.limit_width,
                       c.limit_height, 25,           false};
    ImageScreen images(500);
    images.set_terminal(t);
    const ImageLayout l = images.layout();
    // The layout's cell size is taken, not the terminal's, because the layout may choose a smaller
    // one for kitty, such as 12 for 17 in the table above.
    FakeTerminal terminal(l.cell_width, l.cell_height);

    terminal.apply(images.update(screens.plot));
    EXPECT_EQ(terminal.images, 1);
    EXPECT_EQ(images.update(screens.plot), "");  // nothing changed, nothing sent
    terminal.apply(images.update(screens.cross_hair));
    const int before_move = terminal.images;
    terminal.largest = 0;
    const std::string move = images.update(screens.moved);
    terminal.apply(move);
    // The cross and the read-out: two small images.
    EXPECT_EQ(terminal.images - before_move, 2);
    if (c.cell_width == 8) {
      EXPECT_LT(move.size(), 1500u);
    }
    // The picture sent in parts must equal the moved screen drawn at once, which also shows that
    // the old cross was painted over and that patches scale to the same pixels.
    terminal.expect_shows(shown(screens.moved, l), l.row, l.col);
    // No sixel image reaches the terminal's last line (kitty's do not scroll).
    if (c.protocol == SIXEL) {
      EXPECT_LT(terminal.lowest_row, 24);
    }

    // A new palette is a new picture.
    VideoState recoloured = screens.moved;
    // The memory stays the same, so only the check on colour_select can bring the picture up to
    // date.
    recoloured.colour_select ^= 0x04;
    const int before_recolour = terminal.images;
    terminal.apply(images.update(recoloured));
    EXPECT_EQ(terminal.images - before_recolour, 1);
    terminal.expect_shows(shown(recoloured, l), l.row, l.col);
    EXPECT_EQ(images.remove(), c.protocol == KITTY ? kitty_delete(500) : "");
  }
}

// Colours declined: the picture in greys from the terminal's own background
// to its foreground, where it told them, so that its ground is the ground
// of the text rows and margins beside it (dark on light too); black to
// white where it did not.
TEST(ImageScreen, DeclinedColoursMakeThePictureInTheTerminalsOwn) {
  constexpr auto SIXEL = GraphicsProtocol::SIXEL;
  constexpr auto KITTY = GraphicsProtocol::KITTY;
  const struct {
    GraphicsProtocol protocol;
    const char* mode;
    bool told;
  } cases[] = {
      {SIXEL, MODE_2, true}, {SIXEL, MODE_1, true},  {KITTY, MODE_2, true},
      {KITTY, MODE_1, true}, {SIXEL, MODE_2, false}, {KITTY, MODE_1, false},
  };
  // The paper is lighter than the ink, yet darkest_grey gets the paper: the two names give the
  // ends of the picture's scale, not which of them is darker.
  constexpr uint32_t PAPER = 0xFFFFF0, INK = 0x202020;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.protocol == SIXEL ? "sixel " : "kitty ") + c.mode +
                 (c.told ? " told" : " not told"));
    const testing::PlotScreens screens = plot_screens(c.mode);
    TerminalGraphics t{c.protocol, 8, 16, 0, 0, 25, false};
    t.grey = true;
    if (c.told) t.darkest_grey = PAPER, t.brightest_grey = INK;
    ImageScreen images(7);
    images.set_terminal(t);
    const ImageLayout l = images.layout();
    FakeTerminal terminal(l.cell_width, l.cell_height);
    // The first update sends the whole picture and the later ones can send patches, so both ways
    // have to use the greys.
    for (const VideoState* v : {&screens.plot, &screens.cross_hair, &screens.moved}) {
      terminal.apply(images.update(*v));
    }
    IndexedPicture want = shown(screens.moved, l);
    want.palette = greys_apart(want.palette, t.darkest_grey, t.brightest_grey);
    terminal.expect_shows(want, l.row, l.col);
    // The picture's ground, its commonest colour.
    std::vector<int> count(terminal.canvas.palette.size());
    for (const uint8_t p : terminal.canvas.pixels) ++count[p];
    const auto ground = std::max_element(count.begin(), count.end()) - count.begin();
    EXPECT_EQ(terminal.colour_index(c.told ? PAPER : 0x000000), ground);
  }
}

TEST(ImageScreen, DisplayModeIsResetForEachImage) {
  const testing::PlotScreens screens = plot_screens(MODE_2);
  ImageScreen images(1);
  images.set_terminal({GraphicsProtocol::SIXEL, 8, 16, 0, 0, 25, true});
  FakeTerminal terminal(8, 16);
  // The model and the TerminalGraphics above have to agree that the mode is on. apply() then
  // checks that it is off at each image, and the loop that it is on again after each update.
  terminal.display_mode = true;
  for (const VideoState* v : {&screens.plot, &screens.cross_hair, &screens.moved}) {
    terminal.apply(images.update(*v));
    EXPECT_TRUE(terminal.display_mode);
  }
  terminal.expect_shows(shown(screens.moved, images.layout()), 0, 0);
}

TEST(ImageScreen, KittyPatchesGiveWayToTheWholePictureBeforeTheyPileUp) {
  const testing::PlotScreens screens = plot_screens(MODE_2);
  ImageScreen images(40);
  images.set_terminal({GraphicsProtocol::KITTY, 8, 16, 0, 0, 25, false});
  FakeTerminal terminal(8, 16);
  terminal.apply(images.update(screens.cross_hair));
  int full = 0;
  // A move sends two patches but a whole picture is one image, so a count of one marks the whole
  // picture. Half of MOST_PATCHES updates use up the limit, the next sends the whole picture, and
  // the rest stay below the limit again.
  for (int i = 0; i < KittyEncoder::MOST_PATCHES; ++i) {
    const int before = terminal.images;
    terminal.apply(images.update(i % 2 ? screens.cross_hair : screens.moved));
    if (terminal.images - before == 1) ++full;
  }
  EXPECT_EQ(full, 1);
  // The whole picture took the patches away.
  EXPECT_EQ(terminal.deleted, KittyEncoder::MOST_PATCHES);
  // The loop has to end on an odd i for this screen to be the last, which it does while
  // MOST_PATCHES is even.
  terminal.expect_shows(shown(screens.cross_hair, images.layout()), 0, 0);
}

}  // namespace
}  // namespace movilex
