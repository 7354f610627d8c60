/*
 * Decodes GIF data and, for an animated result, rebuilds the image frame by frame so near-zero
 * delays play at the default.
 */
#include "platform/widgets/animated_image.h"

#include <vector>

namespace platform::widgets {

// Needs all six signature bytes: GIF87a or GIF89a.
bool isGIFData(const Bytes& data) {
  return data.size() >= 6 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F' && data[3] == '8' &&
         (data[4] == '7' || data[4] == '9') && data[5] == 'a';
}

std::shared_ptr<ui::Image> animatedImageWithGIFData(const Bytes& data, double scale) {
  if (!isGIFData(data)) return nullptr;
  auto decoded = ui::Image::imageWithData(data, scale);
  // A failed decode stays null, and a still image is returned unchanged.
  if (!decoded || !decoded->isAnimated()) return decoded;
  std::vector<ui::Image::Frame> frames;
  frames.reserve(decoded->frameCount());
  for (std::size_t i = 0; i < decoded->frameCount(); ++i) {
    const double delay = decoded->frameDelay(i);
    // A 0.01 delay is below 0.02, so that frame plays for 0.1.
    frames.push_back({decoded->pixels(i), delay < kMinimumFrameDelay ? kDefaultFrameDelay : delay});
  }
  return std::make_shared<ui::Image>(decoded->pixelWidth(), decoded->pixelHeight(),
                                     decoded->scale(), std::move(frames));
}

}  // namespace platform::widgets
