// TheNaviController: the navigation controller at the root of every SDK
// screen stack shown in the overlay window. It has no navigation bar of its
// own (the overlay hides it), a clear background, forwards the rotation
// question to its top screen and answers the SDK's orientation rule.
//
// Main thread only.
#pragma once

#include "platform/ui/navigation/navigation_controller.h"

namespace sdk {

class TheNaviController : public platform::ui::NavigationController {
 public:
  TheNaviController();
  // initWithRootViewController:
  explicit TheNaviController(platform::ui::Ref<platform::ui::ViewController> rootViewController);

  // The base behaviour, then the view's background becomes clear.
  void viewDidLoad() override;
  // The top screen's answer (no screen: NO).
  bool shouldAutorotate() const override;
  // The orientation rule of the product configuration: 24 or 2 when the host
  // asked for the SDK's mask and "interfaceOrientation" is 1 or 2, otherwise
  // the project's mask.
  unsigned supportedInterfaceOrientations() const override;
};

}  // namespace sdk
