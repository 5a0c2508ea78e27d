/*
 * Encodes patterned graphics screens and reads them back by other means: libsixel for sixel,
 * libpng's simplified reader for PNG, and the small decoder here for Base64. Sixel colours are
 * compared with a tolerance because the format carries them in percent, while PNG colours must
 * match exactly. The kitty test takes the commands apart and compares the joined payload with
 * indexed_png, so it is the PNG test that vouches for the picture inside.
 */
#include "frontends/terminal/pixel_image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sixel.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/video.h"
#include "support/video_screens.h"

namespace movilex {
namespace {

using testing::patterned_graphics_screen;

// Decodes a sixel image; fails the test when it cannot.
IndexedPicture decoded_sixel(std::string sixel) {
  unsigned char* pixels = nullptr;
  unsigned char* palette = nullptr;
  int width = 0, height = 0, colours = 0;
  IndexedPicture out;
  EXPECT_FALSE(SIXEL_FAILED(sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()),
                                             int(sixel.size()), &pixels, &width, &height, &palette,
                                             &colours, nullptr)));
  if (!pixels || !palette) return out;
  out.width = width;
  out.height = height;
  out.pixels.assign(pixels, pixels + std::size_t(width) * height);
  for (int i = 0; i < colours; ++i) {
    // The decoder's palette is three bytes per colour, red first; packing them gives the 0xRRGGBB
    // form of the picture's own palette.
    out.palette.push_back(uint32_t(palette[i * 3]) << 16 | uint32_t(palette[i * 3 + 1]) << 8 |
                          palette[i * 3 + 2]);
  }
  // No allocator was passed, so libsixel took both buffers from malloc and leaves them to the
  // caller. The pixels and colours have been copied by now.
  std::free(pixels);
  std::free(palette);
  return out;
}

// Sixel colours are in percent: each component within one step of 2.55.
bool near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift <= 16; shift += 8) {
    // For example 170 is sent as 67 percent, which is 170.85 of 255; the margin of 3 also leaves
    // room for the decoder's own rounding.
    if (std::abs(int(a >> shift & 255) - int(b >> shift & 255)) > 3) return false;
  }
  return true;
}

TEST(PixelImage, SixelKeepsEveryPixel) {
  struct Case {
    uint8_t mode;
    ImageSize size;
  };
  // The natural size, and sizes whose last band of six rows is cut short and
  // whose pixels take shades.
  const Case cases[] = {
      {6, {640, 400}}, {4, {640, 400}}, {6, {480, 325}}, {4, {250, 203}}, {6, {7, 1}}};
  // 480x325 ends in a band of one row and 250x203 in one of 203 - 33 * 6 = 5. At 7x1 the only band
  // is a short one.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + ": " + std::to_string(c.size.width) + "x" +
                 std::to_string(c.size.height));
    const IndexedPicture picture = picture_at_size(patterned_graphics_screen(c.mode), c.size);
    const std::string sixel = sixel_image(picture);
    ASSERT_TRUE(sixel.starts_with("\x1bP"));
    ASSERT_TRUE(sixel.ends_with("\x1b\\"));
    const IndexedPicture got = decoded_sixel(sixel);
    ASSERT_EQ(got.width, picture.width);
    ASSERT_EQ(got.height, picture.height);
    int mismatched = 0;
    for (std::size_t i = 0; i < got.pixels.size(); ++i) {
      // Looks both pixels up in their palettes, since the decoder may number the colours
      // differently. Counting the mismatches gives one failure instead of one per pixel.
      mismatched += !near(got.palette.at(got.pixels[i]), picture.palette[picture.pixels[i]]);
    }
    EXPECT_EQ(mismatched, 0);
  }
  EXPECT_EQ(sixel_image(IndexedPicture{}), "");
}

