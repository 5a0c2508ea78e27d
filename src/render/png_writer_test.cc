/*
 * Encodes pictures and screens to PNG, reads them back with libpng and compares the pixels with
 * what went in. Files go to a folder the fixture makes for each test, while in-memory data skips
 * the disk; both ways of reading end in one helper that yields RGBA. The bit depth is read from
 * the raw header instead, because decoding to RGBA hides it. Bad pictures, scales and paths must
 * be refused with a reason.
 */
#include "render/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>

namespace movilex {
namespace {

namespace fs = std::filesystem;

class PngWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name in the path keeps tests from sharing files, and the seed helps to keep runs
    // apart.
    folder = fs::temp_directory_path() /
             ("movilex_png_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
              "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of an interrupted run would upset the checks that no file exists. A folder that is
    // not there is no error.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path folder;
};

// Three by two pixels, each its own colour, one of them half transparent.
Picture small_picture() {
  Picture p;
  p.width = 3;
  p.height = 2;
  // Four bytes a pixel, 24 in all. The fifth pixel's alpha of 0x80 shows whether transparency
  // survives the trip.
  p.rgba = {0xFF, 0,    0,    0xFF, 0,    0xFF, 0, 0xFF, 0,    0,    0xFF, 0xFF,
            0x55, 0x55, 0x55, 0xFF, 0xAA, 0x55, 0, 0x80, 0xFF, 0xFF, 0xFF, 0xFF};
  return p;
}

// Reads back with libpng: the pixels as RGBA, or an empty picture.
Picture decoded(png_image& image, bool ok_so_far, auto finish) {
  // The caller has already begun the read, so the size is known. The format must be set before
  // PNG_IMAGE_SIZE, which works out the buffer from it, and before `finish` converts the pixels. A
  // failure at either step gives a picture of width 0.
  Picture p;
  if (!ok_so_far) return p;
  image.format = PNG_FORMAT_RGBA;
  p.width = int(image.width);
  p.height = int(image.height);
  p.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!finish(p.rgba.data())) return {};
  return p;
}

Picture read_file(const fs::path& path) {
  // libpng's simplified reader wants a zeroed structure with its version set before the read
  // begins.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  bool ok = png_image_begin_read_from_file(&image, path.c_str());
  return decoded(image, ok, [&](uint8_t* buffer) {
    // No background is given, a stride of 0 means rows packed without gaps, and no colour map is
    // needed for RGBA.
    return png_image_finish_read(&image, nullptr, buffer, 0, nullptr) != 0;
  });
}

Picture read_memory(const std::vector<uint8_t>& data) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  bool ok = png_image_begin_read_from_memory(&image, data.data(), data.size());
  return decoded(image, ok, [&](uint8_t* buffer) {
    return png_image_finish_read(&image, nullptr, buffer, 0, nullptr) != 0;
  });
}

// The bit depth and colour type from the header, which follows the
// eight-byte signature and the chunk's length and name.
struct Header {
  int depth = 0;
  int colour_type = -1;
};
Header header_of(const std::vector<uint8_t>& png) {
  // Signature 8, length 4, name 4, width 4 and height 4 put the depth at byte 24 and the colour
  // type at 25. Shorter data gives depth 0 and type -1, which no test expects.
  if (png.size() < 26) return {};
  return {png[24], png[25]};
}

