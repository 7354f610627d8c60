// Helpers of the overlay, alert and box tests: a game that owns one window
// with a button, a dummy SDK screen with a button, and a recorder of
// notifications.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/app/application.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/orientation.h"
#include "platform/ui/screen.h"
#include "platform/ui/simulator.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "sdk/core/orvel_product.h"

namespace sdk::ui_test {

namespace ui = platform::ui;

// A controller whose view holds one button that counts its taps.
class ButtonScreen : public ui::ViewController {
 public:
  explicit ButtonScreen(ui::Rect buttonFrame = {20, 300, 200, 60}) : buttonFrame_(buttonFrame) {}

  void viewDidLoad() override {
    button = ui::Button::make(buttonFrame_);
    button->setTitle("Tap", ui::ControlState::Normal);
    button->addTarget(
        nullptr, [this](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
    view().addSubview(button);
  }

  ui::Ref<ui::Button> button;
  int taps = 0;

 private:
  ui::Rect buttonFrame_;
};

// The game: one window at the normal level with a ButtonScreen as root.
class Game : public platform::ApplicationDelegate, public ui::ApplicationDelegateWindow {
 public:
  bool didFinishLaunching(const platform::Dictionary&) override {
    screen = std::make_shared<ButtonScreen>();
    window_ = ui::Window::make(ui::Screen::mainScreen().bounds());
    window_->setRootViewController(screen);
    window_->makeKeyAndVisible();
    return true;
  }
  ui::Window* window() const override { return window_.get(); }

  std::shared_ptr<ButtonScreen> screen;

 private:
  ui::Ref<ui::Window> window_;
};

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
