// The web page screen in the harness: the task centre as the root of the
// overlay window's stack, the local service's page loaded in the WebKitGTK
// engine (started with the case's first showing; Xvfb when no display is
// set) before the screen is dumped and drawn. Each showing starts from the
// shipped resources and no stack left by an earlier showing.
#include "web_page_screen_cases.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/foundation/bundle.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "real_web_pages.h"
#include "sdk/core/orvel_product.h"
#include "sdk/core/text_codec.h"
#include "sdk/ui/localized_language.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/user_center/user_center_more_interface.h"
#include "tests/support/screen_harness.h"

namespace test_support {
namespace {

namespace ui = platform::ui;

// The local service's task centre, signed as it checks.
std::string taskCentreAddress() {
  const std::string uid = "7";
  const std::string ts = "1700000000";
  const std::string code = "p1";
  return localServiceOrigin() + "/account/v1/public/user-center/redirect?productCode=" + code +
         "&ts=" + ts + "&userID=" + uid +
         "&token=" + sdk::md5String("userId=" + uid + "&ts=" + ts + "&" + code) +
         "&redirectType=reward";
}

// The overlay keeps the first window it meets as the game's: it first meets
// a permanent hidden window made here, so every showing holds the same
// windows whichever came first in the process.
sdk::OrvelsWindow& overlayFor(ScreenStage& stage) {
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
  if (ui::Window* earlier = overlay.loginWindow()) {
    earlier->setRootViewController(nullptr);
    earlier->setHidden(true);
    overlay.setLoginWindow(nullptr);
  }
  for (ui::Window* window : ui::Application::sharedApplication().windows()) {
    if (window != stage.game().window() && window != &overlay) window->setHidden(true);
  }
  sdk::OrvelProduct::sharedInstance().setHasShowLogin(false);
}

void prepareWebPage(ScreenStage& stage) {
  if (const char* source = std::getenv("SDK_SOURCE_DIR")) {
    platform::Bundle::setMainBundlePath(std::filesystem::path(source) / "resources");
  }
  clearEarlierShowings(stage);
  sdk::OrvelProduct::sharedInstance().setProjectInterfaceOrientation(sdk::kOrientationMaskAll);
  sdk::registerUserCenterMoreScreen();
  startRealWebPages();
}

}  // namespace

void registerWebPageScreenCases() {
  ScreenCase c;
  c.controllerClass = "UserCenterMoreViewController";
  c.prepare = prepareWebPage;
  c.useLanguage = [](const std::string& language) {
    sdk::LocalizedLanguage::sharedInstance().setCurrentLang(language);
  };
  c.make = [](ScreenStage&) {
    sdk::ScreenRequest request;
    request.type = 1;
    request.text = taskCentreAddress();
    return sdk::SdkScreens::shared().make("UserCenterMoreViewController", request);
  };
  c.present = [](ScreenStage& stage, const std::shared_ptr<ui::ViewController>& controller) {
    sdk::OrvelsWindow::sharedInstance().showWithRootViewController(controller);
    stage.sim().advance(sdk::OrvelsWindow::kFadeInDuration);
  };
  c.waitUntilReady = webPageShown;
  c.dismissAction = "actionOnCloseBtn:";
  registerScreenCase(std::move(c));
}

}  // namespace test_support
