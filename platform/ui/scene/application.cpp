/*
 * A single process-wide Application tracks the registered windows and the key window, the status
 * bar's visibility and frame, URL opening (handed to platform::Application::shared()), and
 * interface orientation. Windows are stored in registration order, and windows() returns them
 * sorted by level, then raise order. Orientation decisions take the supported mask (project
 * override, Info.plist, or all orientations) and intersect it with the deciding view controller's
 * own mask. rotateInterface() then changes the screen's orientation, resizes windows that filled
 * the old bounds, lays them out, refreshes the keyboard and posts the orientation and status-bar
 * notifications.
 */
#include "platform/ui/scene/application.h"

#include <algorithm>

#include "platform/foundation/bundle.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/scene/window_scene.h"
#include "platform/ui/text/keyboard.h"
#include "platform/ui/views/main_thread.h"
#include "platform/ui/views/window.h"

namespace platform::ui {

Application::Application() : scene_(std::make_shared<WindowScene>()) {}

Application& Application::sharedApplication() {
  static Application* application = new Application();  // lives for the whole process
  return *application;
}

std::shared_ptr<ApplicationDelegate> Application::delegate() const {
  return platform::Application::shared().delegate();
}

Window* Application::delegateWindow() const {
  auto d = delegate();
  // A window is returned only when the delegate also implements ApplicationDelegateWindow; any
  // other delegate gives null.
  if (auto* holder = dynamic_cast<ApplicationDelegateWindow*>(d.get())) return holder->window();
  return nullptr;
}

// --- windows ------------------------------------------------------------------

Window* Application::keyWindow() const {
  return keyWindow_;
}

std::vector<Window*> Application::windows() const {
  // The copy leaves windows_ in registration order. The stable sort keeps registration order for
  // windows with equal level and raise order, so the last entry is the frontmost.
  std::vector<Window*> sorted = windows_;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Window* a, const Window* b) {
    if (a->windowLevel() != b->windowLevel()) return a->windowLevel() < b->windowLevel();
    return a->raiseOrder() < b->raiseOrder();
  });
  return sorted;
}

std::vector<WindowScene*> Application::connectedScenes() const {
  return {scene_.get()};
}

void Application::registerWindow(Window* window) {
  windows_.push_back(window);
}

void Application::unregisterWindow(Window* window) {
  std::erase(windows_, window);
  // Clearing the key window here keeps keyWindow() from pointing at a window that has been
  // removed.
  if (keyWindow_ == window) keyWindow_ = nullptr;
}

void Application::setKeyWindow(Window* window) {
  keyWindow_ = window;
}

// Restores the key window, the status bar state, the orientation override and the scene's state;
// registered windows are kept.
void Application::reset() {
  keyWindow_ = nullptr;
  statusBarHidden_ = false;
  postOnStatusBarHide_ = false;
  projectMask_.reset();
  scene_->setActivationState(SceneActivationState::ForegroundActive);
  scene_->delegateWindow = nullptr;
}

// --- status bar -------------------------------------------------------------------

void Application::setStatusBarHidden(bool hidden) {
  // Posting happens only on a real change and only when postOnStatusBarHide_ is set.
  if (hidden == statusBarHidden_) return;
  statusBarHidden_ = hidden;
  if (postOnStatusBarHide_) {
    NotificationCenter::defaultCenter().post(kApplicationDidChangeStatusBarFrameNotification);
  }
}

Rect Application::statusBarFrame() const {
  const Rect screen = Screen::mainScreen().bounds();
  // A hidden status bar still spans the screen's width, but with zero height.
  if (statusBarHidden_) return {0, 0, screen.width(), 0};
  const ScreenMetrics metrics = Screen::mainScreen().metrics();
  const double height =
      isLandscape(statusBarOrientation()) ? metrics.statusBarLandscape : metrics.statusBarPortrait;
  return {0, 0, screen.width(), height};
}

InterfaceOrientation Application::statusBarOrientation() const {
  return Screen::mainScreen().interfaceOrientation();
}

// --- URLs ----------------------------------------------------------------------------

bool Application::canOpenURL(const std::string& url) const {
  return platform::Application::shared().canOpenURL(url);
}

void Application::openURL(const std::string& url, const Dictionary& /*options*/,
                          std::function<void(bool)> completionHandler) {
  const bool opened = platform::Application::shared().openURL(url);
  if (completionHandler) {
    // The completion always runs later on the main queue, even though the result is already known
    // here.
    DispatchQueue::main().async([completionHandler, opened] { completionHandler(opened); });
  }
}

std::vector<std::string> Application::openedURLs() const {
  return platform::Application::shared().openedURLs();
}

void Application::setOpenableSchemes(std::set<std::string> schemes) {
  platform::Application::shared().setCanOpenURLAnswer(
      [schemes = std::move(schemes)](const std::string& url) {
        // The scheme is the text before the first colon, compared case-sensitively: "tel:123"
        // gives "tel", and a URL with no colon is never openable.
        const auto colon = url.find(':');
        return colon != std::string::npos && schemes.count(url.substr(0, colon)) > 0;
      });
}

