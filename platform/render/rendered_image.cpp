#include "platform/render/rendered_image.h"

#include <cairo.h>

#include <cstring>

namespace platform::render {

RenderedImage::RenderedImage(int width, int height, int stride, std::vector<std::uint8_t> data)
    : width_(width), height_(height), stride_(stride), data_(std::move(data)) {}

ui::Color RenderedImage::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return ui::Color::clear();
  std::uint32_t word = 0;
  std::memcpy(&word, data_.data() + static_cast<std::size_t>(y) * stride_ + x * 4, 4);
  const double a = ((word >> 24) & 0xFF) / 255.0;
  if (a == 0) return ui::Color::clear();
  const auto channel = [&](int shift) { return ((word >> shift) & 0xFF) / 255.0 / a; };
  return {channel(16), channel(8), channel(0), a};
}

bool RenderedImage::writePNG(const std::filesystem::path& path) const {
  if (empty()) return false;
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      const_cast<unsigned char*>(data_.data()), CAIRO_FORMAT_ARGB32, width_, height_, stride_);
  const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  return status == CAIRO_STATUS_SUCCESS;
}

}  // namespace platform::render
