// Decoded images (PNG, JPEG, GIF through stb) with their scale: a file named
// "...@2x.png" loads at scale 2, so its size in points is half its pixel size.
// Animated GIFs keep every frame and its delay. Immutable once made; may be
// shared between threads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/ui/graphics/color.h"
#include "platform/ui/graphics/geometry.h"

namespace platform::ui {

class Image {
 public:
  // imageWithContentsOfFile: - finds the file by the rules of
  // resolveImagePath() with the main screen's scale; null when no file is
  // found or it cannot be decoded.
  static std::shared_ptr<Image> imageWithContentsOfFile(const std::filesystem::path& path);
  // imageNamed: - a resource of the main bundle, by the same rules.
  static std::shared_ptr<Image> imageNamed(const std::string& name);
  // Decodes PNG, JPEG or GIF data (all frames of a GIF); null when the data
  // is not an image.
  static std::shared_ptr<Image> imageWithData(const Bytes& data, double scale = 1);
  // A uniform image of the given point size.
  static std::shared_ptr<Image> solidColor(Size points, Color color, double scale = 1);

  // This image (its first frame) with `image` drawn over it, source-over;
  // `transform` takes `image`'s points to this image's points. Each pixel
  // takes the nearest pixel of `image`; a transform that cannot be inverted
  // draws nothing. A still image of this image's size and scale.
  std::shared_ptr<Image> drawingImage(const Image& image, const Transform& transform) const;

  // The file an image path names, tried in this order:
  //  1. the path as it is;
  //  2. without an extension: the path + ".png";
  //  3. without "@Nx" in the name: "@<screenScale>x", then "@2x", then "@3x";
  //  4. each of those matched without regard to case in its directory
  //     ("alertTipBg.png" finds "alerttipbg.png").
  // The answer is remembered while the directory stays unchanged (no entry
  // added, removed or renamed since, and none in its last two seconds before
  // the answer), so asking again looks at the directory once.
  static std::optional<std::filesystem::path> resolveImagePath(const std::filesystem::path& path,
                                                               double screenScale);
  // The scale a file name gives: 2 for "x@2x.png", 3 for "@3x", otherwise 1.
  static double scaleForFileName(const std::string& fileName);

  Size size() const;  // in points
  double scale() const { return scale_; }
  int pixelWidth() const { return width_; }
  int pixelHeight() const { return height_; }

  std::size_t frameCount() const { return frames_.size(); }
  bool isAnimated() const { return frames_.size() > 1; }
  // Total duration of an animated image in seconds (0 for a still image).
  double duration() const;
  double frameDelay(std::size_t frame) const;
  // The frame shown `seconds` after the animation started (looping).
  std::size_t frameIndexAt(double seconds) const;
  // RGBA pixels (straight alpha), row by row.
  const std::vector<std::uint8_t>& pixels(std::size_t frame = 0) const;

  // The file name it was loaded from ("" when made from data).
  const std::string& fileName() const { return fileName_; }

  struct Frame {
    std::vector<std::uint8_t> rgba;
    double delay = 0;
  };
  Image(int width, int height, double scale, std::vector<Frame> frames, std::string fileName = {});

 private:
  int width_ = 0;
  int height_ = 0;
  double scale_ = 1;
  std::vector<Frame> frames_;
  std::string fileName_;
};

}  // namespace platform::ui
