/*
 * OrvelsWindow is a process-wide overlay that sits one window level above the game's window, which
 * it captures on first use. showWithRootViewController builds a fresh screen window that wraps a
 * controller in a navigation stack, fades it in, and blocks touches to the game's window.
 * dissmissWindow hides that screen window, releases its stack, returns key status and touches to
 * the game's window, and may post a notification. OrvelProduct's hasShowLogin flag ties the two
 * together: a show is ignored while the flag is set, and dismissal clears it. On systems with
 * scenes, new windows are attached to the foreground active scene after a delay.
 */
#include "sdk/ui/orvels_window.h"

#include <cmath>
#include <utility>

#include "platform/app/application.h"
#include "platform/app/device_profile.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/scene/window_scene.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/ui/the_navi_controller.h"
#include "sdk/ui/ui_main_thread.h"

namespace sdk {

namespace ui = platform::ui;

namespace {

constexpr double kScenesSince = 13;

// A screen window as the overlay makes them: clear, full screen, flexible,
// hidden, transparent.
void prepareOverlayWindow(ui::Window& window, double level) {
  window.setBackgroundColor(ui::Color::clear());
  window.setWindowLevel(level);
  window.setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  window.setFrame(ui::Screen::mainScreen().bounds());
  window.setHidden(true);
  window.setAlpha(0);
}

}  // namespace

OrvelsWindow& OrvelsWindow::sharedInstance() {
  // Never destroyed: the reference is kept for the whole process.
  static const ui::Ref<OrvelsWindow>* instance =
      new ui::Ref<OrvelsWindow>(std::make_shared<OrvelsWindow>(ui::refOf(findCurrentWindow())));
  return **instance;
}

OrvelsWindow::OrvelsWindow(ui::Ref<ui::Window> originalWindow)
    : ui::Window(ui::Screen::mainScreen().bounds()), originalWindow_(std::move(originalWindow)) {
  prepareOverlayWindow(*this, overlayLevel());
  if (hasScenes()) {
    // Capturing this is possible because the shared instance is never destroyed.
    platform::DispatchQueue::main().after(kSceneAttachDelay,
                                          [this] { attachToActiveScene(*this); });
  }
}

double OrvelsWindow::overlayLevel() const {
  // A game window at level L puts the overlay at L + 1; without a game window it is one above the
  // normal level.
  const double base = originalWindow_ ? originalWindow_->windowLevel() : ui::kWindowLevelNormal;
  return base + 1.0;
}

bool OrvelsWindow::hasScenes() {
  return platform::systemVersionNumber() >= kScenesSince;
}

void OrvelsWindow::attachToActiveScene(ui::Window& window) {
  // The first scene found in the foreground active state wins. If there is none, the window stays
  // unattached.
  for (ui::WindowScene* scene : ui::Application::sharedApplication().connectedScenes()) {
    if (scene->activationState() == ui::SceneActivationState::ForegroundActive) {
      window.setWindowScene(scene);
      return;
    }
  }
}

// ---- show and dismiss ----------------------------------------------------------

void OrvelsWindow::showWithRootViewController(ui::Ref<ui::ViewController> controller) {
  SDK_UI_ASSERT_MAIN_THREAD();
  OrvelProduct& product = OrvelProduct::sharedInstance();
  // While hasShowLogin is set a stack is already on screen, so this request is dropped.
  if (product.hasShowLogin()) return;  // `controller` is discarded
  product.setHasShowLogin(true);

  auto window = ui::Window::make(ui::Screen::mainScreen().bounds());
  prepareOverlayWindow(*window, overlayLevel());
  // The new window replaces loginWindow_, which drops the reference to any earlier screen window.
  loginWindow_ = window;

  if (hasScenes()) {
    // Reads the screen window when it runs: after a dismissal and a new show
    // within the delay, the newer window is attached.
    platform::DispatchQueue::main().after(kSceneAttachDelay, [this] {
      if (loginWindow_) attachToActiveScene(*loginWindow_);
    });
  }

  auto& app = ui::Application::sharedApplication();
  // The status bar's state is saved so that dissmissWindow can restore it.
  statusBarOriginalStatus_ = app.isStatusBarHidden();
  app.setStatusBarHidden(true);

  if (originalWindow_) originalWindow_->setUserInteractionEnabled(false);
  window->setUserInteractionEnabled(false);

  window->makeKeyAndVisible();  // un-hidden, key and visible

  auto navigation = std::make_shared<TheNaviController>(std::move(controller));
  navigation->setNavigationBarHidden(true);
  window->setRootViewController(navigation);

  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  // Fractional screen sizes are rounded down, so a width of 414.5 becomes 414.
  window->setFrame({0, 0, std::trunc(screen.width()), std::trunc(screen.height())});

  // Touches reach the stack only once the fade-in is over; the game's window
  // stays untouchable until the dismissal.
  ui::View::animateWithDuration(
      kFadeInDuration, [&window] { window->setAlpha(1); },
      [weak = ui::Weak<ui::Window>(window)](bool) {
        // The weak reference means a window released before the fade ends is not kept alive; in
        // that case the completion does nothing.
        if (auto shown = weak.lock()) shown->setUserInteractionEnabled(true);
      });
}

void OrvelsWindow::dissmissWindow(const platform::Dictionary& dictionary) {
  SDK_UI_ASSERT_MAIN_THREAD();
  // The flag is cleared first, so a new show is allowed even when there is no screen window to
  // hide.
  OrvelProduct::sharedInstance().setHasShowLogin(false);

  if (loginWindow_) loginWindow_->setUserInteractionEnabled(false);
  if (originalWindow_) {
    originalWindow_->setUserInteractionEnabled(false);
    // The game's window becomes key again before the screen window is hidden.
    originalWindow_->makeKeyAndVisible();
  }

  if (loginWindow_) {
    loginWindow_->setAlpha(0);
    loginWindow_->setHidden(true);
    // The stack's screens are released here.
    loginWindow_->setRootViewController(nullptr);
    loginWindow_->setUserInteractionEnabled(true);
  }

  if (originalWindow_) originalWindow_->setUserInteractionEnabled(true);
  // The status bar goes back to the state saved by the most recent show.
  ui::Application::sharedApplication().setStatusBarHidden(statusBarOriginalStatus_);

  // After kRootUpdateDelay, the game's root controller is asked to re-read its home-indicator and
  // screen-edge gesture settings, now that the overlay is gone.
  platform::DispatchQueue::main().after(kRootUpdateDelay, [this] {
    if (!originalWindow_) return;
    if (ui::ViewController* root = originalWindow_->rootViewController()) {
      root->setNeedsUpdateOfHomeIndicatorAutoHidden();
      root->setNeedsUpdateOfScreenEdgesDeferringSystemGestures();
    }
  });

  // An empty dictionary posts nothing. The notification's name is the string at
  // kNotificationSdkKey, else that value's description, or "(null)" when the key is missing. The
  // userInfo is the dictionary at kNotificationKeyMsg, or empty when there is no such dictionary.
  if (dictionary.size() > 0) {
    const platform::Value* name = dictionary.get(kNotificationSdkKey);
    const platform::Value* message = dictionary.get(kNotificationKeyMsg);
    const platform::Dictionary* userInfo = message ? message->asDictionary() : nullptr;
    platform::NotificationCenter::defaultCenter().post(
        name ? name->stringValue().value_or(name->description()) : std::string("(null)"),
        platform::Value(), userInfo ? *userInfo : platform::Dictionary{});
  }
}

// ---- windows -------------------------------------------------------------------------

ui::Window* OrvelsWindow::getCurrentWindow() const {
  SDK_UI_ASSERT_MAIN_THREAD();
  return findCurrentWindow();
}

ui::Window* OrvelsWindow::findCurrentWindow() {
  auto& app = ui::Application::sharedApplication();
  // The search runs in this order: the key window, then the application delegate's window, then
  // the last window at normal level. On systems with scenes it then tries a foreground active
  // scene's delegate window or its first window, where the last matching scene wins. It returns
  // null when all of these fail.
  if (ui::Window* key = app.keyWindow()) return key;
  if (ui::Window* delegateWindow = app.delegateWindow()) return delegateWindow;

  ui::Window* lastNormal = nullptr;
  for (ui::Window* window : app.windows()) {
    if (window->windowLevel() == ui::kWindowLevelNormal) lastNormal = window;
  }
  if (lastNormal) return lastNormal;

  if (!hasScenes()) return nullptr;
  ui::Window* sceneWindow = nullptr;
  for (ui::WindowScene* scene : app.connectedScenes()) {
    if (scene->activationState() != ui::SceneActivationState::ForegroundActive) continue;
    if (scene->delegateWindow) {
      sceneWindow = scene->delegateWindow();
    } else {
      const auto windows = scene->windows();
      sceneWindow = windows.empty() ? nullptr : windows.front();
    }
  }
  return sceneWindow;
}

ui::Window* OrvelsWindow::getFirstWindow() const {
  auto& app = ui::Application::sharedApplication();
  const auto windows = app.windows();
  // Starts from the application's first window, which is replaced by the delegate window of any
  // foreground active scene that has one; the last such scene wins.
  ui::Window* first = windows.empty() ? nullptr : windows.front();
  if (hasScenes()) {
    for (ui::WindowScene* scene : app.connectedScenes()) {
      if (scene->delegateWindow &&
          scene->activationState() == ui::SceneActivationState::ForegroundActive) {
        first = scene->delegateWindow();
      }
    }
  }
  return first;
}

std::string OrvelsWindow::getCurrentViewController() const {
  // Reads this window's own root controller. It returns an empty string unless that controller is
  // a navigation controller with a top screen, in which case it returns the top screen's class
  // name.
  const auto* navigation = dynamic_cast<const ui::NavigationController*>(rootViewController());
  if (navigation == nullptr) return "";
  const ui::ViewController* top = navigation->topViewController();
  return top ? top->className() : "";
}

}  // namespace sdk
