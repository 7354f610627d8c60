/*
 * Builds new images from the pixels of existing ones and lays out button insets. The tint and clip
 * helpers copy an image's RGBA bytes, change them and wrap them with stillImage as a one-frame
 * image of the same pixel size, scale and file name. pixelSpan turns a point rectangle into
 * clamped pixel bounds for the tint. imgArrayWithName loads numbered PNGs from a bundle folder.
 * verticalImageAndTitle lays the button out first, then feeds its current frames to
 * verticalInsets.
 */
#include "sdk/ui/image_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "sdk/core/config/sdk_resources.h"

namespace sdk {
namespace {

using platform::ui::Color;
using platform::ui::Image;
using platform::ui::Rect;

constexpr double kColorImageSide = 10;

std::uint8_t channel(double value) {
  // Clamping first keeps out-of-range colour maths inside 0..255; 0.5 gives lround(127.5) = 128.
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

// The pixel rectangle a point rectangle covers at the image's scale,
// limited to the image.
struct PixelSpan {
  // x0 and y0 are inclusive, x1 and y1 exclusive, as the tint loops use them.
  int x0, y0, x1, y1;
};
PixelSpan pixelSpan(const Image& image, Rect rect) {
  const double s = image.scale();
  // Floor of points times scale, then clamped to the image, so at scale 2 a rect from 1.3 to 4.6
  // points covers pixels 2 up to 9, and edges outside the image are cut.
  auto clampX = [&](double v) {
    return std::clamp(static_cast<int>(std::floor(v * s)), 0, image.pixelWidth());
  };
  auto clampY = [&](double v) {
    return std::clamp(static_cast<int>(std::floor(v * s)), 0, image.pixelHeight());
  };
  return {clampX(rect.minX()), clampY(rect.minY()), clampX(rect.maxX()), clampY(rect.maxY())};
}

// A still image made of the first frame's pixels.
ImageRef stillImage(const Image& image, std::vector<std::uint8_t> rgba) {
  // Only the given pixels become the single frame, so a multi-frame source loses its other frames.
  return std::make_shared<Image>(image.pixelWidth(), image.pixelHeight(), image.scale(),
                                 std::vector<Image::Frame>{{std::move(rgba), 0}}, image.fileName());
}

}  // namespace

ImageRef buttonImgFromColor(Color color) {
  return Image::solidColor({kColorImageSide, kColorImageSide}, color, 1);
}

std::optional<std::vector<ImageRef>> imgArrayWithName(std::string_view name) {
  namespace fs = std::filesystem;
  const fs::path folder = kqBundlePath() / std::string(name);
  std::error_code error;
  int entries = 0;
  // Counts every directory entry, not only PNGs; an error while opening or advancing ends the loop
  // and then gives nullopt.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    ++entries;
  }
  if (error || entries == 0) return std::nullopt;
  std::vector<ImageRef> images;
  // Names run from 1 to the entry count, so 3 entries try 1.png to 3.png; a file that does not
  // load is skipped, giving a shorter vector rather than nullopt.
  for (int number = 1; number <= entries; ++number) {
    const fs::path file = folder / (std::to_string(number) + ".png");
    if (auto image = Image::imageWithContentsOfFile(file)) images.push_back(std::move(image));
  }
  return images;
}

ImageRef rt_tintedImageWithColor(const ImageRef& image, Color color, Rect rect, double level) {
  if (!image) return nullptr;
  std::vector<std::uint8_t> rgba = image->pixels();
  const PixelSpan span = pixelSpan(*image, rect);
  // The level scales the colour's own alpha: alpha 0.8 at level 0.5 blends at 0.4.
  const double alpha = std::clamp(color.a * level, 0.0, 1.0);
  const double tint[3] = {color.r, color.g, color.b};
  for (int y = span.y0; y < span.y1; ++y) {
    for (int x = span.x0; x < span.x1; ++x) {
      // Row-major RGBA, 4 bytes per pixel; the row index is widened to size_t before the multiply.
      // The blend below leaves the alpha byte alone: a channel of 200 tinted with red 1 at alpha
      // 0.4 gives 200/255 × 0.6 + 0.4 = 0.8706, stored as 222.
      std::uint8_t* px = &rgba[(static_cast<std::size_t>(y) * image->pixelWidth() + x) * 4];
      // Source-atop: the colour lands only where the image is, its alpha kept.
      for (int c = 0; c < 3; ++c) px[c] = channel(px[c] / 255.0 * (1 - alpha) + tint[c] * alpha);
    }
  }
  return stillImage(*image, std::move(rgba));
}

ImageRef rt_tintedImageWithColor(const ImageRef& image, Color color) {
  // Level 1 goes through the level overload, which supplies the whole-image rect.
  return rt_tintedImageWithColor(image, color, 1.0);
}

ImageRef rt_tintedImageWithColor(const ImageRef& image, Color color, double level) {
  if (!image) return nullptr;
  // The rect is the image's size in points; pixelSpan scales it to every pixel.
  return rt_tintedImageWithColor(image, color, Rect({0, 0}, image->size()), level);
}

ImageRef rt_tintedImageWithColor(const ImageRef& image, Color color, Rect rect) {
  return rt_tintedImageWithColor(image, color, rect, 1.0);
}

ImageRef beginClip(const ImageRef& image, platform::ui::Size screenSize) {
  if (!image) return nullptr;
  const double longer = std::max(screenSize.width, screenSize.height);
  const double shorter = std::min(screenSize.width, screenSize.height);
  // A quarter of the side difference times scale: an 812 × 375 screen at scale 3 gives (812 − 375)
  // / 4 × 3 = 327.75 pixels. Equal sides give 0, and then every pixel is cleared.
  const double radius = (longer - shorter) / 4 * image->scale();  // in pixels
  std::vector<std::uint8_t> rgba = image->pixels();
  for (int y = 0; y < image->pixelHeight(); ++y) {
    for (int x = 0; x < image->pixelWidth(); ++x) {
      // The circle is centred at (radius, radius) and tested at pixel centres; pixels outside only
      // get alpha 0, their colour bytes stay.
      const double dx = x + 0.5 - radius;
      const double dy = y + 0.5 - radius;
      if (dx * dx + dy * dy > radius * radius) {
        rgba[(static_cast<std::size_t>(y) * image->pixelWidth() + x) * 4 + 3] = 0;
      }
    }
  }
  return stillImage(*image, std::move(rgba));
}

VerticalInsets verticalInsets(platform::ui::Size imageSize, platform::ui::Size titleSize,
                              double titleTextWidth, double spacing) {
  const double w = std::ceil(titleTextWidth);
  const double total = imageSize.height + titleSize.height + spacing;
  VerticalInsets insets;
  // The image moves up by the title height plus spacing. Its right inset is the measured width,
  // rounded up, when that exceeds the title frame by more than 0.5, else the frame width: frame 40
  // and text 40.3 give 41, while text 40.0 gives 40.
  insets.image = {-(total - imageSize.height), 0, 0,
                  -(titleSize.width + 0.5 < w ? w : titleSize.width)};
  // The title moves left by the image width, and its bottom inset is the image height plus
  // spacing.
  insets.title = {0, -imageSize.width, -(total - titleSize.height), 0};
  return insets;
}

void verticalImageAndTitle(platform::ui::Button& button, double spacing) {
  // Layout first, so the frames read below are current.
  button.layoutIfNeeded();
  const auto insets =
      verticalInsets(button.imageView().frame().size, button.titleLabel().frame().size,
                     button.titleLabel().intrinsicContentSize().width, spacing);
  button.setImageEdgeInsets(insets.image);
  button.setTitleEdgeInsets(insets.title);
}

}  // namespace sdk
