// The main screen (UIScreen) and the UI side of the device (UIDevice): the
// screen's bounds follow the interface orientation; size, scale and idiom
// come from the current DeviceProfile, the bar and keyboard heights from the
// screen metrics. The simulator sets all of them.
//
// Reading is thread-safe; changing happens on the main thread.
#pragma once

#include <string>

#include "platform/app/device_profile.h"
#include "platform/ui/graphics/geometry.h"
#include "platform/ui/scene/orientation.h"
#include "platform/ui/simulator/simulated_device.h"

namespace platform::ui {

class Screen {
 public:
  static Screen& mainScreen();

  // (0, 0, width, height) in points for the current interface orientation.
  Rect bounds() const;
  double scale() const;
  // The pixel size of the screen held upright (currentMode.size).
  Size currentModeSize() const;
  // The interface orientation the bounds follow (statusBarOrientation).
  InterfaceOrientation interfaceOrientation() const;
  // Used by the application when the interface rotates.
  void setInterfaceOrientation(InterfaceOrientation orientation);

  ScreenMetrics metrics() const;
  void setMetrics(const ScreenMetrics& metrics);

  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

 private:
  Screen();
  struct Impl;
  Impl* impl_;
};

class Device {
 public:
  static Device& currentDevice();

  DeviceOrientation orientation() const;
  // Set by the simulator (rotate, face up ...).
  void setOrientation(DeviceOrientation orientation);
  UserInterfaceIdiom userInterfaceIdiom() const;
  std::string systemName() const;
  std::string systemVersion() const;
  std::string model() const;

  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

 private:
  Device() = default;
};

}  // namespace platform::ui
