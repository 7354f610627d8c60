// The animated-image decoder of the image extension: GIF data into an image
// that keeps every frame and its delay (stb_image's GIF loader). Image views
// play such images by themselves on the scheduler clock. Any thread.
#pragma once

#include <memory>

#include "platform/foundation/value.h"
#include "platform/ui/graphics/image.h"

namespace platform::widgets {

// Frames shorter than this play at kDefaultFrameDelay, as browsers and the
// phone platform do with GIFs that ask for (almost) no delay.
inline constexpr double kMinimumFrameDelay = 0.02;
inline constexpr double kDefaultFrameDelay = 0.1;

bool isGIFData(const Bytes& data);
// Every frame of a GIF (a one-frame GIF gives a still image); null when the
// data is not a GIF or cannot be decoded.
std::shared_ptr<ui::Image> animatedImageWithGIFData(const Bytes& data, double scale = 1);

}  // namespace platform::widgets
