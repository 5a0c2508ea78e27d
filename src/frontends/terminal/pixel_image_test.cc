#include "frontends/terminal/pixel_image.h"

#include <gtest/gtest.h>
#include <sixel.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/video.h"
#include "support/video_screens.h"

namespace movilex {
namespace {

using testing::patterned_graphics_screen;

TEST(PixelImage, ShownSize) {
  struct Case {
    int area_width, area_height;
    ImageSize size;
  };
  const Case cases[] = {
      {0, 0, {640, 400}},        // cell size unknown: the natural size
      {800, 500, {640, 400}},    // 10x20 cells: whole pixels, a margin left
      {640, 400, {640, 400}},    // 8x16 cells: exactly
      {1280, 850, {1280, 800}},  // twice as large where it fits
      {2000, 825, {1280, 800}},  // the tighter side decides
      {560, 350, {560, 350}},    // 7x14 cells: shrunk, shape kept
      {700, 300, {480, 300}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown_size(640, 400, c.area_width, c.area_height), c.size)
        << c.area_width << "x" << c.area_height;
  }
}

TEST(PixelImage, PictureAtWholeMultiplesIsTheRenderersOwn) {
  for (uint8_t mode : {uint8_t(4), uint8_t(6)}) {
    const VideoState v = patterned_graphics_screen(mode);
    const IndexedPicture natural = picture_at_size(v, {640, 400});
    const IndexedPicture twice = picture_at_size(v, {1280, 800});
    ASSERT_EQ(natural.width, 640);
    ASSERT_EQ(natural.height, 400);
    ASSERT_EQ(twice.width, 1280);
    ASSERT_EQ(twice.height, 800);
    for (int y = 0; y < 800; y += 7) {
      for (int x = 0; x < 1280; x += 5) {
        ASSERT_EQ(twice.pixels[y * 1280 + x], natural.pixels[(y / 2) * 640 + x / 2]);
      }
    }
    const IndexedPicture shrunk = picture_at_size(v, {560, 350});
    EXPECT_EQ(shrunk.width, 560);
    EXPECT_EQ(shrunk.height, 350);
    EXPECT_EQ(shrunk.pixels.size(), 560u * 350u);
  }
}

TEST(PixelImage, SixelKeepsEveryPixel) {
  for (uint8_t mode : {uint8_t(4), uint8_t(6)}) {
    const IndexedPicture picture = picture_at_size(patterned_graphics_screen(mode), {640, 400});
    std::string sixel = sixel_image(picture);
    ASSERT_TRUE(sixel.starts_with("\x1bP"));
    ASSERT_TRUE(sixel.ends_with("\x1b\\"));

    unsigned char* pixels = nullptr;
    unsigned char* palette = nullptr;
    int width = 0, height = 0, colours = 0;
    ASSERT_FALSE(SIXEL_FAILED(sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()),
                                               int(sixel.size()), &pixels, &width, &height,
                                               &palette, &colours, nullptr)));
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 400);
    // Sixel colours are in percent: each component within one step of 2.55.
    int mismatched = 0;
    for (int i = 0; i < width * height; ++i) {
      const uint32_t want = picture.palette[picture.pixels[i]];
      const unsigned char* got = &palette[pixels[i] * 3];
      const int wanted[3] = {int(want >> 16) & 255, int(want >> 8) & 255, int(want) & 255};
      for (int k = 0; k < 3; ++k) mismatched += std::abs(got[k] - wanted[k]) > 3;
    }
    EXPECT_EQ(mismatched, 0) << "mode " << int(mode);
    std::free(pixels);
    std::free(palette);
  }
}

std::vector<uint8_t> unbase64(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
  };
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const int v = value(c);
    if (v < 0) continue;
    bits = bits << 6 | uint32_t(v);
    if (++count == 4) {
      out.push_back(uint8_t(bits >> 16));
      out.push_back(uint8_t(bits >> 8));
      out.push_back(uint8_t(bits));
      bits = 0;
      count = 0;
    }
  }
  if (count == 3) {
    out.push_back(uint8_t(bits >> 10));
    out.push_back(uint8_t(bits >> 2));
  } else if (count == 2) {
    out.push_back(uint8_t(bits >> 4));
  }
  return out;
}

TEST(PixelImage, Base64) {
  const auto b = [](std::string_view s) {
    return base64(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  };
  EXPECT_EQ(b(""), "");
  EXPECT_EQ(b("f"), "Zg==");
  EXPECT_EQ(b("fo"), "Zm8=");
  EXPECT_EQ(b("foo"), "Zm9v");
  EXPECT_EQ(b("foobar"), "Zm9vYmFy");
}

TEST(PixelImage, KittyChunksOfCompressedRgb) {
  const IndexedPicture picture = picture_at_size(patterned_graphics_screen(4), {640, 400});
  const std::string commands = kitty_image(picture, 77);

  // Split into ESC _ G keys ; payload ESC \ commands.
  std::vector<std::string> keys;
  std::string payload;
  for (std::size_t at = 0; at < commands.size();) {
    ASSERT_EQ(commands.compare(at, 3, "\x1b_G"), 0);
    const std::size_t end = commands.find("\x1b\\", at);
    ASSERT_NE(end, std::string::npos);
    const std::string body = commands.substr(at + 3, end - at - 3);
    const std::size_t semicolon = body.find(';');
    keys.push_back(body.substr(0, semicolon));
    const std::string chunk = body.substr(semicolon + 1);
    EXPECT_LE(chunk.size(), 4096u);
    payload += chunk;
    at = end + 2;
  }
  ASSERT_GE(keys.size(), 1u);
  EXPECT_NE(keys.front().find("a=T"), std::string::npos);
  EXPECT_NE(keys.front().find("f=24"), std::string::npos);
  EXPECT_NE(keys.front().find("o=z"), std::string::npos);
  EXPECT_NE(keys.front().find("s=640,v=400"), std::string::npos);
  EXPECT_NE(keys.front().find("i=77"), std::string::npos);
  EXPECT_NE(keys.front().find("q=2"), std::string::npos);
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) EXPECT_TRUE(keys[i].ends_with("m=1"));
  EXPECT_TRUE(keys.back().ends_with("m=0"));

  const std::vector<uint8_t> packed = unbase64(payload);
  std::vector<uint8_t> rgb(640 * 400 * 3);
  uLongf size = uLongf(rgb.size());
  ASSERT_EQ(uncompress(rgb.data(), &size, packed.data(), uLong(packed.size())), Z_OK);
  ASSERT_EQ(size, rgb.size());
  for (std::size_t i = 0; i < picture.pixels.size(); i += 997) {
    const uint32_t c = picture.palette[picture.pixels[i]];
    ASSERT_EQ(rgb[i * 3], uint8_t(c >> 16));
    ASSERT_EQ(rgb[i * 3 + 1], uint8_t(c >> 8));
    ASSERT_EQ(rgb[i * 3 + 2], uint8_t(c));
  }
  EXPECT_EQ(kitty_delete(77), "\x1b_Ga=d,d=I,i=77,q=2\x1b\\");
}

}  // namespace
}  // namespace movilex
