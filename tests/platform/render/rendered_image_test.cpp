// A drawn picture's PNG: the straight colours of every pixel come back when
// the file is read (opaque pictures, and transparent and half-transparent
// pixels with their alpha), and a file that cannot be written is a failure.
#include "platform/render/rendered_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/graphics/image.h"

namespace platform::render {
namespace {

namespace fs = std::filesystem;

// Premultiplied ARGB32 words, as cairo draws them.
std::uint32_t premultiplied(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
  // The top byte holds alpha. Each colour channel is scaled by a/255 with integer division, which
  // truncates: r 80 at a 64 gives 80*64/255 = 5120/255 = 20.
  return a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
}

// Rows are words.size() / width: six words at width 2 give three rows. The width must divide the
// count.
RenderedImage pictureOf(const std::vector<std::uint32_t>& words, int width) {
  const int height = static_cast<int>(words.size()) / width;
  // Each row has 8 bytes of padding, filled with 0xAB. A writer that ignored the stride would read
  // those bytes as pixels and get wrong colours.
  const int stride = width * 4 + 8;  // rows with padding, as cairo may lay them out
  std::vector<std::uint8_t> data(static_cast<std::size_t>(stride) * height, 0xAB);
  for (int y = 0; y < height; ++y) {
    // Each row is copied to its own stride offset, so the padding bytes stay untouched after it.
    std::memcpy(data.data() + static_cast<std::size_t>(y) * stride, &words[y * width], width * 4);
  }
  return RenderedImage(width, height, stride, std::move(data));
}

// The name sets both the temporary file name and the test's name.
struct PictureCase {
  std::string name;
  std::vector<std::uint32_t> words;
  int width;
};

class RenderedImagePNGTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(RenderedImagePNGTest, ReadsBackAsTheSameColours) {
  const PictureCase& c = GetParam();
  const RenderedImage picture = pictureOf(c.words, c.width);
  const fs::path path = fs::path(::testing::TempDir()) / ("rendered-" + c.name + ".png");
  ASSERT_TRUE(picture.writePNG(path));
  const auto image = ui::Image::imageWithContentsOfFile(path);
  ASSERT_NE(image, nullptr);
  const std::vector<std::uint8_t>& rgba = image->pixels();
  // The decoded image holds RGBA bytes, four per pixel, and no padding.
  ASSERT_EQ(rgba.size(), c.words.size() * 4);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const ui::Color expected = picture.pixel(x, y);
      const std::uint8_t* got = &rgba[(static_cast<std::size_t>(y) * c.width + x) * 4];
      // Compares a 0–1 channel with a byte, allowing half a step so that a value rounded either
      // way at exactly .5 still passes.
      const auto near = [](double channel, std::uint8_t byte) {
        return std::abs(channel * 255 - byte) <= 0.5 + 1e-9;
      };
      EXPECT_TRUE(near(expected.a, got[3])) << c.name << " alpha at " << x << "," << y;
      // A fully transparent premultiplied pixel keeps no colour, so only zero RGB bytes are
      // required.
      if (expected.a == 0) {
        EXPECT_EQ(got[0] | got[1] | got[2], 0) << c.name << " clear at " << x << "," << y;
        continue;
      }
      // The expected colour comes from picture.pixel(), not from the inputs to premultiplied().
      // Colour lost to truncation, as with alpha 1, is therefore not held against the PNG.
      EXPECT_TRUE(near(expected.r, got[0]) && near(expected.g, got[1]) && near(expected.b, got[2]))
          << c.name << " colour at " << x << "," << y;
    }
  }
  fs::remove(path);
}

// The alpha values 0, 1, 64, 128, 254 and 255 cover the clear, opaque and near-opaque extremes and
// the values in between.
INSTANTIATE_TEST_SUITE_P(
    Pictures, RenderedImagePNGTest,
    ::testing::Values(PictureCase{"opaque",
                                  {premultiplied(18, 20, 26, 255),
                                   premultiplied(255, 255, 255, 255),
                                   premultiplied(80, 153, 252, 255), premultiplied(0, 0, 0, 255),
                                   premultiplied(200, 10, 99, 255), premultiplied(1, 2, 3, 255)},
                                  3},
                      PictureCase{"with_alpha",
                                  {premultiplied(255, 0, 0, 0), premultiplied(255, 255, 255, 128),
                                   premultiplied(80, 153, 252, 64), premultiplied(0, 0, 0, 255),
                                   premultiplied(200, 10, 99, 1), premultiplied(90, 90, 90, 254)},
                                  2}),
    [](const auto& info) { return info.param.name; });

TEST(RenderedImageTest, AnUnwritablePathOrAnEmptyPictureIsAFailure) {
  const RenderedImage picture = pictureOf({premultiplied(1, 2, 3, 255)}, 1);
  const fs::path file = fs::path(::testing::TempDir()) / "rendered-a-file";
  {
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  // The parent of this path is a regular file, so no file can be created under it.
  EXPECT_FALSE(picture.writePNG(file / "under-a-file.png"));
  // A default-constructed, empty RenderedImage must also report failure rather than write a file.
  EXPECT_FALSE(RenderedImage().writePNG(fs::path(::testing::TempDir()) / "rendered-empty.png"));
  fs::remove(file);
}

}  // namespace
}  // namespace platform::render
