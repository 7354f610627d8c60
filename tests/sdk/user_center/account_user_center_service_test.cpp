// The registered user centre against the local service on loopback as its
// gateway: the signed read returns the account, a banner and three tiles
// whose pictures come from 127.0.0.1; with the user centre switched to fail,
// the no-network view shows "Network data is empty".
#include <gtest/gtest.h>

#include <memory>

#include "dev_service/dev_service.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/widgets/web_image.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/core/session/user.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/user_center/account_user_center_interface.h"
#include "sdk/user_center/account_user_center_view_controller.h"
#include "tests/support/game_stand_in.h"
#include "tests/support/product_code.h"
#include "user_center_test_support.h"

namespace sdk {
namespace {

namespace ui = platform::ui;
using C = AccountUserCenterViewController;

// Each test starts the local service before anything else so that its origin exists when the
// shipped resources are loaded with it as the gateway base URL.
class AccountUserCenterServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.start());
    // Pointing GATEWAY_BASE_URL at the service's origin sends the centre's gateway read and its
    // picture addresses to the loopback service.
    user_center_test::useShippedResources({{"GATEWAY_BASE_URL", service.origin()}});
    OrvelProduct::sharedInstance().setProjectInterfaceOrientation(kOrientationMaskAll);
    OrvelProduct::sharedInstance().setProductID(test_support::kProductCode);
    ASSERT_TRUE(sim.launch(game));
    sim.runUntilIdle();
    registerAccountUserCenterScreen();
    // A signed-in, non-guest user with uid 7007 is set after the screen is registered; the
    // service's reply is expected to echo this id as "Player 7007" and "Velmora ID:7007".
    auto user = std::make_shared<CurUserModel>();
    user->setUid(std::string("7007"));
    user->setAccount(std::string("player7007@example.com"));
    user->setIsGuest(false);
    User::sharedInstance().setCurrentUser(user);
  }
  void TearDown() override {
    // Scheduled work is settled before the service stops, so no queued read or image fetch is left
    // pending at stop.
    platform::Scheduler::shared().settle();
    service.stop();
  }

  // Builds the centre through the screen registry by its interface name, makes it the window's
  // root and pumps until the read reports completion; if the pump gives up, the failure is
  // recorded but the screen is still returned so the caller's checks run.
  std::shared_ptr<C> showCentre() {
    auto screen = std::dynamic_pointer_cast<C>(SdkScreens::shared().make(C::kInterfaceName));
    OrvelsWindow::sharedInstance().showWithRootViewController(screen);
    sim.runUntilIdle();
    EXPECT_TRUE(
        platform::Scheduler::shared().pumpUntil([&] { return screen->refreshDataComplete(); }));
    platform::Scheduler::shared().settle();
    sim.runUntilIdle();
    return screen;
  }

  dev_service::DevService service;
  ui::Simulator sim{ui::SimulatedDevice::iPhoneX()};
  std::shared_ptr<test_support::GameStandIn> game = std::make_shared<test_support::GameStandIn>();
};

TEST_F(AccountUserCenterServiceTest, TheCentreShowsTheServicesData) {
  auto screen = showCentre();
  EXPECT_FALSE(screen->mainView->isHidden());
  EXPECT_EQ(screen->accountLabel->text(), "Player 7007");
  EXPECT_EQ(screen->statusLabel->text(), "Velmora ID:7007");
  EXPECT_EQ(screen->friendsCountLabel->text(), "3");
  EXPECT_EQ(screen->coinCountLabel->text(), "120");
  ASSERT_EQ(screen->cycleView().imageURLArr().size(), 1u);
  // rfind with start position 0 only matches at the front, so this is a prefix test: the banner
  // address must begin with the service origin.
  EXPECT_EQ(screen->cycleView().imageURLArr()[0].rfind(service.origin(), 0), 0u);
  ASSERT_NE(screen->portraitGridView(), nullptr);
  EXPECT_EQ(screen->portraitGridView()->subviews().size(), 3u);
  // The head picture came from the service.
  EXPECT_TRUE(platform::Scheduler::shared().pumpUntil([&] {
    return platform::widgets::WebImageManager::shared().cachedImage(
               service.origin() + "/pages/head@2x.png") != nullptr;
  }));
  // Exactly one user-centre request, so showing the centre reads the service once.
  EXPECT_EQ(service.requestCount("account/v1/public/user-center"), 1u);
}

TEST_F(AccountUserCenterServiceTest, AFailingCentreShowsTheNoNetworkView) {
  // Switching userCenterFails makes the service fail the user-centre read, which drives the centre
  // into its no-network view.
  dev_service::GatewaySwitches switches;
  switches.userCenterFails = true;
  service.setGatewaySwitches(switches);
  auto screen = showCentre();
  EXPECT_FALSE(screen->noNetView->isHidden());
  EXPECT_EQ(screen->noNetTopLabel->text(), "Network data is empty");
}

}  // namespace
}  // namespace sdk
