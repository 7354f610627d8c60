// The devices the simulator offers: the application layer's DeviceProfile
// (system, model, idiom, screen size and scale) plus the screen metrics the
// view toolkit needs (status-bar and keyboard heights per orientation, safe
// area for drawing device chrome).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/device_profile.h"
#include "platform/ui/graphics/geometry.h"

namespace platform::ui {

struct ScreenMetrics {
  double statusBarPortrait = 20;
  double statusBarLandscape = 0;
  double keyboardPortrait = 260;
  double keyboardLandscape = 206;
  Insets safeAreaPortrait;
  Insets safeAreaLandscape;
  bool operator==(const ScreenMetrics&) const = default;
};

struct SimulatedDevice {
  std::string name;
  DeviceProfile profile;
  ScreenMetrics metrics;

  // Portrait phones of 320 x 480 (4s), 320 x 568 (SE), 375 x 667 (8),
  // 414 x 736 (8 Plus); notch phones (ratio 2.16) of 375 x 812 (X),
  // 390 x 844 (12), 428 x 926 (12 Pro Max), 430 x 932 (14 Pro Max); and a
  // 768 x 1024 pad.
  static SimulatedDevice iPhone4s();
  static SimulatedDevice iPhoneSE1();
  static SimulatedDevice iPhone8();
  static SimulatedDevice iPhone8Plus();
  static SimulatedDevice iPhoneX();
  static SimulatedDevice iPhone12();
  static SimulatedDevice iPhone12ProMax();
  static SimulatedDevice iPhone14ProMax();
  static SimulatedDevice iPad();

  static std::vector<SimulatedDevice> all();
  static std::optional<SimulatedDevice> named(std::string_view name);

  // The notch rule: a phone whose int(100 x long side / short side) is 216.
  bool hasNotchRatio() const;
};

}  // namespace platform::ui
