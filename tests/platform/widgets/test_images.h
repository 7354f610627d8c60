// Image data made in the tests: PNGs through stb's writer and a small
// hand-made animated GIF.
#pragma once

#include <stb/stb_image_write.h>

#include <cstdint>
#include <vector>

#include "platform/foundation/value.h"

namespace platform::widgets::testing {

// A w x h PNG of one colour.
inline Bytes pngBytes(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = r;
    pixels[i + 1] = g;
    pixels[i + 2] = b;
    pixels[i + 3] = 255;
  }
  Bytes out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<Bytes*>(context);
        const auto* begin = static_cast<const std::uint8_t*>(data);
        bytes->insert(bytes->end(), begin, begin + size);
      },
      &out, width, height, 4, pixels.data(), width * 4);
  return out;
}

// A 1 x 1 GIF of two frames (red for 0.5 s, then blue with no delay given).
inline Bytes twoFrameGif() {
  return Bytes{
      'G',  'I',  'F', '8', '9', 'a',  1, 0, 1, 0, 0x80, 0, 0,  // screen, 2-colour table
      0xFF, 0,    0,   0,   0,   0xFF,                          // red, blue
      0x21, 0xF9, 4,   0,   50,  0,    0, 0,                    // 0.5 s
      0x2C, 0,    0,   0,   0,   1,    0, 1, 0, 0, 2,    2, 0x44, 0x01, 0,  // pixel: colour 0
      0x21, 0xF9, 4,   0,   0,   0,    0, 0,                                // no delay
      0x2C, 0,    0,   0,   0,   1,    0, 1, 0, 0, 2,    2, 0x4C, 0x01, 0,  // pixel: colour 1
      0x3B};
}

}  // namespace platform::widgets::testing