// --- orientation -------------------------------------------------------------------------

unsigned Application::supportedInterfaceOrientations() const {
  // Order of sources: the project mask, then the ~ipad key on Pad devices, then the generic key. A
  // missing, unparsable or zero mask falls through to the next source, and finally to All.
  if (projectMask_) return *projectMask_;
  const Dictionary& info = Bundle::main().infoDictionary();
  if (Device::currentDevice().userInterfaceIdiom() == UserInterfaceIdiom::Pad) {
    if (const Value* pad = info.get("UISupportedInterfaceOrientations~ipad")) {
      if (auto mask = maskFromInfoPlist(*pad); mask && *mask) return *mask;
    }
  }
  if (const Value* list = info.get("UISupportedInterfaceOrientations")) {
    if (auto mask = maskFromInfoPlist(*list); mask && *mask) return *mask;
  }
  return OrientationMask::All;
}

ViewController* Application::orientationController() const {
  // Follows only full-screen presentations. If the root presents full-screen A, and A presents a
  // non-full-screen B, then A decides.
  auto decide = [](Window* w) -> ViewController* {
    ViewController* c = w->rootViewController();
    while (c && c->presentedViewController() &&
           c->presentedViewController()->modalPresentationStyle() ==
               ModalPresentationStyle::FullScreen) {
      c = c->presentedViewController();
    }
    return c;
  };
  if (keyWindow_ && !keyWindow_->isHidden() && keyWindow_->rootViewController()) {
    return decide(keyWindow_);
  }
  const auto all = windows();
  // Without a usable key window, the frontmost visible window with a root controller decides,
  // since the sorted list is walked backwards.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (!(*it)->isHidden() && (*it)->rootViewController()) return decide(*it);
  }
  return nullptr;
}

unsigned Application::allowedInterfaceOrientations() const {
  unsigned mask = supportedInterfaceOrientations();
  if (ViewController* c = orientationController()) mask &= c->supportedInterfaceOrientations();
  return mask;
}

void Application::deviceOrientationDidChange() {
  const auto target = interfaceOrientationFor(Device::currentDevice().orientation());
  if (!target) return;
  // A controller that refuses autorotation blocks rotation driven by the device.
  if (ViewController* c = orientationController(); c && !c->shouldAutorotate()) return;
  if (allowedInterfaceOrientations() & maskFor(*target)) rotateInterface(*target);
}

void Application::attemptRotationToDeviceOrientation() {
  const unsigned allowed = allowedInterfaceOrientations();
  if (allowed == 0) return;
  const InterfaceOrientation current = statusBarOrientation();
  const auto wanted = interfaceOrientationFor(Device::currentDevice().orientation());
  ViewController* c = orientationController();
  const bool currentAllowed = (allowed & maskFor(current)) != 0;
  // The device's orientation wins when it is allowed, and either autorotation is permitted or the
  // current orientation is no longer allowed; the latter forces rotation even when
  // shouldAutorotate() is false.
  if (wanted && (allowed & maskFor(*wanted)) && (!c || c->shouldAutorotate() || !currentAllowed)) {
    rotateInterface(*wanted);
    return;
  }
  if (currentAllowed) return;
  // If the current orientation is disallowed and the device's cannot be used, the first allowed
  // orientation in this fixed order is chosen.
  for (InterfaceOrientation o :
       {InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeRight,
        InterfaceOrientation::LandscapeLeft, InterfaceOrientation::PortraitUpsideDown}) {
    if (allowed & maskFor(o)) {
      rotateInterface(o);
      return;
    }
  }
}

bool Application::rotateInterface(InterfaceOrientation orientation) {
  UI_ASSERT_MAIN_THREAD();
  Screen& screen = Screen::mainScreen();
  // No change is made and nothing is posted for Unknown or for the current orientation.
  if (orientation == InterfaceOrientation::Unknown ||
      screen.interfaceOrientation() == orientation) {
    return false;
  }
  // The old bounds are read before the orientation changes, so windows that filled the old screen
  // can be recognised.
  const Rect oldBounds = screen.bounds();
  screen.setInterfaceOrientation(orientation);
  const Rect newBounds = screen.bounds();
  for (Window* w : windows()) {
    const unsigned flexible = Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight;
    // Only windows that matched the old bounds, or that have both flexible width and flexible
    // height, take the new bounds; other windows keep their frames.
    if (w->frame() == oldBounds || (w->autoresizingMask() & flexible) == flexible) {
      w->setFrame(newBounds);
    }
  }
  // Layout and the keyboard refresh come before the notifications, so observers see the rotated
  // geometry.
  layoutWindows();
  Keyboard::shared().refresh();
  auto& center = NotificationCenter::defaultCenter();
  center.post(kApplicationDidChangeStatusBarOrientationNotification);
  center.post(kApplicationDidChangeStatusBarFrameNotification);
  return true;
}

void Application::layoutWindows() {
  for (Window* w : windows()) w->layoutIfNeeded();
}

}  // namespace platform::ui
