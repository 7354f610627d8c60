#include "platform/render/rendered_image.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace platform::render {
namespace {

// The ARGB32 word of pixel `x` in a row.
std::uint32_t wordAt(const std::uint8_t* row, int x) {
  std::uint32_t word = 0;
  std::memcpy(&word, row + static_cast<std::size_t>(x) * 4, 4);
  return word;
}

}  // namespace

RenderedImage::RenderedImage(int width, int height, int stride, std::vector<std::uint8_t> data)
    : width_(width), height_(height), stride_(stride), data_(std::move(data)) {}

ui::Color RenderedImage::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return ui::Color::clear();
  const std::uint32_t word = wordAt(data_.data() + static_cast<std::size_t>(y) * stride_, x);
  const double a = ((word >> 24) & 0xFF) / 255.0;
  if (a == 0) return ui::Color::clear();
  const auto channel = [&](int shift) { return ((word >> shift) & 0xFF) / 255.0 / a; };
  return {channel(16), channel(8), channel(0), a};
}

namespace {

// One row of premultiplied ARGB32 words as straight-alpha RGBA (or RGB when
// the picture is opaque) bytes, rounded as cairo rounds when it writes PNGs.
void straightRow(const std::uint8_t* words, int width, bool opaque, std::uint8_t* out) {
  for (int x = 0; x < width; ++x) {
    const std::uint32_t word = wordAt(words, x);
    const std::uint32_t alpha = word >> 24;
    std::uint32_t channel[3] = {(word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF};
    if (alpha == 0) {
      channel[0] = channel[1] = channel[2] = 0;
    } else if (alpha != 255) {
      for (std::uint32_t& c : channel) c = (c * 255 + alpha / 2) / alpha;
    }
    for (std::uint32_t c : channel) *out++ = static_cast<std::uint8_t>(c);
    if (!opaque) *out++ = static_cast<std::uint8_t>(alpha);
  }
}

bool isOpaque(const std::vector<std::uint8_t>& data, int width, int height, int stride) {
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = data.data() + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      if ((wordAt(row, x) >> 24) != 0xFF) return false;
    }
  }
  return true;
}

}  // namespace

// The pictures are for people to look at and are written often (every
// screen of a test run or of the demo's tour): light compression and one
// row filter (each row against the one above, which suits screens of flat
// colour) write a screen about three times faster than libpng's defaults,
// in a file about a fifth larger. The pixels are the same.
bool RenderedImage::writePNG(const std::filesystem::path& path) const {
  if (empty()) return false;
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool opaque = isOpaque(data_, width_, height_, stride_);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width_) * (opaque ? 3 : 4));
  bool written = false;
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_compression_level(png, 3);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < height_; ++y) {
      straightRow(data_.data() + static_cast<std::size_t>(y) * stride_, width_, opaque, row.data());
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

}  // namespace platform::render
