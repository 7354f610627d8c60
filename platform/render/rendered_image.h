// A drawn picture: pixels in cairo's ARGB32 layout (one 32-bit word per
// pixel, premultiplied alpha, native byte order), with PNG output. Any
// thread (plain data).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/ui/graphics/color.h"

namespace platform::render {

class RenderedImage {
 public:
  RenderedImage() = default;
  RenderedImage(int width, int height, int stride, std::vector<std::uint8_t> data);

  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return stride_; }  // bytes per row
  const std::vector<std::uint8_t>& data() const { return data_; }
  bool empty() const { return width_ == 0 || height_ == 0; }

  // The colour of a pixel (straight alpha); clear outside the image.
  ui::Color pixel(int x, int y) const;
  // Writes a PNG, making missing parent folders; false on failure.
  bool writePNG(const std::filesystem::path& path) const;

 private:
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  std::vector<std::uint8_t> data_;
};

}  // namespace platform::render