std::vector<uint8_t> file_bytes(const fs::path& path) {
  // A file that cannot be opened reads as no bytes, which header_of then turns into its defaults.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Display memory full of pseudo-random bytes: every glyph, attribute, blink
// and pixel value turns up.
VideoState scrambled_screen(uint8_t mode, uint8_t colour_select) {
  VideoState v;
  v.mode = mode;
  v.columns = uint8_t(columns_of_mode(mode));
  v.colour_select = colour_select;
  // The cursor stands well inside the screen at either 40 or 80 columns, so its shape affects the
  // comparison in the text modes.
  v.cursor_row[0] = 7;
  v.cursor_col[0] = 9;
  // The seed depends only on the mode, so a failing case can be repeated exactly.
  uint32_t seed = 2024u + mode;
  for (uint8_t& b : v.memory) {
    seed = seed * 1103515245 + 12345;
    b = uint8_t(seed >> 16);
  }
  return v;
}

// The shot's PNG shows what the full-colour screen shows, pixel for pixel,
// at the fewest bits a pixel the mode needs.
TEST_F(PngWriterTest, ScreenPngShowsTheScreenInEveryMode) {
  struct Case {
    uint8_t mode;
    uint8_t colour_select;
    int depth;
    uint8_t cursor_start = 6, cursor_end = 7;  // the cursor's scan lines
  };
  const Case CASES[] = {
      {0, 0x30, 4},        {1, 0x30, 4},          {2, 0x30, 4},       {3, 0x30, 4},
      {7, 0x30, 4},        {4, 0x30, 2},          {4, 0x0B, 2},       {5, 0x14, 2},
      {6, 0x0E, 1},        {0x13, 0x0F, 1},       {3, 0x30, 4, 0, 7}, {1, 0x30, 4, 2, 5},
      {7, 0x30, 4, 0, 13}, {3, 0x30, 4, 0x20, 7}, {3, 0x30, 4, 7, 2},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << ", cursor " << int(c.cursor_start)
                                    << " to " << int(c.cursor_end));
    VideoState v = scrambled_screen(c.mode, c.colour_select);
    v.cursor_start = c.cursor_start;
    v.cursor_end = c.cursor_end;
    const fs::path path = folder / "screen.png";
    std::string error;
    ASSERT_TRUE(write_screen_png(v, path, &error)) << error;
    const std::vector<uint8_t> bytes = file_bytes(path);
    EXPECT_EQ(header_of(bytes).depth, c.depth);
    EXPECT_EQ(header_of(bytes).colour_type, PNG_COLOR_TYPE_PALETTE);
    const Picture back = read_file(path);
    // This picture comes from render_screen and the file from PackedScreen's lines, so the test
    // holds the two to each other.
    const Picture wanted = render_screen(v);
    EXPECT_EQ(back.width, wanted.width);
    EXPECT_EQ(back.height, wanted.height);
    // Alpha is compared as well: a palette PNG with no transparency reads back as 0xFF throughout,
    // as the screen has it.
    EXPECT_TRUE(back.rgba == wanted.rgba);
  }
}

