// The game the tests run under: one window at the normal level whose root
// controller is a plain screen with one button that counts its taps, or a
// controller the test gives.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/app/application.h"
#include "platform/ui/graphics/color.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/window.h"

namespace test_support {

// A controller whose view holds one button that counts its taps.
class ButtonScreen : public platform::ui::ViewController {
 public:
  explicit ButtonScreen(platform::ui::Rect buttonFrame = {20, 300, 200, 60})
      : buttonFrame_(buttonFrame) {}

  void viewDidLoad() override {
    button = platform::ui::Button::make(buttonFrame_);
    button->setTitle("Tap", platform::ui::ControlState::Normal);
    button->addTarget(
        nullptr, [this](platform::ui::Control&) { ++taps; },
        platform::ui::ControlEvent::TouchUpInside);
    view().addSubview(button);
  }

  platform::ui::Ref<platform::ui::Button> button;
  int taps = 0;

 private:
  platform::ui::Rect buttonFrame_;
};

// The game: at launch its window shows `makeRoot()` (a ButtonScreen when
// none is given).
class GameStandIn : public platform::ApplicationDelegate,
                    public platform::ui::ApplicationDelegateWindow {
 public:
  using RootFactory = std::function<std::shared_ptr<platform::ui::ViewController>()>;

  GameStandIn() = default;
  explicit GameStandIn(RootFactory makeRoot) : makeRoot_(std::move(makeRoot)) {}

  bool didFinishLaunching(const platform::Dictionary&) override {
    if (makeRoot_) {
      root = makeRoot_();
    } else {
      screen = std::make_shared<ButtonScreen>();
      root = screen;
    }
    window_ = platform::ui::Window::make(platform::ui::Screen::mainScreen().bounds());
    window_->setRootViewController(root);
    window_->makeKeyAndVisible();
    return true;
  }
  platform::ui::Window* window() const override { return window_.get(); }
  platform::ui::Ref<platform::ui::Window> windowRef() const { return window_; }

  std::shared_ptr<platform::ui::ViewController> root;
  std::shared_ptr<ButtonScreen> screen;  // the ButtonScreen, when it is the root

 private:
  RootFactory makeRoot_;
  platform::ui::Ref<platform::ui::Window> window_;
};

}  // namespace test_support
