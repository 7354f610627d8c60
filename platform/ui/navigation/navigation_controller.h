// The navigation controller: a stack of controllers, the top one's view
// filling the container. Pushes and pops are immediate (an animated request
// behaves as a non-animated one). A push of B over A: the stack changes at
// once, B's view loads, A gets viewWillDisappear and B viewWillAppear, the
// views swap, and at the end of the turn A gets viewDidDisappear and B
// viewDidAppear. Pops mirror this: the revealed controller gets its appear
// calls again, and popped controllers are released after their
// viewDidDisappear. Appearance calls are only made while the navigation
// controller itself is visible. Main thread only.
#pragma once

#include <vector>

#include "platform/ui/navigation/view_controller.h"

namespace platform::ui {

class NavigationController : public ViewController {
 public:
  NavigationController();
  // initWithRootViewController:
  explicit NavigationController(Ref<ViewController> rootViewController);
  ~NavigationController() override;

  const std::vector<Ref<ViewController>>& viewControllers() const { return stack_; }
  ViewController* topViewController() const;
  // The top controller, or what it presents.
  ViewController* visibleViewController() const;

  void pushViewController(Ref<ViewController> controller, bool animated);
  // Null when only the root is left.
  Ref<ViewController> popViewControllerAnimated(bool animated);
  // The popped controllers, bottom first; empty when `controller` is not in
  // the stack or already on top.
  std::vector<Ref<ViewController>> popToViewController(ViewController* controller, bool animated);
  std::vector<Ref<ViewController>> popToRootViewControllerAnimated(bool animated);
  void setViewControllers(std::vector<Ref<ViewController>> controllers, bool animated);

  bool isNavigationBarHidden() const { return navigationBarHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);

  void loadView() override;

 protected:
  std::vector<ViewController*> appearanceChildren() const override;

 private:
  void install(ViewController& controller);
  // Replaces the shown top: `from` (may be null) goes, the current top comes.
  void transition(const Ref<ViewController>& from, std::vector<Ref<ViewController>> released);

  std::vector<Ref<ViewController>> stack_;
  bool navigationBarHidden_ = false;
};

}  // namespace platform::ui
