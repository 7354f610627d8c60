// Change password and account deletion against the local account service on
// loopback, logged in through the login screen: after a change the new
// password logs in and the old one is refused; after a direct deletion the
// player is logged out 2 s later and the service refuses the account's login;
// the coordinator's deletion screen takes the service's deletion page and
// deletes nothing itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "account_screen_fixture.h"
#include "dev_service/dev_service.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "sdk/account_screens/account_delete_view_controller.h"
#include "sdk/account_screens/change_password_view_controller.h"
#include "sdk/account_screens/login_view_controller.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/core/net/net_transport.h"
#include "sdk/ui/orvels_alert_view.h"
#include "sdk/ui/orvels_ui_hand_overs.h"
#include "sdk/ui/view_tools.h"
#include "tests/support/hand_over_scope.h"
#include "tests/support/recording_game.h"

namespace sdk::account_test {
namespace {

// The exact inline refusal text of the login screen. logIn compares the error label with it to
// tell a refusal from an acceptance.
constexpr const char* kWrongText =
    "Oops, this email or password is incorrect! Let's try another one!";

// The URL session, with the gateway's requests sent to the local service.
class GatewayToLoopback : public NetTransport {
 public:
  explicit GatewayToLoopback(std::string origin) : origin_(std::move(origin)) {}

  // A request whose URL starts with the gateway base URL gets that prefix swapped for the loopback
  // origin, and the rest of the path is kept. With gateway G, G + "/v2/auth/rmUser" becomes origin
  // + "/v2/auth/rmUser". Any other URL passes through unchanged.
  void send(TransportRequest request, TransportCompletion completion) override {
    const std::string& gateway = SdkSettings::shared().gatewayBaseUrl();
    // rfind with start position 0 can only match at index 0, so this is a prefix test.
    if (request.url.rfind(gateway, 0) == 0) {
      request.url = origin_ + request.url.substr(gateway.size());
    }
    session_.send(std::move(request), std::move(completion));
  }

 private:
  std::string origin_;
  URLSessionTransport session_{OrvelsNetManager::urlSession()};
};

// Registered in SetUp under the "UserCenterMoreViewController" name. It only keeps the request
// text as its address, so a test can see which page would have opened.
class WebPageStandIn : public ui::ViewController {
 public:
  explicit WebPageStandIn(std::string address) : address(std::move(address)) {}
  std::string address;
};

// One service for the whole process: the SDK reads its base address once.
dev_service::DevService& sharedService() {
  // The lambda runs once per process. The service it allocates is kept for the whole run, so every
  // fixture shares it. A failed start is a non-fatal expectation failure in whichever test first
  // asks for it.
  static auto* service = [] {
    auto* started = new dev_service::DevService();
    EXPECT_TRUE(started->start());
    return started;
  }();
  return *service;
}

class PasswordServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int accounts = 0;
    email = "player" + std::to_string(++accounts) + "@example.com";
    ASSERT_TRUE(service.seedEmailAccount(email, "secret1", test_support::kProductCode));
    installResources({{"mainurl", service.baseUrl()}});
    OrvelProduct::sharedInstance().setProjectInterfaceOrientation(kOrientationMaskAll);
    OrvelProduct::sharedInstance().setProductID(test_support::kProductCode);
    ASSERT_TRUE(sim.launch(game));
    handOverScope.install(orvelsUiHandOvers());
    // The recording game becomes the login delegate, so tests can count the userLogout it hears.
    TolvennCallbackHelper::sharedInstance().setLoginDelegate(heard);
    registerAccountScreens();
    SdkScreens::shared().registerScreen("UserCenterMoreViewController",
                                        [](const ScreenRequest& request) {
                                          return std::make_shared<WebPageStandIn>(request.text);
                                        });
    // From here on, every request of the net manager goes through GatewayToLoopback. TearDown sets
    // the transport back to nullptr.
    OrvelsNetManager::sharedInstance().setTransport(
        std::make_shared<GatewayToLoopback>(service.origin()));
    // Empty switches put the shared service back to its default gateway answers, because the
    // direct-deletion test turns the deletion page off.
    service.setGatewaySwitches({});
  }
  void TearDown() override {
    // The window is dismissed, the user logged out and the scheduler settled while the loopback
    // transport is still installed, so work queued by these steps runs before the transport is
    // dropped.
    OrvelsWindow::sharedInstance().dissmissWindow();
    User::sharedInstance().logoutCurUser();
    platform::Scheduler::shared().settle();
    OrvelsNetManager::sharedInstance().setTransport(nullptr);
  }

  // Builds the named screen with request.text, makes it the window's root and advances past the
  // fade-in. The cast gives null if the registered screen is not a T.
  template <class T>
  std::shared_ptr<T> show(const std::string& name, const std::string& text = {}) {
    ScreenRequest request;
    request.text = text;
    auto screen = std::dynamic_pointer_cast<T>(SdkScreens::shared().make(name, request));
    OrvelsWindow::sharedInstance().showWithRootViewController(screen);
    sim.runUntilIdle();
    sim.advance(OrvelsWindow::kFadeInDuration);
    return screen;
  }

  // Sends `path` from the screen's action and waits for the service's reply.
  void sendAndWait(ui::ViewController& screen, const char* action, const std::string& path) {
    // Counting before the action makes the wait relative: the shared service keeps counts from
    // earlier tests and from earlier logins in this test.
    const std::size_t before = service.requestCount(path);
    screen.action(action)(nullptr);
    ASSERT_TRUE(platform::Scheduler::shared().pumpUntil(
        [&] { return service.requestCount(path) == before + 1; }));
    ASSERT_TRUE(platform::Scheduler::shared().settle());
  }

