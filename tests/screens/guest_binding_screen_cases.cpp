// The binding screen of the user centre and the guest user centre in the
// harness, each as the root of the overlay window's stack for a logged-in
// guest: the binding screen empty and after a refused binding (the inline
// error in both trees), and the guest centre with its banners. Each showing
// starts from the shipped resources, a scripted transport and no stack left
// by an earlier showing.
#include "guest_binding_screen_cases.h"

#include <memory>
#include <string>

#include "case_support.h"
#include "sdk/account_screens/account_screens.h"
#include "sdk/account_screens/user_center_bind_view_controller.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/session/user.h"
#include "sdk/user_center/user_center_view_controller.h"
#include "tests/support/product_code.h"
#include "tests/support/screen_harness.h"
#include "tests/support/scripted_transport.h"

namespace test_support {
namespace {

namespace ui = platform::ui;

// A guest logged in; `transport` answers every request.
void prepareGuest(ScreenStage& stage, std::shared_ptr<ScriptedTransport> transport) {
  prepareOverlayShowing(stage);
  sdk::OrvelProduct::sharedInstance().setProductID(kProductCode);
  sdk::OrvelsNetManager::sharedInstance().setTransport(std::move(transport));
  sdk::User::sharedInstance().setCurrentUser(guestAccount());
  sdk::registerAccountScreens();
  sdk::registerGuestUserCenterScreen();
}

ScreenCase guestCase(std::string controllerClass, std::string screenName) {
  ScreenCase c = overlayCase(std::move(controllerClass), std::move(screenName));
  c.prepare = [](ScreenStage& stage) {
    prepareGuest(stage, std::make_shared<ScriptedTransport>());
  };
  return c;
}

}  // namespace

void registerGuestBindingScreenCases() {
  // The binding screen from the guest centre, nothing typed yet.
  registerScreenCase(guestCase("UserCenterBindViewController", "UserCenterBindViewController"));

  // The same after a direct binding with a wrong password: the fixed text
  // on the error line, every field marked in both trees.
  ScreenCase refused =
      guestCase("UserCenterBindViewController_Refused", "UserCenterBindViewController");
  refused.prepare = [](ScreenStage& stage) {
    auto transport = std::make_shared<ScriptedTransport>();
    transport->script("v2/user/ckMaster",
                      {ScriptedTransport::accepted(platform::Dictionary{{"bindval", 2}})});
    transport->script("v2/auth/bindMaster",
                      {ScriptedTransport::refusal(40002, "The password is wrong")});
    prepareGuest(stage, transport);
  };
  refused.present = presentInOverlayThen(
      [](ScreenStage& stage, const std::shared_ptr<ui::ViewController>& controller) {
        auto* screen = dynamic_cast<sdk::UserCenterBindViewController*>(controller.get());
        screen->accountTextField->setText("player@example.com");
        screen->actionOnTextFieldChanged(screen->accountTextField.get());
        screen->passwordTextField->setText("secret1");
        screen->actionOnTextFieldChanged(screen->passwordTextField.get());
        controller->action("actionOnBindBtn:")(nullptr);
        stage.sim().advance(0.5);
      });
  registerScreenCase(std::move(refused));

  // The guest user centre with its four banners.
  registerScreenCase(guestCase("UserCenterViewController", "UserCenterViewController"));
}

}  // namespace test_support
