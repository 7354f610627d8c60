// Change password and account deletion in the harness, each as the root of
// the overlay window's stack for a logged-in e-mail account, and the
// floating button over the game's screen (fully visible at the left, and
// half hidden and faded at the right). Each showing starts from the shipped
// resources, a scripted transport and no stack left by an earlier showing.
#include "password_screen_cases.h"

#include <memory>
#include <string>

#include "case_support.h"
#include "platform/ui/views/window.h"
#include "sdk/account_screens/account_screens.h"
#include "sdk/account_screens/change_password_view_controller.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/session/user.h"
#include "sdk/ui/float_button.h"
#include "sdk/ui/sdk_screens.h"
#include "tests/support/game_stand_in.h"
#include "tests/support/screen_harness.h"
#include "tests/support/scripted_transport.h"

namespace test_support {
namespace {

namespace ui = platform::ui;

// The shipped resources, a scripted transport and a logged-in e-mail account.
void prepareLoggedIn(ScreenStage& stage, std::shared_ptr<ScriptedTransport> transport) {
  prepareOverlayShowing(stage);
  sdk::OrvelsNetManager::sharedInstance().setTransport(std::move(transport));
  sdk::User::sharedInstance().updateCurrentUser(emailAccount());
  sdk::registerAccountScreens();
}

// Logged in, with a transport that answers nothing.
void prepareLoggedInQuiet(ScreenStage& stage) {
  prepareLoggedIn(stage, std::make_shared<ScriptedTransport>());
}

ScreenCase screenCase(std::string controllerClass, std::string screenName, std::string text = {}) {
  ScreenCase c = overlayCase(std::move(controllerClass), screenName);
  c.prepare = prepareLoggedInQuiet;
  c.make = [screenName, text](ScreenStage&) {
    sdk::ScreenRequest request;
    request.text = text;
    return sdk::SdkScreens::shared().make(screenName, request);
  };
  return c;
}

void registerChangePasswordCases() {
  registerScreenCase(screenCase("ChangePasswordViewController", "ChangePasswordViewController"));

  // A refusal on both fields, then the current password marked by 40028.
  ScreenCase refused =
      screenCase("ChangePasswordViewController_Refused", "ChangePasswordViewController");
  refused.prepare = [](ScreenStage& stage) {
    auto transport = std::make_shared<ScriptedTransport>();
    transport->script(
        "v2/auth/changePassword",
        {ScriptedTransport::refusal(40028, "wrong"),
         ScriptedTransport::refusal(40000, "The new password may not repeat an earlier one.")});
    prepareLoggedIn(stage, transport);
    sdk::OrvelProduct::sharedInstance().setProductID("20240101000000000000000000000042");
  };
  refused.present = presentInOverlayThen(
      [](ScreenStage& stage, const std::shared_ptr<ui::ViewController>& controller) {
        auto* screen = dynamic_cast<sdk::ChangePasswordViewController*>(controller.get());
        screen->oldPasswordTextField->setText("secret1");
        screen->newlyPasswordTextField->setText("secret2");
        screen->action("actionOnTextFieldChanged:")(screen->newlyPasswordTextField.get());
        screen->action("actionOnSureBtn:")(nullptr);
        stage.sim().advance(0.1);
        screen->action("actionOnSureBtn:")(nullptr);
        stage.sim().advance(0.1);
      });
  registerScreenCase(std::move(refused));
}

void registerAccountDeleteCases() {
  // Opened by the user centre with its deletion page.
  registerScreenCase(screenCase("AccountDeleteViewController", "AccountDeleteViewController",
                                "https://pages.test/delete"));
  // Opened by the coordinator: the address fetched first (none given back).
  ScreenCase fetched =
      screenCase("AccountDeleteViewController_Fetched", "AccountDeleteViewController");
  fetched.prepare = [](ScreenStage& stage) {
    auto transport = std::make_shared<ScriptedTransport>();
    transport->scriptContaining("user-center",
                                {ScriptedTransport::json(platform::Dictionary{
                                    {"success", true}, {"data", platform::Dictionary{}}})});
    prepareLoggedIn(stage, transport);
  };
  fetched.present =
      presentInOverlayThen([](ScreenStage& stage, const std::shared_ptr<ui::ViewController>&) {
        stage.sim().advance(0.1);
      });
  registerScreenCase(std::move(fetched));
}

// The floating button over the game's own screen, placed as after a login
// with the menu flag; `settle` seconds later it is drawn.
ScreenCase floatButtonCase(std::string controllerClass, bool left, double settle) {
  ScreenCase c;
  c.controllerClass = std::move(controllerClass);
  c.prepare = prepareLoggedInQuiet;
  c.make = [](ScreenStage&) { return std::make_shared<ButtonScreen>(); };
  c.present = [left, settle](ScreenStage& stage,
                             const std::shared_ptr<ui::ViewController>& controller) {
    // A button of this showing's own: the game's window holds it.
    auto button = sdk::FloatButton::make();
    button->setOutletName("floatButton");
    stage.game().window()->setRootViewController(controller);
    stage.sim().runUntilIdle();
    button->showWithIsLeft(left, 40);
    stage.sim().advance(settle);
  };
  c.offScreenAllowed = {"floatButton"};
  return c;
}

}  // namespace

void registerPasswordScreenCases() {
  registerChangePasswordCases();
  registerAccountDeleteCases();
  registerScreenCase(floatButtonCase("FloatButton", true, 0.5));
  registerScreenCase(floatButtonCase("FloatButton_HalfHidden", false, 6.5));
}

}  // namespace test_support