  // Logs in on the login screen; true when the service accepted.
  bool logIn(const std::string& password) {
    auto login = show<LoginViewController>("LoginViewController");
    login->accountTextField->setText(email);
    login->passwordTextField->setText(password);
    sendAndWait(*login, "actionOnLoginBtn:", "v2/user/loginByName");
    // A refusal is judged by the inline error text. After 2 s, a refused login's window is
    // dismissed so the next show starts fresh. An accepted login also has to leave the user logged
    // in to count.
    const bool refused = login->errorLabel->text() == kWrongText;
    sim.advance(2.0);
    if (refused) OrvelsWindow::sharedInstance().dissmissWindow();
    return !refused && User::sharedInstance().isLogined();
  }

  // True when any recent-list entry has this test's address.
  bool inRecentList() const {
    for (const auto& entry : User::sharedInstance().userList()) {
      if (entry->account().value_or("") == email) return true;
    }
    return false;
  }

  dev_service::DevService& service = sharedService();
  std::string email;
  ui::Simulator sim{ui::SimulatedDevice::iPhone8()};
  std::shared_ptr<test_support::GameStandIn> game = std::make_shared<test_support::GameStandIn>();
  std::shared_ptr<test_support::RecordingGame> heard =
      std::make_shared<test_support::RecordingGame>();

  // Last: the hand-overs go before the fixture's other members.
  test_support::HandOverScope handOverScope;
};

TEST_F(PasswordServiceTest, AfterAChangeOnlyTheNewPasswordLogsIn) {
  ASSERT_TRUE(logIn("secret1"));
  auto screen = show<ChangePasswordViewController>("ChangePasswordViewController");
  screen->oldPasswordTextField->setText("secret1");
  screen->newlyPasswordTextField->setText("secret2");
  sendAndWait(*screen, "actionOnSureBtn:", "v2/auth/changePassword");
  auto* alert = dynamic_cast<OrvelsAlertView*>(sim.findByClass("OrvelsAlertView"));
  ASSERT_NE(alert, nullptr);
  // Confirming the change alert is the step after which the user is expected to be logged out,
  // with exactly one userLogout heard by the game.
  ASSERT_TRUE(sim.tap(*alert->confirmBtn()));
  EXPECT_FALSE(User::sharedInstance().isLogined());
  EXPECT_EQ(heard->heard.count("userLogout"), 1u);

  EXPECT_FALSE(logIn("secret1")) << "the old password is refused (40002)";
  EXPECT_TRUE(logIn("secret2"));
}

TEST_F(PasswordServiceTest, ADirectDeletionLogsOutAndTheAccountCannotLogInAgain) {
  ASSERT_TRUE(logIn("secret1"));
  ASSERT_TRUE(inRecentList());
  // With userCenterDeleteURL off, the service gives no deletion page. The screen's tip stays empty
  // and its sure button deletes through rmUser.
  dev_service::GatewaySwitches noPage;
  noPage.userCenterDeleteURL = false;
  service.setGatewaySwitches(noPage);
  auto screen = show<AccountDeleteViewController>("AccountDeleteViewController");
  // The main view stays hidden until the screen has finished loading, so the test pumps until it
  // shows rather than waiting a fixed time.
  ASSERT_TRUE(
      platform::Scheduler::shared().pumpUntil([&] { return !screen->mainView->isHidden(); }));
  ASSERT_TRUE(screen->tipContent().empty());
  sendAndWait(*screen, "actionOnSureBtn:", "v2/auth/rmUser");
  // Just after the rmUser reply the user is still logged in. The logout, the removal from the
  // recent list and the one userLogout are checked only after 2 s of simulated time.
  EXPECT_TRUE(User::sharedInstance().isLogined());
  sim.advance(2.0);
  EXPECT_FALSE(User::sharedInstance().isLogined());
  EXPECT_FALSE(inRecentList());
  EXPECT_FALSE(OrvelProduct::sharedInstance().hasShowLogin());
  EXPECT_EQ(heard->heard.count("userLogout"), 1u);

  EXPECT_FALSE(logIn("secret1")) << "the service refuses the deleted account";
}

TEST_F(PasswordServiceTest, TheCoordinatorsDeletionOpensTheServicesPage) {
  ASSERT_TRUE(logIn("secret1"));
  ViewTools::sharedInstance().showAccountDeletionView();
  sim.runUntilIdle();
  auto* root = OrvelsWindow::sharedInstance().loginWindow()->rootViewController();
  auto* navigation = dynamic_cast<ui::NavigationController*>(root);
  ASSERT_NE(navigation, nullptr);
  auto screen =
      std::dynamic_pointer_cast<AccountDeleteViewController>(navigation->viewControllers().front());
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(
      platform::Scheduler::shared().pumpUntil([&] { return !screen->mainView->isHidden(); }));
  // The expected address is the service's own origin plus its deletion-page path.
  EXPECT_EQ(screen->tipContent(), service.origin() + "/pages/delete-account");
  sim.advance(OrvelsWindow::kFadeInDuration);
  // The rmUser count is taken before the tap so the check below shows the tap sent no deletion and
  // the user stays logged in.
  const std::size_t deletions = service.requestCount("v2/auth/rmUser");
  screen->action("actionOnSureBtn:")(nullptr);
  auto* page = dynamic_cast<WebPageStandIn*>(navigation->viewControllers().back().get());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->address, screen->tipContent());
  EXPECT_EQ(service.requestCount("v2/auth/rmUser"), deletions) << "the page deletes";
  EXPECT_TRUE(User::sharedInstance().isLogined());
}

}  // namespace
}  // namespace sdk::account_test
