/*
 * Holds the main screen's interface orientation and metrics and the process-wide device
 * orientation, while size, scale, model and idiom are read fresh from the current DeviceProfile on
 * each call, so a new profile takes effect without touching these objects.
 */
#include "platform/ui/scene/screen.h"

#include <atomic>
#include <mutex>

namespace platform::ui {

// The orientation is atomic so reads need no lock; the metrics struct is copied whole under the
// mutex so a reader never sees half of an update. Until set, the metrics are those of
// SimulatedDevice::iPhone12().
struct Screen::Impl {
  std::atomic<InterfaceOrientation> orientation{InterfaceOrientation::Portrait};
  mutable std::mutex mutex;
  ScreenMetrics metrics = SimulatedDevice::iPhone12().metrics;
};

namespace {
// A function-local static shared by every Device, created on first use.
std::atomic<DeviceOrientation>& deviceOrientation() {
  static std::atomic<DeviceOrientation> orientation{DeviceOrientation::Portrait};
  return orientation;
}
}  // namespace

Screen::Screen() : impl_(new Impl) {}

Screen& Screen::mainScreen() {
  static Screen* screen = new Screen();  // lives for the whole process
  return *screen;
}

Rect Screen::bounds() const {
  const DeviceProfile profile = DeviceProfile::current();
  // Landscape swaps width and height: a 390 x 844 profile gives (0, 0, 844, 390).
  if (isLandscape(interfaceOrientation())) return {0, 0, profile.screenHeight, profile.screenWidth};
  return {0, 0, profile.screenWidth, profile.screenHeight};
}

double Screen::scale() const {
  return DeviceProfile::current().screenScale;
}

Size Screen::currentModeSize() const {
  const DeviceProfile profile = DeviceProfile::current();
  // Ignores orientation: 390 x 844 points at scale 3 is 1170 x 2532 pixels.
  return {profile.screenWidth * profile.screenScale, profile.screenHeight * profile.screenScale};
}

InterfaceOrientation Screen::interfaceOrientation() const {
  return impl_->orientation.load();
}

void Screen::setInterfaceOrientation(InterfaceOrientation orientation) {
  impl_->orientation.store(orientation);
}

ScreenMetrics Screen::metrics() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->metrics;
}

void Screen::setMetrics(const ScreenMetrics& metrics) {
  std::lock_guard lock(impl_->mutex);
  impl_->metrics = metrics;
}

Device& Device::currentDevice() {
  static Device device;
  return device;
}

DeviceOrientation Device::orientation() const {
  return deviceOrientation().load();
}
void Device::setOrientation(DeviceOrientation orientation) {
  deviceOrientation().store(orientation);
}
UserInterfaceIdiom Device::userInterfaceIdiom() const {
  return DeviceProfile::current().idiom;
}
std::string Device::systemName() const {
  return DeviceProfile::current().systemName;
}
std::string Device::systemVersion() const {
  return DeviceProfile::current().systemVersion;
}
std::string Device::model() const {
  return DeviceProfile::current().model;
}

}  // namespace platform::ui
