/*
 * Keeps each window registered with the shared Application for its whole lifetime and asks the
 * application for key status. Each window gets a fresh raise-order number when created and
 * whenever it is shown or re-shown. Showing and hiding drive the root view controller's appearance
 * calls. Swapping the root wraps the removal of the old view in disappearance calls.
 */
#include "platform/ui/views/window.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/views/main_thread.h"

namespace platform::ui {

Window::Window(Rect frame) : View(frame) {
  // Calls View's version so the flag is set without clearing a key window or sending appearance
  // calls; there is no root yet anyway.
  View::setHidden(true);
  auto& app = Application::sharedApplication();
  raiseOrder_ = app.nextRaiseOrder();
  app.registerWindow(this);
}

Window::~Window() {
  Application::sharedApplication().unregisterWindow(this);
}

Ref<Window> Window::make(Rect frame) {
  return std::make_shared<Window>(frame);
}

void Window::setWindowLevel(double level) {
  level_ = level;
}

void Window::raise() {
  raiseOrder_ = Application::sharedApplication().nextRaiseOrder();
}

bool Window::isKeyWindow() const {
  return Application::sharedApplication().keyWindow() == this;
}

void Window::makeKeyWindow() {
  Application::sharedApplication().setKeyWindow(this);
}

void Window::makeKeyAndVisible() {
  UI_ASSERT_MAIN_THREAD();
  // Showing raises through setHidden, and an already visible window is raised here instead, so
  // either way it becomes the newest in raise order.
  if (isHidden()) {
    setHidden(false);
  } else {
    raise();  // in front of its level again
  }
  makeKeyWindow();
  layoutIfNeeded();
  Application::sharedApplication().attemptRotationToDeviceOrientation();
}

void Window::setHidden(bool hidden) {
  if (hidden == isHidden()) return;
  View::setHidden(hidden);
  if (hidden) {
    if (isKeyWindow()) Application::sharedApplication().setKeyWindow(nullptr);
    rootDisappear();
  } else {
    raise();
    rootAppear();
  }
}

void Window::setWindowScene(WindowScene* scene) {
  scene_ = scene;
}

void Window::rootAppear() {
  if (!root_ || isHidden()) return;
  root_->beginAppearanceTransition(true, false);
  // The end call runs on a later main-queue turn. The lambda holds its own reference, so the
  // controller stays alive even if the root changes in between.
  DispatchQueue::main().async([root = root_] { root->endAppearanceTransition(); });
}

void Window::rootDisappear() {
  if (!root_) return;
  root_->beginAppearanceTransition(false, false);
  root_->endAppearanceTransition();
}

void Window::setRootViewController(Ref<ViewController> controller) {
  UI_ASSERT_MAIN_THREAD();
  if (controller == root_) return;
  Ref<ViewController> old = std::move(root_);
  root_.reset();
  if (old) {
    old->tearDownPresentation();
    // Appearance calls go out only while the window is visible, and the view is removed only if
    // this window is still its superview.
    if (!isHidden()) old->beginAppearanceTransition(false, false);
    if (View* view = old->viewIfLoaded(); view && view->superview() == this) {
      view->removeFromSuperview();
    }
    if (!isHidden()) old->endAppearanceTransition();
  }
  root_ = std::move(controller);
  if (root_) {
    Ref<View> view = root_->viewRef();
    view->setFrame(bounds());
    view->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    // Index 0 keeps subviews added directly to the window above the root view.
    insertSubview(view, 0);
    rootAppear();
    if (isKeyWindow()) Application::sharedApplication().attemptRotationToDeviceOrientation();
  }
  // `old` is released here unless someone else holds it.
}

}  // namespace platform::ui
