/*
 * Keeps a stack of child controllers and shows only the top one's view inside its own view. push,
 * pop, popTo and setViewControllers change stack_ first, then call transition. transition swaps
 * the views, sends appearance calls when the controller is visible, and clears the parent of
 * released controllers. While the view is visible, the end-of-appearance calls and those parent
 * resets wait for a later turn of the main queue.
 */
#include "platform/ui/navigation/navigation_controller.h"

#include <algorithm>

#include "platform/foundation/dispatch.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/views/main_thread.h"
#include "platform/ui/views/view.h"

namespace platform::ui {

NavigationController::NavigationController() = default;

// A null root leaves the stack empty.
NavigationController::NavigationController(Ref<ViewController> rootViewController) {
  if (rootViewController) {
    rootViewController->setParentViewController(this);
    stack_.push_back(std::move(rootViewController));
  }
}

NavigationController::~NavigationController() {
  for (auto& c : stack_) {
    // Only a controller that still names this one as its parent is cleared. One that has moved to
    // another parent keeps it.
    if (c->parentViewController() == this) c->setParentViewController(nullptr);
  }
}

ViewController* NavigationController::topViewController() const {
  return stack_.empty() ? nullptr : stack_.back().get();
}

ViewController* NavigationController::visibleViewController() const {
  ViewController* top = topViewController();
  // A controller presented by the top is what is on screen.
  if (top && top->presentedViewController()) return top->presentedViewController();
  return top;
}

std::vector<ViewController*> NavigationController::appearanceChildren() const {
  // Only the top controller takes part in appearance calls.
  if (stack_.empty()) return {};
  return {stack_.back().get()};
}

void NavigationController::loadView() {
  setView(View::make(Screen::mainScreen().bounds()));
  // The top's view is installed here when transition ran before the view existed.
  if (!stack_.empty()) install(*stack_.back());
}

void NavigationController::setNavigationBarHidden(bool hidden, bool /*animated*/) {
  // Only the flag is stored, and the animated flag is ignored.
  navigationBarHidden_ = hidden;
}

void NavigationController::install(ViewController& controller) {
  View& container = view();
  Ref<View> v = controller.viewRef();
  // The child's view fills the container and resizes with it.
  v->setFrame(container.bounds());
  v->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  container.addSubview(v);
}

void NavigationController::transition(const Ref<ViewController>& from,
                                      std::vector<Ref<ViewController>> released) {
  auto detach = [this](const std::vector<Ref<ViewController>>& controllers) {
    for (const auto& c : controllers) {
      // A released controller keeps this parent if it is still on the stack, as with a controller
      // that setViewControllers kept.
      if (c->parentViewController() == this &&
          std::find(stack_.begin(), stack_.end(), c) == stack_.end()) {
        c->setParentViewController(nullptr);
      }
    }
  };
  if (!isViewLoaded()) {  // the top is installed when the view loads
    detach(released);
    return;
  }
  Ref<ViewController> to = stack_.empty() ? nullptr : stack_.back();
  if (to) to->loadViewIfNeeded();
  // Appearance calls are sent only while this controller is appearing or has appeared.
  const bool visible = appearanceState() == AppearanceState::Appeared ||
                       appearanceState() == AppearanceState::Appearing;
  if (visible) {
    if (from) from->beginAppearanceTransition(false, false);
    if (to) to->beginAppearanceTransition(true, false);
  }
  if (from) {
    // from's view is removed only if it is still in this container.
    if (View* v = from->viewIfLoaded(); v && v->superview() == viewIfLoaded()) {
      v->removeFromSuperview();
    }
  }
  if (to) install(*to);
  if (!visible) {
    detach(released);
    return;
  }
  Ref<NavigationController> self = refOf(this);
  // The end of the transition runs on a later main-queue turn. The captures keep this controller,
  // both ends and the released controllers alive until then.
  DispatchQueue::main().async([self, from, to, released = std::move(released)] {
    if (from) from->endAppearanceTransition();
    if (to) to->endAppearanceTransition();
    for (const auto& c : released) {
      // The stack is checked again when the block runs, because it may have changed in the
      // meantime.
      if (self && c->parentViewController() == self.get() &&
          std::find(self->viewControllers().begin(), self->viewControllers().end(), c) ==
              self->viewControllers().end()) {
        c->setParentViewController(nullptr);
      }
    }
    // `released` goes here, after the did-disappear calls.
  });
}

void NavigationController::pushViewController(Ref<ViewController> controller, bool /*animated*/) {
  UI_ASSERT_MAIN_THREAD();
  // A null controller, or one already on the stack, is ignored.
  if (!controller || std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) return;
  Ref<ViewController> from = stack_.empty() ? nullptr : stack_.back();
  controller->setParentViewController(this);
  stack_.push_back(std::move(controller));
  transition(from, {});
}

Ref<ViewController> NavigationController::popViewControllerAnimated(bool /*animated*/) {
  UI_ASSERT_MAIN_THREAD();
  // The root is never popped, and the call returns null instead.
  if (stack_.size() < 2) return nullptr;
  Ref<ViewController> popped = stack_.back();
  stack_.pop_back();
  transition(popped, {popped});
  return popped;
}

std::vector<Ref<ViewController>> NavigationController::popToViewController(
    ViewController* controller, bool /*animated*/) {
  UI_ASSERT_MAIN_THREAD();
  auto it = std::find_if(stack_.begin(), stack_.end(),
                         [&](const Ref<ViewController>& c) { return c.get() == controller; });
  // Nothing is popped when the controller is not on the stack or is already the top.
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  std::vector<Ref<ViewController>> popped(it + 1, stack_.end());
  stack_.erase(it + 1, stack_.end());
  // popped.back() is the old top, the view that leaves.
  transition(popped.back(), popped);
  return popped;
}

std::vector<Ref<ViewController>> NavigationController::popToRootViewControllerAnimated(
    bool animated) {
  if (stack_.empty()) return {};
  return popToViewController(stack_.front().get(), animated);
}

void NavigationController::setViewControllers(std::vector<Ref<ViewController>> controllers,
                                              bool /*animated*/) {
  UI_ASSERT_MAIN_THREAD();
  Ref<ViewController> from = stack_.empty() ? nullptr : stack_.back();
  std::vector<Ref<ViewController>> old = std::move(stack_);
  stack_ = std::move(controllers);
  // Every controller in the new stack gets this controller as its parent.
  for (auto& c : stack_) c->setParentViewController(this);
  // When the top stays the same, its view is already installed and no transition is run.
  if (!stack_.empty() && stack_.back() == from) return;
  transition(from, std::move(old));
}

}  // namespace platform::ui
