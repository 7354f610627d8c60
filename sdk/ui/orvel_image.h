// Images of the SDK's resource bundle "KQBundle.bundle".
//
//   auto box = orvelImgWithNamed("alertTipBg.png");
//
// Thread-safe (images are immutable once loaded); the SDK calls from the main
// thread. The bundle's images are decoded once and shared while they stay in
// a bounded cache (a file replaced on disk is read again).
#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/graphics/image.h"

namespace sdk {

// orvelImgWithNamed: - the image file `name` ("alertTipBg.png"), looked up in
// this order, the first found wins:
//  1. the file in "KQBundle.bundle" of the main bundle;
//  2. the same with every ".png" of the name replaced by "@2x.png";
//  3. the named image of the main bundle (imageNamed:).
// Null when none is found (or `name` is empty).
std::shared_ptr<platform::ui::Image> orvelImgWithNamed(std::string_view name);

}  // namespace sdk
