/*
 * Helpers shared by the screen harness cases. They locate the shipped resources through
 * SDK_SOURCE_DIR and reset the SDK overlay window between showings. They also build sample
 * accounts and a ScreenCase that makes a named SDK screen and shows it as the overlay window's
 * root. Each prepare runs prepareOverlayShowing first. presentInOverlayThen runs a case's extra
 * steps once the fade-in is over.
 */
#include "case_support.h"

#include <cstdlib>
#include <utility>

#include "platform/foundation/bundle.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/views/window.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/ui/localized_language.h"
#include "sdk/ui/sdk_screens.h"

namespace test_support {

namespace ui = platform::ui;

std::filesystem::path shippedResources() {
  const char* source = std::getenv("SDK_SOURCE_DIR");
  // Without the variable the path is resolved from the working directory.
  return std::filesystem::path(source ? source : ".") / "resources";
}

void useShippedResources() {
  // The main bundle path changes only when the variable is set.
  if (std::getenv("SDK_SOURCE_DIR")) platform::Bundle::setMainBundlePath(shippedResources());
}

sdk::OrvelsWindow& overlayFor(ScreenStage& stage) {
  // Static, so this runs once per process, on the first call. Later calls ignore their stage. The
  // singleton is first touched while this anchor window is key, then the anchor is hidden and the
  // game window becomes key again.
  static const ui::Ref<ui::Window> anchor = [&stage] {
    auto window = ui::Window::make({0, 0, 375, 667});
    window->makeKeyAndVisible();
    sdk::OrvelsWindow::sharedInstance();
    window->setHidden(true);
    stage.game().window()->makeKeyAndVisible();
    return window;
  }();
  return sdk::OrvelsWindow::sharedInstance();
}

void clearEarlierShowings(ScreenStage& stage) {
  sdk::OrvelsWindow& overlay = overlayFor(stage);
  // An earlier login window loses its root, is hidden and is forgotten, so no stack carries over
  // into this showing.
  if (ui::Window* earlier = overlay.loginWindow()) {
    earlier->setRootViewController(nullptr);
    earlier->setHidden(true);
    overlay.setLoginWindow(nullptr);
  }
  for (ui::Window* window : ui::Application::sharedApplication().windows()) {
    // Every other window except the game window and the overlay is hidden.
    if (window != stage.game().window() && window != &overlay) window->setHidden(true);
  }
  sdk::OrvelProduct::sharedInstance().setHasShowLogin(false);
}

void prepareOverlayShowing(ScreenStage& stage) {
  useShippedResources();
  clearEarlierShowings(stage);
  sdk::OrvelProduct::sharedInstance().setProjectInterfaceOrientation(sdk::kOrientationMaskAll);
}

// This e-mail account has no session token; guestAccount below has one.
std::shared_ptr<sdk::CurUserModel> emailAccount() {
  auto user = std::make_shared<sdk::CurUserModel>();
  user->setUid(std::string("100234"));
  user->setAccount(std::string("aster@example.com"));
  user->setIsGuest(false);
  return user;
}

std::shared_ptr<sdk::CurUserModel> guestAccount() {
  auto guest = std::make_shared<sdk::CurUserModel>();
  guest->setUid(std::string("7007"));
  guest->setAuthToken(std::string("session-7007"));
  guest->setIsGuest(true);
  return guest;
}

void useTextTables(const std::string& language) {
  sdk::LocalizedLanguage::sharedInstance().setCurrentLang(language);
}

void presentInOverlay(ScreenStage& stage, const std::shared_ptr<ui::ViewController>& controller) {
  sdk::OrvelsWindow::sharedInstance().showWithRootViewController(controller);
  // Advancing by the fade-in duration leaves the screen fully shown before the case goes on.
  stage.sim().advance(sdk::OrvelsWindow::kFadeInDuration);
}

Present presentInOverlayThen(Present then) {
  return [then = std::move(then)](ScreenStage& stage,
                                  const std::shared_ptr<ui::ViewController>& controller) {
    presentInOverlay(stage, controller);
    then(stage, controller);
  };
}

ScreenCase overlayCase(std::string controllerClass, std::string screenName) {
  ScreenCase c;
  c.controllerClass = std::move(controllerClass);
  c.useLanguage = useTextTables;
  c.make = [screenName = std::move(screenName)](ScreenStage&) {
    return sdk::SdkScreens::shared().make(screenName);
  };
  c.present = presentInOverlay;
  // This is the default dismiss action; cases whose screens have no close button set their own.
  c.dismissAction = "actionOnCloseBtn:";
  return c;
}

}  // namespace test_support
