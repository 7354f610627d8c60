// The account screens in the harness. They are shown as the SDK shows them,
// as the root of the overlay window's stack; each showing starts from a
// prepared state: the shipped resources, a reset session store, a scripted
// transport (nothing leaves the process), and no stack left by an earlier
// showing.
#include "account_screen_cases.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/foundation/bundle.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "sdk/account_screens/account_screens.h"
#include "sdk/core/cur_user_model.h"
#include "sdk/core/orvel_product.h"
#include "sdk/core/orvels_net_manager.h"
#include "sdk/core/user.h"
#include "sdk/ui/localized_language.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/ui/view_tools.h"
#include "tests/support/screen_harness.h"
#include "tests/support/scripted_transport.h"

namespace test_support {
namespace {

namespace ui = platform::ui;

// The overlay is one per process and keeps the first window it meets as the
// game's, while every showing has a game window of its own. It first meets a
// permanent hidden window made for it here, so that every showing holds the
// same windows whichever showing came first in the process.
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

// Takes down what an earlier showing left: its stack, and every window but
// this showing's game window and the overlay.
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

void prepareAccountScreen(ScreenStage& stage) {
  const char* source = std::getenv("SDK_SOURCE_DIR");
  if (source) platform::Bundle::setMainBundlePath(std::filesystem::path(source) / "resources");
  clearEarlierShowings(stage);
  sdk::OrvelProduct::sharedInstance().setProjectInterfaceOrientation(sdk::kOrientationMaskAll);
  sdk::OrvelsNetManager::sharedInstance().setTransport(std::make_shared<ScriptedTransport>());
  sdk::User& store = sdk::User::sharedInstance();
  store.setCurrentUser(nullptr);
  store.setLastUser(std::make_shared<sdk::CurUserModel>());
  store.setIsLogoutByUser(false);
  sdk::ViewTools::sharedInstance().setNeedAutoLogin(true);
  sdk::registerAccountScreens();
}

ScreenCase accountCase(std::string controllerClass, std::string screenName) {
  ScreenCase c;
  c.controllerClass = std::move(controllerClass);
  c.prepare = prepareAccountScreen;
  c.useLanguage = [](const std::string& language) {
    sdk::LocalizedLanguage::sharedInstance().setCurrentLang(language);
  };
  c.make = [screenName](ScreenStage&) { return sdk::SdkScreens::shared().make(screenName); };
  c.present = [](ScreenStage& stage, const std::shared_ptr<ui::ViewController>& controller) {
    sdk::OrvelsWindow::sharedInstance().showWithRootViewController(controller);
    stage.sim().advance(sdk::OrvelsWindow::kFadeInDuration);  // drawn once faded in
  };
  c.dismissAction = "actionOnCloseBtn:";
  return c;
}

}  // namespace

void registerAccountScreenCases() {
  // The login form, nobody logged in before.
  registerScreenCase(accountCase("LoginViewController", "LoginViewController"));

  // The auto-login view: a last e-mail account with a session token, so the
  // countdown starts as the screen appears.
  ScreenCase autoLogin = accountCase("LoginViewController_AutoLogin", "LoginViewController");
  autoLogin.prepare = [](ScreenStage& stage) {
    prepareAccountScreen(stage);
    auto last = std::make_shared<sdk::CurUserModel>();
    last->setUid(std::string("1001"));
    last->setAccount(std::string("player@example.com"));
    last->setAuthToken(std::string("0123456789abcdef"));
    last->setIsGuest(false);
    sdk::User::sharedInstance().setLastUser(last);
  };
  registerScreenCase(std::move(autoLogin));

  // The guest-binding tip's stand-in.
  registerScreenCase(accountCase("GuestTipViewController", "GuestTipViewController"));
}

}  // namespace test_support