// Widths that leave part of a byte, scales across and down, and each depth.
TEST_F(PngWriterTest, IndexedPicturesReadBackAtEachDepthAndScale) {
  struct Case {
    int width, height, colours, scale_x, scale_y, depth;
  };
  // The colour counts stand on both sides of the depth limits: 2 and 3, 4 and 9, 16 and 17. Width
  // 13 at 1 bit leaves five pixels for the second byte; width 7 at scale 3 makes 21 pixels, so at
  // 2 bits the sixth byte holds just one.
  const Case CASES[] = {
      {13, 3, 2, 1, 1, 1}, {13, 3, 3, 1, 1, 2}, {7, 2, 4, 3, 2, 2},  {5, 4, 16, 2, 1, 4},
      {9, 2, 9, 1, 3, 4},  {3, 3, 17, 1, 1, 8}, {21, 2, 2, 8, 8, 1}, {1, 1, 1, 1, 1, 1},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " in " << c.colours
                                    << " colours, scale " << c.scale_x << "x" << c.scale_y);
    IndexedPicture p;
    p.width = c.width;
    p.height = c.height;
    // The multiplier is odd, so the colours stay distinct after masking to 24 bits and a wrong
    // index cannot pass for the right one.
    for (int i = 0; i < c.colours; ++i)
      p.palette.push_back(uint32_t(0x10305 * (i + 1) * 37) & 0xFFFFFF);
    // The remainder keeps each index inside the palette; the encoder refuses any other.
    for (int i = 0; i < c.width * c.height; ++i)
      p.pixels.push_back(uint8_t((i * 7 + i / 3) % c.colours));
    std::vector<uint8_t> data;
    std::string error;
    ASSERT_TRUE(encode_png(p, &data, &error, c.scale_x, c.scale_y)) << error;
    EXPECT_EQ(header_of(data).depth, c.depth);
    const Picture back = read_memory(data);
    ASSERT_EQ(back.width, c.width * c.scale_x);
    ASSERT_EQ(back.height, c.height * c.scale_y);
    int wrong = 0;
    for (int y = 0; y < back.height; ++y) {
      for (int x = 0; x < back.width; ++x) {
        // Dividing undoes the scale: at 3 by 2, output pixel (20, 3) comes from (6, 1), which is
        // index 13 in a picture 7 wide.
        const uint8_t index = p.pixels[size_t(y / c.scale_y) * c.width + x / c.scale_x];
        if (back.rgb(x, y) != p.palette[index]) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(PngWriterTest, RefusesIndexedPicturesItCannotWrite) {
  IndexedPicture good;
  good.width = 2;
  good.height = 1;
  // Three colours need 2 bits, which leaves the value 3 able to be packed but without a colour.
  good.palette = {0x000000, 0xFFFFFF, 0xFF0000};
  good.pixels = {0, 2};
  std::vector<uint8_t> data;
  std::string error;
  ASSERT_TRUE(encode_png(good, &data, &error)) << error;

  IndexedPicture outside = good;  // fits in 2 bits but names no colour
  outside.pixels = {3, 0};
  IndexedPicture too_wide = good;  // does not fit in 2 bits at all
  too_wide.pixels = {1, 4};
  IndexedPicture no_palette = good;
  no_palette.palette.clear();
  IndexedPicture short_of_pixels = good;
  short_of_pixels.pixels.pop_back();
  // The order matters for the check on data. The first two fail during encoding, which empties it
  // of the good PNG; the last two are refused before it is touched and find it already empty.
  for (const IndexedPicture* p : {&outside, &too_wide, &no_palette, &short_of_pixels}) {
    error.clear();
    EXPECT_FALSE(encode_png(*p, &data, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(data.empty());
  }
  EXPECT_FALSE(encode_png(good, &data, &error, 0, 1));
  EXPECT_FALSE(encode_png(good, &data, &error, 1, MAX_SCALE + 1));
}

TEST_F(PngWriterTest, WritesAFileThatReadsBackTheSame) {
  const Picture p = small_picture();
  const fs::path path = folder / "shot.png";
  std::string error;
  ASSERT_TRUE(write_png(p, path, &error)) << error;
  const Picture back = read_file(path);
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.rgba, p.rgba);
}

TEST_F(PngWriterTest, EncodesInMemory) {
  std::vector<uint8_t> data;
  std::string error;
  ASSERT_TRUE(encode_png(small_picture(), &data, &error)) << error;
  // More than the eight-byte signature, whose second to fourth bytes spell PNG.
  ASSERT_GT(data.size(), 8u);
  EXPECT_EQ(data[1], 'P');
  EXPECT_EQ(read_memory(data).rgba, small_picture().rgba);
}

TEST_F(PngWriterTest, RefusesBadPicturesAndUnwritablePlaces) {
  Picture empty;
  Picture short_of_pixels = small_picture();
  short_of_pixels.rgba.pop_back();
  const fs::path path = folder / "shot.png";
  // Both are refused while encoding, before any file is opened, so nothing may appear at the path.
  for (const Picture* p : {&empty, &short_of_pixels}) {
    std::string error;
    EXPECT_FALSE(write_png(*p, path, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(path));
  }

  // The parent folder does not exist, so opening the file fails, and the reason must name the
  // path.
  const fs::path nowhere = folder / "missing" / "shot.png";
  std::string error;
  EXPECT_FALSE(write_png(small_picture(), nowhere, &error));
  EXPECT_NE(error.find(nowhere.string()), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(nowhere));

  // A null error pointer is allowed.
  EXPECT_FALSE(write_png(empty, path, nullptr));
}

}  // namespace
}  // namespace movilex
