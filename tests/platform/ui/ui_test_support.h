// Helpers shared by the view toolkit's tests.
#pragma once

#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/ui/graphics/geometry.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/text/keyboard.h"

namespace platform::ui::testing {

// The simulator options of these tests: every orientation allowed, so that
// the host app's Info.plist (the main bundle) does not decide.
inline Simulator::Options anyOrientation() {
  Simulator::Options options;
  options.supportedOrientations = OrientationMask::All;
  return options;
}

// Records the notifications of the given names, in order.
class NotificationRecorder {
 public:
  explicit NotificationRecorder(std::vector<std::string> names) {
    for (auto& name : names) {
      tokens_.push_back(NotificationCenter::defaultCenter().addObserver(
          name, [this](const Notification& n) { received_.push_back(n); }));
    }
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& n : received_) out.push_back(n.name);
    return out;
  }
  const std::vector<Notification>& received() const { return received_; }
  void clear() { received_.clear(); }
  // The keyboard end frame of the i-th notification.
  Rect endFrame(std::size_t i) const {
    const Value* v = received_.at(i).userInfo.get(kKeyboardFrameEndUserInfoKey);
    return v ? rectFromValue(*v).value_or(Rect()) : Rect();
  }

 private:
  std::vector<NotificationCenter::Token> tokens_;
  std::vector<Notification> received_;
};

}  // namespace platform::ui::testing
