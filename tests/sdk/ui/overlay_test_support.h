// Helpers of the overlay, alert and box tests: the shared game stand-in,
// the orientation settings, and a recorder of notifications.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/app/application.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/scene/orientation.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/window.h"
#include "sdk/core/config/orvel_product.h"
#include "tests/support/game_stand_in.h"

namespace sdk::ui_test {

namespace ui = platform::ui;

// The shared game stand-in: a window whose root is a ButtonScreen.
using test_support::ButtonScreen;
using Game = test_support::GameStandIn;

// Every orientation allowed, so that the main bundle's Info.plist does not
// decide. The SDK's own screens follow the product's project mask: call
// allowEveryOrientation() too.
inline ui::Simulator::Options anyOrientation() {
  ui::Simulator::Options options;
  options.supportedOrientations = ui::OrientationMask::All;
  return options;
}

// The product's project mask: every orientation (the SDK's navigation root
// answers it, so the interface stays as the device holds it).
inline void allowEveryOrientation() {
  OrvelProduct::sharedInstance().setProjectInterfaceOrientation(kOrientationMaskAll);
}

// Notifications of the given names, in order.
class Posted {
 public:
  explicit Posted(std::vector<std::string> names) {
    for (auto& name : names) {
      tokens_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
          name, [this](const platform::Notification& n) { received.push_back(n); }));
    }
  }
  std::size_t count(const std::string& name) const {
    std::size_t n = 0;
    for (const auto& notification : received) n += notification.name == name ? 1 : 0;
    return n;
  }
  std::vector<platform::Notification> received;

 private:
  std::vector<platform::NotificationCenter::Token> tokens_;
};

}  // namespace sdk::ui_test
