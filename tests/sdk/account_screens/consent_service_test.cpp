// The consent screen's documents from the local account service on loopback:
// the privacy policy arrives as HTML and shows as text, the terms arrive as
// an address of the service's own origin and open in the web view.
#include <gtest/gtest.h>

#include "account_screen_fixture.h"
#include "dev_service/dev_service.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/web/web_engine.h"
#include "sdk/account_screens/agreement_vc.h"
#include "sdk/account_screens/privacy_policy_tip_vc.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/ui/orvels_ui_hand_overs.h"
#include "sdk/ui/view_tools.h"
#include "tests/support/hand_over_scope.h"

namespace sdk::account_test {
namespace {

class ConsentServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.start());
    installResources({{"mainurl", service.baseUrl()}, {"privacyPolicyTip", true}});
    OrvelProduct::sharedInstance().setProjectInterfaceOrientation(kOrientationMaskAll);
    OrvelProduct::sharedInstance().setProductID(test_support::kProductCode);
    ASSERT_TRUE(sim.launch(game));
    registerAccountScreens();
    HandOverSet set = orvelsUiHandOvers();
    set.screens = ViewTools::sharedPointer();
    handOverScope.install(set);
    platform::UserDefaults::standard().removeObject(PrivacyPolicyTipVC::kConsentKey);
    User::sharedInstance().setCurrentUser(nullptr);
  }
  void TearDown() override {
    OrvelsWindow::sharedInstance().dissmissWindow();
    platform::Scheduler::shared().settle();
    service.stop();
  }

  ui::NavigationController* stack() const {
    ui::Window* window = OrvelsWindow::sharedInstance().loginWindow();
    return window ? dynamic_cast<ui::NavigationController*>(window->rootViewController()) : nullptr;
  }

  // Opens a document through its link and waits for the service's reply.
  AgreementVC* open(PrivacyPolicyTipVC& consent, const char* link, std::size_t fetch) {
    EXPECT_FALSE(consent.shouldInteractWithURL(link));
    EXPECT_TRUE(platform::Scheduler::shared().pumpUntil(
        [&] { return service.requestCount("v2/system/getAgreement") == fetch; }));
    EXPECT_TRUE(platform::Scheduler::shared().settle());
    return dynamic_cast<AgreementVC*>(stack()->topViewController());
  }

  dev_service::DevService service;
  ui::Simulator sim{ui::SimulatedDevice::iPhone8()};
  std::shared_ptr<test_support::GameStandIn> game = std::make_shared<test_support::GameStandIn>();

  // Last: the hand-overs go before the fixture's other members.
  test_support::HandOverScope handOverScope;
};

TEST_F(ConsentServiceTest, ThePrivacyPolicyShowsAsTextAndTheTermsOpenAsAPage) {
  PelnorManager::loginWithMenuShow(false);
  sim.runUntilIdle();
  ASSERT_NE(stack(), nullptr);
  auto* consent = dynamic_cast<PrivacyPolicyTipVC*>(stack()->topViewController());
  ASSERT_NE(consent, nullptr);

  AgreementVC* privacy = open(*consent, PrivacyPolicyTipVC::kPrivacyLink, 1);
  ASSERT_NE(privacy, nullptr);
  EXPECT_FALSE(privacy->textView->isHidden());
  EXPECT_TRUE(privacy->webView().isHidden());
  EXPECT_EQ(privacy->textView->text().rfind("Privacy Policy\n", 0), 0u)
      << privacy->textView->text();
  EXPECT_NE(privacy->textView->text().find("never sell your data"), std::string::npos);
  privacy->action("actionOnBackBtn:")(nullptr);
  sim.runUntilIdle();

  AgreementVC* terms = open(*consent, PrivacyPolicyTipVC::kTermsLink, 2);
  ASSERT_NE(terms, nullptr);
  EXPECT_TRUE(terms->textView->isHidden());
  EXPECT_FALSE(terms->webView().isHidden());
  sim.advance(1);  // the page loads on the web engine
  EXPECT_EQ(terms->webView().URL(), service.origin() + "/pages/terms");
}

}  // namespace
}  // namespace sdk::account_test
