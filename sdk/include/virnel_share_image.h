// The image type of VirnelLoginKit::fbSharePhoto: the platform's decoded
// image (PNG, JPEG or GIF), re-exported for the game.
//
//   auto photo = sdk::VirnelShareImage::imageNamed("1080-1920.jpg");
//   sdk::VirnelLoginKit::fbSharePhoto(photo, caption, tag, done);
#pragma once

#include "platform/ui/graphics/image.h"

namespace sdk {

using VirnelShareImage = platform::ui::Image;

}  // namespace sdk
