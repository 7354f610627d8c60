/*
 * Builds the fixed catalogue of simulated devices: each factory passes screen size, scale, idiom
 * and metrics through make, which fills the DeviceProfile; all() lists the catalogue and named()
 * searches it.
 */
#include "platform/ui/simulator/simulated_device.h"

#include <algorithm>

namespace platform::ui {
namespace {

// The model string follows only the idiom, and the system name and version are the same for every
// device.
SimulatedDevice make(std::string name, std::string machine, double width, double height,
                     double scale, UserInterfaceIdiom idiom, ScreenMetrics metrics) {
  SimulatedDevice device;
  device.name = name;
  device.profile.systemName = "iOS";
  device.profile.systemVersion = "16.0";
  device.profile.modelIdentifier = std::move(machine);
  device.profile.model = idiom == UserInterfaceIdiom::Pad ? "iPad" : "iPhone";
  device.profile.name = std::move(name);
  device.profile.idiom = idiom;
  device.profile.screenWidth = width;
  device.profile.screenHeight = height;
  device.profile.screenScale = scale;
  device.metrics = metrics;
  return device;
}

// Fields in ScreenMetrics order: status bar 20 in portrait and 0 in landscape, the two keyboard
// heights, a portrait safe area whose first inset repeats the status-bar height, and an empty
// landscape safe area.
ScreenMetrics classicPhone(double keyboardPortrait, double keyboardLandscape) {
  return {20, 0, keyboardPortrait, keyboardLandscape, {20, 0, 0, 0}, {}};
}

// The status-bar height appears in both safe areas: as the first portrait inset and as the second
// and fourth landscape insets.
ScreenMetrics notchPhone(double statusBar, double keyboardPortrait, double keyboardLandscape) {
  return {statusBar,
          0,
          keyboardPortrait,
          keyboardLandscape,
          {statusBar, 0, 34, 0},
          {0, statusBar, 21, statusBar}};
}

}  // namespace

SimulatedDevice SimulatedDevice::iPhone4s() {
  return make("iPhone4s", "iPhone4,1", 320, 480, 2, UserInterfaceIdiom::Phone,
              classicPhone(216, 162));
}
SimulatedDevice SimulatedDevice::iPhoneSE1() {
  return make("iPhoneSE1", "iPhone8,4", 320, 568, 2, UserInterfaceIdiom::Phone,
              classicPhone(253, 193));
}
SimulatedDevice SimulatedDevice::iPhone8() {
  return make("iPhone8", "iPhone10,1", 375, 667, 2, UserInterfaceIdiom::Phone,
              classicPhone(260, 206));
}
SimulatedDevice SimulatedDevice::iPhone8Plus() {
  return make("iPhone8Plus", "iPhone10,2", 414, 736, 3, UserInterfaceIdiom::Phone,
              classicPhone(271, 206));
}
SimulatedDevice SimulatedDevice::iPhoneX() {
  return make("iPhoneX", "iPhone10,3", 375, 812, 3, UserInterfaceIdiom::Phone,
              notchPhone(44, 336, 209));
}
SimulatedDevice SimulatedDevice::iPhone12() {
  return make("iPhone12", "iPhone13,2", 390, 844, 3, UserInterfaceIdiom::Phone,
              notchPhone(47, 336, 209));
}
SimulatedDevice SimulatedDevice::iPhone12ProMax() {
  return make("iPhone12ProMax", "iPhone13,4", 428, 926, 3, UserInterfaceIdiom::Phone,
              notchPhone(47, 346, 219));
}
SimulatedDevice SimulatedDevice::iPhone14ProMax() {
  return make("iPhone14ProMax", "iPhone15,3", 430, 932, 3, UserInterfaceIdiom::Phone,
              notchPhone(59, 346, 219));
}
SimulatedDevice SimulatedDevice::iPad() {
  // Unlike the phones, the pad keeps a 20-point status bar in landscape.
  return make("iPad", "iPad6,11", 768, 1024, 2, UserInterfaceIdiom::Pad,
              {20, 20, 313, 398, {20, 0, 0, 0}, {20, 0, 0, 0}});
}

// Rebuilds every device on each call; this order is the order named() searches.
std::vector<SimulatedDevice> SimulatedDevice::all() {
  return {iPhone4s(), iPhoneSE1(),      iPhone8(),        iPhone8Plus(), iPhoneX(),
          iPhone12(), iPhone12ProMax(), iPhone14ProMax(), iPad()};
}

std::optional<SimulatedDevice> SimulatedDevice::named(std::string_view name) {
  for (auto& device : all()) {
    if (device.name == name) return device;
  }
  return std::nullopt;
}

// 390 x 844 gives int(216.4) = 216, true; 375 x 667 gives int(177.8) = 177, false. The pad is
// never counted, and a zero or negative short side returns false instead of being divided by.
bool SimulatedDevice::hasNotchRatio() const {
  if (profile.idiom != UserInterfaceIdiom::Phone) return false;
  const double longSide = std::max(profile.screenWidth, profile.screenHeight);
  const double shortSide = std::min(profile.screenWidth, profile.screenHeight);
  if (shortSide <= 0) return false;
  return static_cast<int>(100 * longSide / shortSide) == 216;
}

}  // namespace platform::ui
