// The guest's road from the guest user centre to a bound account, with the
// real screens on the manual clock and the scripted transport: the centre
// opens the binding screen, the address can take the guest, the direct
// binding succeeds, the registered centre is pushed with its bind-success
// tip, and the game hears bindUid:userToken:type: with type 1.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/simulator/simulator.h"
#include "sdk/account_screens/account_screens.h"
#include "sdk/account_screens/user_center_bind_view_controller.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/core/session/user.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/user_center/account_user_center_view_controller.h"
#include "sdk/user_center/user_center_screens.h"
#include "sdk/user_center/user_center_view_controller.h"
#include "tests/support/game_stand_in.h"
#include "tests/support/product_code.h"
#include "tests/support/recording_game.h"
#include "tests/support/scripted_transport.h"
#include "user_center_test_support.h"

namespace sdk {
namespace {

namespace ui = platform::ui;
using test_support::ScriptedTransport;

// The reply scripted for the bindMaster request: a non-guest user with uid 8008 and openType 1
// under "user_data", plus a session token. The final checks expect the current user to carry this
// uid and no guest flag.
platform::Dictionary masterPayload() {
  platform::Dictionary user{{"uid", "8008"},
                            {"username", "player@example.com"},
                            {"isGuest", false},
                            {"openType", 1},
                            {"token", "tok-master"}};
  return platform::Dictionary{{"user_data", user}, {"auth_token", "session-master"}};
}

class GuestCentreBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    user_center_test::useShippedResources();
    OrvelProduct::sharedInstance().setProjectInterfaceOrientation(kOrientationMaskAll);
    OrvelProduct::sharedInstance().setProductID(test_support::kProductCode);
    // ASSERT_TRUE inside SetUp returns from SetUp on failure, and gtest then skips the test body,
    // so nothing below runs without a launched game.
    ASSERT_TRUE(sim.launch(game));
    sim.runUntilIdle();
    // From here on, requests go to the scripted transport instead of a network. Each path answers
    // with what the test scripted for it.
    OrvelsNetManager::sharedInstance().setTransport(transport);
    registerAccountScreens();
    registerUserCenterScreens();
    // heard records the calls the game would receive. The test reads its names at the end.
    TolvennCallbackHelper::sharedInstance().setLoginDelegate(heard);
    // Starting from a guest session is what makes the centre open in its guest form with a bind
    // button.
    User::sharedInstance().updateCurrentUser(user_center_test::guestSession());
  }
  // Dismisses the overlay and drains the loop so no window is left over for the next test.
  void TearDown() override {
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
  }

  // Returns null when there is no login window or when its root is not a navigation controller.
  static ui::NavigationController* navigation() {
    ui::Window* window = OrvelsWindow::sharedInstance().loginWindow();
    return window ? dynamic_cast<ui::NavigationController*>(window->rootViewController()) : nullptr;
  }

  // The options are built by an immediately invoked lambda, because a member initializer cannot
  // hold statements. All orientations are allowed.
  ui::Simulator sim{ui::SimulatedDevice::iPhone8(), [] {
                      ui::Simulator::Options options;
                      options.supportedOrientations = ui::OrientationMask::All;
                      return options;
                    }()};
  std::shared_ptr<test_support::GameStandIn> game = std::make_shared<test_support::GameStandIn>();
  std::shared_ptr<test_support::RecordingGame> heard =
      std::make_shared<test_support::RecordingGame>();
  std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
};

TEST_F(GuestCentreBindingTest, BindingFromTheGuestCentreEndsInTheRegisteredCentreWithItsTip) {
  // Replies in the order the binding asks: the address check, then the binding itself. Any
  // user-centre and third-party-integration requests are matched by substring and answered with
  // success.
  transport->script("v2/user/ckMaster", {ScriptedTransport::accepted({{"bindval", 2}})});
  transport->script("v2/auth/bindMaster", {ScriptedTransport::accepted(masterPayload())});
  transport->scriptContaining(
      "/user-center/",
      {ScriptedTransport::json(platform::Dictionary{
          {"success", true},
          {"data", platform::Dictionary{{"user", platform::Dictionary{{"id", 8008}}}}}})});
  transport->scriptContaining("third-party-integration", {ScriptedTransport::accepted()});

  OrvelsWindow::sharedInstance().showWithRootViewController(
      SdkScreens::shared().make("UserCenterViewController"));
  // Running idle and then advancing by the fade-in duration lets the window finish appearing
  // before the button is pressed.
  sim.runUntilIdle();
  sim.advance(OrvelsWindow::kFadeInDuration);
  // Invokes the bind button's action directly with a null sender, in place of a tap.
  navigation()->topViewController()->action("actionOnBindBtn:")(nullptr);
  sim.runUntilIdle();
  auto* bind = dynamic_cast<UserCenterBindViewController*>(navigation()->topViewController());
  ASSERT_NE(bind, nullptr);
  // The centre was made with a default request, and a centre of type 0 opens the binding screen
  // with type 0.
  EXPECT_EQ(bind->type(), 0);
  bind->accountTextField->setText("player@example.com");
  bind->passwordTextField->setText("secret1");
  // Calls the change handler by hand after filling both fields, as editing the password field
  // would.
  bind->actionOnTextFieldChanged(bind->passwordTextField.get());
  bind->action("actionOnBindBtn:")(nullptr);
  // Half a second on the manual clock carries the scripted replies through to the push of the
  // registered centre.
  sim.advance(0.5);

  auto* centre = dynamic_cast<AccountUserCenterViewController*>(navigation()->topViewController());
  ASSERT_NE(centre, nullptr);
  EXPECT_EQ(centre->type(), 1);
  EXPECT_FALSE(centre->topTipView->isHidden());
  EXPECT_EQ(centre->topTipLabel->text(), "Bind Success! Check your email to claim your rewards!");
  // Exactly one call reaches the game: bindUid with uid 8008 and type 1.
  EXPECT_EQ(heard->heard.names(), std::vector<std::string>{"bindUid 8008 1"});
  // The fallbacks are chosen so that a missing value fails the check: "" for the uid and true for
  // the guest flag.
  EXPECT_EQ(User::sharedInstance().currentUser()->uid().value_or(""), "8008");
  EXPECT_FALSE(User::sharedInstance().currentUser()->isGuest().value_or(true));
}

}  // namespace
}  // namespace sdk
