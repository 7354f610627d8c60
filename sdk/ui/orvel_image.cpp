#include "sdk/ui/orvel_image.h"

#include <string>

#include "platform/ui/utf16.h"
#include "sdk/core/sdk_resources.h"

namespace sdk {

std::shared_ptr<platform::ui::Image> orvelImgWithNamed(std::string_view name) {
  if (name.empty()) return nullptr;
  const auto folder = kqBundlePath();
  if (auto image = platform::ui::Image::imageWithContentsOfFile(folder / std::string(name))) {
    return image;
  }
  const std::string doubled = platform::ui::replaceOccurrences(name, ".png", "@2x.png");
  if (auto image = platform::ui::Image::imageWithContentsOfFile(folder / doubled)) return image;
  return platform::ui::Image::imageNamed(std::string(name));
}

}  // namespace sdk
