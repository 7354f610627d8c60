// The login screen against the local account service on loopback: a seeded
// e-mail account logs in on screen with the MD5 of its password, and a wrong
// password is refused inline.
#include <gtest/gtest.h>

#include "account_screen_fixture.h"
#include "dev_service/dev_service.h"
#include "sdk/account_screens/login_view_controller.h"

namespace sdk::account_test {
namespace {

constexpr const char* kEmail = "player@example.com";

class LoginServiceTest : public ::testing::Test {
 protected:
  // Order matters: the service is started and the account seeded before installResources points
  // "mainurl" at the service's base URL, and the product ID set afterwards is the same code the
  // account was seeded under. The screen is made only after the simulator has launched the game
  // and the account screens are registered.
  void SetUp() override {
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.seedEmailAccount(kEmail, "secret1", test_support::kProductCode));
    installResources({{"mainurl", service.baseUrl()}});
    OrvelProduct::sharedInstance().setProjectInterfaceOrientation(kOrientationMaskAll);
    OrvelProduct::sharedInstance().setProductID(test_support::kProductCode);
    ASSERT_TRUE(sim.launch(game));
    registerAccountScreens();
    screen = std::dynamic_pointer_cast<LoginViewController>(
        SdkScreens::shared().make("LoginViewController"));
    OrvelsWindow::sharedInstance().showWithRootViewController(screen);
    sim.runUntilIdle();
    // Advancing by the window's fade-in duration lets the screen finish appearing before a test
    // types into it.
    sim.advance(OrvelsWindow::kFadeInDuration);
  }
  void TearDown() override {
    // Settling the scheduler before stopping the service lets callbacks still queued from the last
    // request run while the service exists.
    platform::Scheduler::shared().settle();
    service.stop();
  }

  // The login action is fired directly rather than by a tap. The helper waits until the service
  // has counted exactly one loginByName request, then settles so the reply's handling has run
  // before the caller checks the screen.
  void login(const std::string& password) {
    screen->accountTextField->setText(kEmail);
    screen->passwordTextField->setText(password);
    screen->action("actionOnLoginBtn:")(nullptr);
    ASSERT_TRUE(platform::Scheduler::shared().pumpUntil(
        [this] { return service.requestCount("v2/user/loginByName") == 1; }));
    ASSERT_TRUE(platform::Scheduler::shared().settle());
  }

  dev_service::DevService service;
  ui::Simulator sim{ui::SimulatedDevice::iPhone8()};
  std::shared_ptr<test_support::GameStandIn> game = std::make_shared<test_support::GameStandIn>();
  std::shared_ptr<LoginViewController> screen;
};

TEST_F(LoginServiceTest, ASeededAccountLogsInOnScreen) {
  Posted logins(kConstLogin);
  login("secret1");
  EXPECT_NE(sim.findByText("Login success !"), nullptr);
  // Two seconds of simulated time pass before the login-shown flag is checked, so the success
  // message's follow-up has had its delay.
  sim.advance(2.0);
  EXPECT_FALSE(OrvelProduct::sharedInstance().hasShowLogin());
  EXPECT_EQ(logins.count, 1);
  auto recent = User::sharedInstance().userList();
  ASSERT_FALSE(recent.empty());
  EXPECT_EQ(recent.front()->account().value_or(""), kEmail);
}

TEST_F(LoginServiceTest, AWrongPasswordIsRefusedInline) {
  // "secret2" is not the seeded "secret1", so the service refuses and the login stays on screen.
  login("secret2");
  EXPECT_EQ(screen->errorLabel->text(),
            "Oops, this email or password is incorrect! Let's try another one!");
  EXPECT_TRUE(OrvelProduct::sharedInstance().hasShowLogin());
}

}  // namespace
}  // namespace sdk::account_test