// Undoes base64() without sharing its code. Characters outside the alphabet, padding among them,
// are skipped, so the number of digits left over at the end tells how many bytes remain.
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
  // Three digits hold 18 bits, of which the upper 16 are two bytes; two digits hold 12, of which
  // the upper 8 are one. "Zg" is 25 * 64 + 32 = 1632, and 1632 >> 4 is 102, 'f'.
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
  // The lengths 0, 1, 2, 3 and 6 cover both kinds of padding, none at all, and more than one
  // group.
  EXPECT_EQ(b(""), "");
  EXPECT_EQ(b("f"), "Zg==");
  EXPECT_EQ(b("fo"), "Zm8=");
  EXPECT_EQ(b("foo"), "Zm9v");
  EXPECT_EQ(b("foobar"), "Zm9vYmFy");
}

TEST(PixelImage, IndexedPngAtTheSmallestDepth) {
  struct Case {
    uint8_t mode;
    ImageSize size;
    int depth;
  };
  // Mode 6 has two colours and fits 1 bit. At 480 across it is reduced, so three shades join them
  // and five entries need 4 bits; at 1280x800 it is enlarged and stays at 1.
  const Case cases[] = {
      {6, {640, 400}, 1}, {4, {640, 400}, 2}, {6, {480, 325}, 4}, {6, {1280, 800}, 1}};
  for (const Case& c : cases) {
    const IndexedPicture picture = picture_at_size(patterned_graphics_screen(c.mode), c.size);
    const std::vector<uint8_t> png = indexed_png(picture);
    // The signature and the whole IHDR chunk take 8 + 25 = 33 bytes. The bit depth follows the
    // signature, the chunk's length and type, and the width and height: 8 + 4 + 4 + 4 + 4 = 24.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png[24], c.depth);  // IHDR's bit depth
    EXPECT_EQ(png[25], 3);        // and its colour type, a palette
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    // Set between the two reading calls, this makes libpng turn palette indices into RGB, so
    // colours are compared whatever the depth.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    ASSERT_EQ(int(image.width), picture.width);
    ASSERT_EQ(int(image.height), picture.height);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
      const uint32_t want = picture.palette[picture.pixels[i]];
      ASSERT_EQ(uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2], want)
          << i;
    }
  }
}

TEST(PixelImage, KittyChunksOfPng) {
  const IndexedPicture picture = picture_at_size(patterned_graphics_screen(4), {640, 400});
  struct Case {
    KittyPlacement placement;
    std::string_view keys;
  };
  // Placement values of 0 must leave their keys out: the first case has no c, r or z, the second
  // no z.
  const Case cases[] = {
      {{}, "a=T,f=100,i=77,p=1,C=1,q=2,"},
      {{80, 25, 0}, "a=T,f=100,i=77,p=1,C=1,q=2,c=80,r=25,"},
      {{3, 2, 5}, "a=T,f=100,i=77,p=1,C=1,q=2,c=3,r=2,z=5,"},
  };
  for (const Case& c : cases) {
    const std::string commands = kitty_image(picture, 77, c.placement);
    // Split into ESC _ G keys ; payload ESC \ commands.
    std::vector<std::string> keys;
    std::string payload;
    for (std::size_t at = 0; at < commands.size();) {
      ASSERT_EQ(commands.compare(at, 3, "\x1b_G"), 0);
      // Neither the keys nor Base64 text can hold an ESC, so the next terminator found belongs to
      // this command.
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
    EXPECT_EQ(keys.front(), std::string(c.keys) + (keys.size() == 1 ? "m=0" : "m=1"));
    // Commands between the first and the last carry nothing but m=1; repeating the other keys
    // there would fail this.
    for (std::size_t i = 1; i + 1 < keys.size(); ++i) EXPECT_EQ(keys[i], "m=1");
    // A lone command is both first and last, and its m=0 was checked with the first.
    if (keys.size() > 1) {
      EXPECT_EQ(keys.back(), "m=0");
    }
    // The chunks are decoded after joining, as one Base64 text, so padding can occur just at its
    // end.
    EXPECT_EQ(unbase64(payload), indexed_png(picture));
  }
  EXPECT_EQ(kitty_delete(77), "\x1b_Ga=d,d=I,i=77,q=2\x1b\\");
}

}  // namespace
}  // namespace movilex
