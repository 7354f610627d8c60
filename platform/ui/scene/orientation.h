// Device and interface orientations and orientation masks. The device
// orientation and interface orientation enums use the platform's crossed
// numbering: device landscape-left (3) is interface landscape-right (3).
#pragma once

#include <optional>
#include <string_view>

#include "platform/foundation/value.h"

namespace platform::ui {

enum class DeviceOrientation {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  FaceUp = 5,
  FaceDown = 6,
};

enum class InterfaceOrientation {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeRight = 3,
  LandscapeLeft = 4,
};

// UIInterfaceOrientationMask values.
struct OrientationMask {
  static constexpr unsigned Portrait = 1u << 1;                               // 2
  static constexpr unsigned PortraitUpsideDown = 1u << 2;                     // 4
  static constexpr unsigned LandscapeRight = 1u << 3;                         // 8
  static constexpr unsigned LandscapeLeft = 1u << 4;                          // 16
  static constexpr unsigned Landscape = LandscapeLeft | LandscapeRight;       // 24
  static constexpr unsigned All = Portrait | PortraitUpsideDown | Landscape;  // 30
  static constexpr unsigned AllButUpsideDown = Portrait | Landscape;          // 26
};

inline unsigned maskFor(InterfaceOrientation o) {
  return o == InterfaceOrientation::Unknown ? 0u : 1u << static_cast<unsigned>(o);
}
inline bool isLandscape(InterfaceOrientation o) {
  return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}
inline bool isLandscape(DeviceOrientation o) {
  return o == DeviceOrientation::LandscapeLeft || o == DeviceOrientation::LandscapeRight;
}
// The interface orientation a device orientation asks for; empty for
// unknown, face up and face down.
std::optional<InterfaceOrientation> interfaceOrientationFor(DeviceOrientation device);
// The device orientation that shows an interface orientation.
DeviceOrientation deviceOrientationFor(InterfaceOrientation interface);

// The mask of an Info.plist "UISupportedInterfaceOrientations" list
// ("UIInterfaceOrientationPortrait", ...); empty when the value is not a list.
std::optional<unsigned> maskFromInfoPlist(const Value& list);
std::string_view describe(InterfaceOrientation o);

}  // namespace platform::ui
