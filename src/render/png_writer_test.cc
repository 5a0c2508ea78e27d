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
    folder = fs::temp_directory_path() /
             ("movilex_png_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
              "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
  p.rgba = {0xFF, 0,    0,    0xFF, 0,    0xFF, 0, 0xFF, 0,    0,    0xFF, 0xFF,
            0x55, 0x55, 0x55, 0xFF, 0xAA, 0x55, 0, 0x80, 0xFF, 0xFF, 0xFF, 0xFF};
  return p;
}

// Reads back with libpng: the pixels as RGBA, or an empty picture.
Picture decoded(png_image& image, bool ok_so_far, auto finish) {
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
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  bool ok = png_image_begin_read_from_file(&image, path.c_str());
  return decoded(image, ok, [&](uint8_t* buffer) {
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
  ASSERT_GT(data.size(), 8u);
  EXPECT_EQ(data[1], 'P');
  EXPECT_EQ(read_memory(data).rgba, small_picture().rgba);
}

TEST_F(PngWriterTest, RefusesBadPicturesAndUnwritablePlaces) {
  Picture empty;
  Picture short_of_pixels = small_picture();
  short_of_pixels.rgba.pop_back();
  const fs::path path = folder / "shot.png";
  for (const Picture* p : {&empty, &short_of_pixels}) {
    std::string error;
    EXPECT_FALSE(write_png(*p, path, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(path));
  }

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
