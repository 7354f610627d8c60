// Drawing one image over another: placement by translation, scale and
// rotation, source-over blending of a translucent image, a canvas at scale 2,
// and a transform that cannot be inverted.
#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/ui/graphics/image.h"

namespace platform::ui {
namespace {

// The RGBA of a pixel.
std::vector<int> rgbaAt(const Image& image, int x, int y) {
  const auto& p = image.pixels();
  const std::size_t i = (static_cast<std::size_t>(y) * image.pixelWidth() + x) * 4;
  return {p[i], p[i + 1], p[i + 2], p[i + 3]};
}

const std::vector<int> kWhite{255, 255, 255, 255};
const std::vector<int> kRed{255, 0, 0, 255};

// A 2 x 2 point image: red, green on top; blue, yellow below.
std::shared_ptr<Image> quadrants() {
  std::vector<std::uint8_t> rgba = {255, 0, 0,   255, 0,   255, 0, 255,   // red, green
                                    0,   0, 255, 255, 255, 255, 0, 255};  // blue, yellow
  return std::make_shared<Image>(2, 2, 1, std::vector<Image::Frame>{{rgba, 0}});
}

TEST(ImageDrawingTest, PlacesTheImageByTheTransform) {
  const auto canvas = Image::solidColor({6, 6}, Color::whiteColor());
  const auto red = Image::solidColor({2, 2}, Color::red());
  struct Case {
    const char* name;
    Transform transform;
    std::vector<std::pair<int, int>> red;    // pixels that turn red
    std::vector<std::pair<int, int>> white;  // pixels that stay white
  };
  const Case cases[] = {
      {"moved", Transform::translation(1, 1), {{1, 1}, {2, 2}}, {{0, 0}, {3, 3}}},
      {"scaled", Transform::scale(2, 2), {{0, 0}, {3, 3}}, {{4, 4}, {0, 4}}},
      {"scaled and moved",
       Transform::scale(2, 1).concat(Transform::translation(2, 4)),
       {{2, 4}, {5, 5}},
       {{1, 4}, {2, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto drawn = canvas->drawingImage(*red, c.transform);
    EXPECT_EQ(drawn->size(), (Size{6, 6}));
    for (auto [x, y] : c.red) EXPECT_EQ(rgbaAt(*drawn, x, y), kRed) << x << "," << y;
    for (auto [x, y] : c.white) EXPECT_EQ(rgbaAt(*drawn, x, y), kWhite) << x << "," << y;
  }
  EXPECT_EQ(rgbaAt(*canvas, 1, 1), kWhite);  // the canvas itself is left as it was
}

TEST(ImageDrawingTest, QuarterTurnMovesTheTopLeftQuadrantToTheTopRight) {
  const auto canvas = Image::solidColor({2, 2}, Color::whiteColor());
  // Turned a quarter clockwise about the image's centre.
  const Transform turn = Transform::translation(-1, -1)
                             .concat(Transform::rotation(std::numbers::pi / 2))
                             .concat(Transform::translation(1, 1));
  const auto drawn = canvas->drawingImage(*quadrants(), turn);
  EXPECT_EQ(rgbaAt(*drawn, 1, 0), kRed);
  EXPECT_EQ(rgbaAt(*drawn, 1, 1), (std::vector<int>{0, 255, 0, 255}));    // green
  EXPECT_EQ(rgbaAt(*drawn, 0, 0), (std::vector<int>{0, 0, 255, 255}));    // blue
  EXPECT_EQ(rgbaAt(*drawn, 0, 1), (std::vector<int>{255, 255, 0, 255}));  // yellow
}

TEST(ImageDrawingTest, TranslucentImageBlendsOverTheCanvas) {
  const auto canvas = Image::solidColor({1, 1}, Color::whiteColor());
  const auto drawn = canvas->drawingImage(*Image::solidColor({1, 1}, Color::red().withAlpha(0.5)),
                                          Transform::identity());
  EXPECT_EQ(rgbaAt(*drawn, 0, 0), (std::vector<int>{255, 127, 127, 255}));
  const auto clear = Image::solidColor({1, 1}, Color::clear());
  EXPECT_EQ(rgbaAt(*clear->drawingImage(*Image::solidColor({1, 1}, Color::red()), {}), 0, 0), kRed);
}

TEST(ImageDrawingTest, CanvasScaleCountsInPoints) {
  const auto canvas = Image::solidColor({2, 2}, Color::whiteColor(), 2);  // 4 x 4 pixels
  const auto drawn =
      canvas->drawingImage(*Image::solidColor({1, 1}, Color::red()), Transform::identity());
  EXPECT_DOUBLE_EQ(drawn->scale(), 2);
  EXPECT_EQ(rgbaAt(*drawn, 1, 1), kRed);
  EXPECT_EQ(rgbaAt(*drawn, 2, 2), kWhite);
}

TEST(ImageDrawingTest, TransformThatCannotBeInvertedDrawsNothing) {
  const auto canvas = Image::solidColor({2, 2}, Color::whiteColor());
  const auto drawn =
      canvas->drawingImage(*Image::solidColor({2, 2}, Color::red()), Transform::scale(0, 0));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) EXPECT_EQ(rgbaAt(*drawn, x, y), kWhite);
  }
}

}  // namespace
}  // namespace platform::ui
