/*
 * Converts between device and interface orientations, turns an Info.plist orientation list into a
 * mask and names interface orientations for logs; the four functions are pure and share no state.
 */
#include "platform/ui/scene/orientation.h"

namespace platform::ui {

// Landscape is crossed: device landscape-left gives interface landscape-right and the reverse, so
// each side keeps the values 3 and 4; face up, face down and unknown ask for no interface
// orientation.
std::optional<InterfaceOrientation> interfaceOrientationFor(DeviceOrientation device) {
  switch (device) {
    case DeviceOrientation::Portrait:
      return InterfaceOrientation::Portrait;
    case DeviceOrientation::PortraitUpsideDown:
      return InterfaceOrientation::PortraitUpsideDown;
    case DeviceOrientation::LandscapeLeft:
      return InterfaceOrientation::LandscapeRight;
    case DeviceOrientation::LandscapeRight:
      return InterfaceOrientation::LandscapeLeft;
    default:
      return std::nullopt;
  }
}

DeviceOrientation deviceOrientationFor(InterfaceOrientation interface) {
  switch (interface) {
    case InterfaceOrientation::Portrait:
      return DeviceOrientation::Portrait;
    case InterfaceOrientation::PortraitUpsideDown:
      return DeviceOrientation::PortraitUpsideDown;
    case InterfaceOrientation::LandscapeRight:
      return DeviceOrientation::LandscapeLeft;
    case InterfaceOrientation::LandscapeLeft:
      return DeviceOrientation::LandscapeRight;
    case InterfaceOrientation::Unknown:
      return DeviceOrientation::Unknown;
  }
  // Reached only for a value outside the enum, since every enumerator returns inside the switch.
  return DeviceOrientation::Unknown;
}

// Non-string items and unknown names are skipped, so a list holding only those gives 0 rather than
// empty; Portrait and LandscapeLeft together give 2 | 16 = 18.
std::optional<unsigned> maskFromInfoPlist(const Value& list) {
  const Array* items = list.asArray();
  if (!items) return std::nullopt;
  unsigned mask = 0;
  for (const auto& item : *items) {
    const std::string* name = item.asString();
    if (!name) continue;
    if (*name == "UIInterfaceOrientationPortrait") mask |= OrientationMask::Portrait;
    if (*name == "UIInterfaceOrientationPortraitUpsideDown") {
      mask |= OrientationMask::PortraitUpsideDown;
    }
    if (*name == "UIInterfaceOrientationLandscapeLeft") mask |= OrientationMask::LandscapeLeft;
    if (*name == "UIInterfaceOrientationLandscapeRight") mask |= OrientationMask::LandscapeRight;
  }
  return mask;
}

std::string_view describe(InterfaceOrientation o) {
  switch (o) {
    case InterfaceOrientation::Portrait:
      return "portrait";
    case InterfaceOrientation::PortraitUpsideDown:
      return "portrait-upside-down";
    case InterfaceOrientation::LandscapeRight:
      return "landscape-right";
    case InterfaceOrientation::LandscapeLeft:
      return "landscape-left";
    case InterfaceOrientation::Unknown:
      return "unknown";
  }
  return "unknown";
}

}  // namespace platform::ui
