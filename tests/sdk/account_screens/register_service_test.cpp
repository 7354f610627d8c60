// Registration and binding against the local account service on loopback,
// with the code read back from the service's outbox: registering from the
// login screen logs the account in; a guest login completes at the tip; from
// the tip's bind, the address check chooses the road (1: registered and bound
// here with a code, 2: the account of another game takes the guest, any
// other: the re-login tip), and the game hears one login of type 1 or, for
// the re-login, nothing.
#include <gtest/gtest.h>

#include "account_screen_fixture.h"
#include "dev_service/dev_service.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "sdk/account_screens/account_binded_tip_view_controller.h"
#include "sdk/account_screens/guest_tip_view_controller.h"
#include "sdk/account_screens/login_view_controller.h"
#include "sdk/account_screens/user_center_register_view_controller.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/ui/time_count_manager.h"
#include "tests/support/recording_game.h"

namespace sdk::account_test {
namespace {

// An address the service has never seen, so its check answers bindval 1 until a test registers it.
constexpr const char* kEmail = "fresh@example.com";
// A product code for another game; accounts seeded under it answer the check with bindval 2, while
// accounts seeded under test_support::kProductCode answer 3.
constexpr const char* kOtherProduct = "abcdefabcdefabcdefabcdefabcdefab";

// Each test gets its own service, started in SetUp, so request counts and the code outbox start
// empty, and the login screen is shown as the window's root.
class RegisterServiceTest : public ::testing::Test {
 public:
  void SetUp() override {
    // The service starts before its baseUrl is installed as "mainurl", so every SDK request goes
    // to this loopback instance.
    ASSERT_TRUE(service.start());
    installResources({{"mainurl", service.baseUrl()}});
    OrvelProduct::sharedInstance().setProjectInterfaceOrientation(kOrientationMaskAll);
    OrvelProduct::sharedInstance().setProductID(test_support::kProductCode);
    ASSERT_TRUE(sim.launch(stage));
    registerAccountScreens();
    // The RecordingGame becomes the login delegate, so game->heard lists each login or bind the
    // SDK reports, in order.
    TolvennCallbackHelper::sharedInstance().setLoginDelegate(game);
    // Built through the screen factory; the cast gives null if the factory returns something other
    // than a LoginViewController.
    login = std::dynamic_pointer_cast<LoginViewController>(
        SdkScreens::shared().make("LoginViewController"));
    OrvelsWindow::sharedInstance().showWithRootViewController(login);
    sim.runUntilIdle();
    // Moving the clock past the fade-in lets the taps that follow reach the login screen's labels.
    sim.advance(OrvelsWindow::kFadeInDuration);
  }
  void TearDown() override {
    // typeTheCode starts a 60 s countdown in one of these slots, so both are cancelled to keep a
    // timer from outliving the test.
    for (auto slot : {TimeCountManager::kRegister, TimeCountManager::kBindRegister}) {
      TimeCountManager::shareManager().cancelTimeCountWithType(slot);
    }
    // Pending work settles before the service stops, so no queued request hits a stopped server.
    platform::Scheduler::shared().settle();
    service.stop();
  }

  // Waits for the service to have answered `count` requests of `path`.
  void waitFor(const std::string& path, std::size_t count = 1) {
    // Polls until the service has answered at least `count` requests of `path`, then settles so
    // the SDK's reply callbacks have run before the test inspects anything.
    ASSERT_TRUE(platform::Scheduler::shared().pumpUntil(
        [&] { return service.requestCount(path) >= count; }));
    ASSERT_TRUE(platform::Scheduler::shared().settle());
  }

  // This may be null until the login screen sits inside a navigation controller.
  ui::NavigationController* navigation() const { return login->navigationController(); }

  template <class T>
  T* top() const {
    // Gives null when there is no navigation controller or its top screen is not a T, so callers
    // can ASSERT_NE against nullptr.
    return navigation() ? dynamic_cast<T*>(navigation()->topViewController()) : nullptr;
  }

  // Sends the code to the screen's address and types it in.
  void typeTheCode(UserCenterRegisterViewController& screen) {
    // The code is looked up by the account field's text, so the address must already be in that
    // field when the code button is pressed.
    screen.action("actionOnCodeBtn:")(nullptr);
    waitFor("v2/user/sendCodeByEmail");
    EXPECT_EQ(screen.portraitCodeLabel->text(), "60s") << "the countdown runs";
    const auto code = service.lastCodeFor(screen.accountTextField->text());
    ASSERT_TRUE(code);
    screen.codeTextField->setText(*code);
    // The change handler is called by hand after setText, as for the other fields in these tests.
    screen.actionOnTextFieldChanged(screen.codeTextField.get());
  }

  // A guest login from the login screen, up to its tip.
  GuestTipViewController* guestLogin() {
    // Returns null when the guest tip is not on top once registerVisitor has been answered.
    EXPECT_TRUE(sim.tap(*login->portraitGuestLabel));
    waitFor("v2/user/registerVisitor");
    return top<GuestTipViewController>();
  }

  // The address check as the binding screen asks it.
  long long bindval(const std::string& email) {
    // The value stays -1 if the callback never runs, and becomes 0 when the reply carries no
    // payload, no data or no "bindval".
    long long value = -1;
    OrvelsNetManager::sharedInstance().checkAccountIsExist(email, [&](const RequestResult& r) {
      const ServiceReply reply = ServiceReply::check(r);
      const platform::Value* data = reply.payload() && reply.payload()->data
                                        ? reply.payload()->data->asDictionary()->get("bindval")
                                        : nullptr;
      value = data ? data->integerValue() : 0;
    });
    // The count is cumulative for the test, so each call waits for one more ckMaster answer: the
    // third call waits for 3.
    waitFor("v2/user/ckMaster", ++checks);
    return value;
  }

  dev_service::DevService service;
  ui::Simulator sim{ui::SimulatedDevice::iPhone8()};
  std::shared_ptr<test_support::GameStandIn> stage = std::make_shared<test_support::GameStandIn>();
  std::shared_ptr<test_support::RecordingGame> game =
      std::make_shared<test_support::RecordingGame>();
  std::shared_ptr<LoginViewController> login;
  // The number of address checks sent so far by bindval in this test.
  std::size_t checks = 0;
};

// A plain registration shows its success box first; the game hears the login of type 1 only after
// 2 s, and the new address heads the recent-account list.
TEST_F(RegisterServiceTest, RegisteringFromTheLoginScreenLogsTheNewAccountIn) {
  ASSERT_TRUE(sim.tap(*login->portraitRegisterLabel));
  auto* screen = top<UserCenterRegisterViewController>();
  ASSERT_NE(screen, nullptr);
  screen->accountTextField->setText(kEmail);
  screen->passwordTextField->setText("secret1");
  screen->actionOnTextFieldChanged(screen->accountTextField.get());
  typeTheCode(*screen);
  screen->action("actionOnSureBtn:")(nullptr);
  waitFor("v2/user/registerUser");
  EXPECT_NE(sim.findByText("Successfully!"), nullptr);
  // Nothing is reported while the success box is up.
  EXPECT_TRUE(game->heard.names().empty());
  sim.advance(2.0);
  EXPECT_FALSE(OrvelProduct::sharedInstance().hasShowLogin());
  const auto uid = User::sharedInstance().currentUser()->uid().value_or("");
  EXPECT_EQ(game->heard.names(), std::vector<std::string>{"loginUid " + uid + " type=1"});
  const auto recent = User::sharedInstance().userList();
  ASSERT_FALSE(recent.empty());
  EXPECT_EQ(recent.front()->account().value_or(""), kEmail);
}

// A guest login stops at the tip (type 0), and only the tip's continue button reports it to the
// game, as a login of type 0.
TEST_F(RegisterServiceTest, AGuestLoginIsHeardOnceWhenTheTipIsContinued) {
  GuestTipViewController* tip = guestLogin();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->type(), 0);
  EXPECT_TRUE(game->heard.names().empty()) << "the tip completes the login";
  ASSERT_TRUE(sim.tap(*tip->continueBtn));
  sim.runUntilIdle();
  const auto uid = User::sharedInstance().currentUser()->uid().value_or("");
  EXPECT_EQ(game->heard.names(), std::vector<std::string>{"loginUid " + uid + " type=0"});
}

TEST_F(RegisterServiceTest, BindingAnUnregisteredAddressOnTheTipsRoadCompletesTheLogin) {
  ASSERT_NE(guestLogin(), nullptr);
  // The guest's uid is read before binding, because binding keeps this account and the game later
  // hears this same uid.
  const auto guestUid = User::sharedInstance().currentUser()->uid().value_or("");
  ASSERT_EQ(bindval(kEmail), 1);
  // The binding screen's road for bindval 1: registration in bind mode with
  // what the player typed there.
  ScreenRequest request;
  // Type 1 is the road of the login-time tip; the account and password are what the binding screen
  // hands on for bindval 1.
  request.type = 1;
  request.extraParams.set("account", kEmail);
  request.extraParams.set("password", "secret1");
  navigation()->pushViewController(
      SdkScreens::shared().make("UserCenterRegisterViewController", request), false);
  sim.runUntilIdle();
  auto* screen = top<UserCenterRegisterViewController>();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->portraitAccountTextField->text(), kEmail);
  typeTheCode(*screen);
  screen->action("actionOnSureBtn:")(nullptr);
  waitFor("v2/auth/bindMail");
  EXPECT_NE(sim.findByText("Bind successfully"), nullptr);
  sim.advance(2.0);
  EXPECT_FALSE(OrvelProduct::sharedInstance().hasShowLogin());
  EXPECT_EQ(game->heard.names(), std::vector<std::string>{"loginUid " + guestUid + " type=1"});
  // This is the test's second check, so it waits for two ckMaster answers; the address now belongs
  // to this game and answers 3.
  EXPECT_EQ(bindval(kEmail), 3) << "now registered in this game";
}

// Three seeded states give the three answers of the check in turn (1, 3, 2), with cumulative waits
// of 1, 2 and 3 answers.
TEST_F(RegisterServiceTest, TheAddressCheckChoosesTheRoad) {
  ASSERT_TRUE(service.seedEmailAccount("there@example.com", "secret1", kOtherProduct));
  ASSERT_TRUE(service.seedEmailAccount("here@example.com", "secret1", test_support::kProductCode));
  ASSERT_NE(guestLogin(), nullptr);
  EXPECT_EQ(bindval("nobody@example.com"), 1);
  EXPECT_EQ(bindval("here@example.com"), 3);
  ASSERT_EQ(bindval("there@example.com"), 2);
  // bindval 2: the account of the address takes the guest.
  std::optional<ServiceReply> bound;
  // For bindval 2, the other game's account takes the guest through bindMaster, and the reply must
  // be accepted.
  OrvelsNetManager::sharedInstance().guestBindAccount(
      "there@example.com", "secret1",
      [&](const RequestResult& r) { bound = ServiceReply::check(r); });
  waitFor("v2/auth/bindMaster");
  ASSERT_TRUE(bound && bound->accepted());
  // Any other value: the registered-e-mail tip, whose re-login on the tip's
  // road is never heard as a logout.
  ScreenRequest request;
  request.type = 1;
  request.extraParams.set("account", "here@example.com");
  navigation()->pushViewController(
      SdkScreens::shared().make("AccountBindedTipViewController", request), false);
  sim.runUntilIdle();
  auto* tip = top<AccountBindedTipViewController>();
  ASSERT_NE(tip, nullptr);
  // The tip's re-login on the type-1 road closes the login window and reports nothing to the game.
  ASSERT_TRUE(sim.tap(*tip->loginBtn));
  EXPECT_FALSE(OrvelProduct::sharedInstance().hasShowLogin());
  EXPECT_TRUE(game->heard.names().empty());
}

// From the tip's bind to the binding screen, which checks the address typed
// there; returns once the check has been answered.
void bindFromTheTip(RegisterServiceTest& test, const std::string& email) {
  // Unlike the helpers above, this drives the fields through simulated taps and typing, then sends
  // the check from the binding screen's own action.
  GuestTipViewController* tip = test.guestLogin();
  ASSERT_NE(tip, nullptr);
  ASSERT_TRUE(test.sim.tap(*tip->bindBtn));
  ui::ViewController* bind = test.navigation()->topViewController();
  // The binding screen is matched by class name rather than by cast.
  ASSERT_EQ(bind->className(), "UserCenterBindViewController");
  auto* field = test.sim.findOutlet<ui::TextField>("portraitAccountTextField");
  auto* password = test.sim.findOutlet<ui::TextField>("portraitPasswordTextField");
  ASSERT_TRUE(field && password);
  ASSERT_TRUE(test.sim.tap(*field));
  test.sim.type(email);
  ASSERT_TRUE(test.sim.tap(*password));
  test.sim.type("secret1");
  bind->action("actionOnBindBtn:")(nullptr);
  test.waitFor("v2/user/ckMaster");
}

// For bindval 1 the tip's road opens registration in bind mode (type 1), prefilled with the
// address and password typed on the binding screen.
TEST_F(RegisterServiceTest, FromTheTipAnUnregisteredAddressIsRegisteredAndBound) {
  bindFromTheTip(*this, kEmail);
  const auto guestUid = User::sharedInstance().currentUser()->uid().value_or("");
  auto* screen = top<UserCenterRegisterViewController>();
  ASSERT_NE(screen, nullptr) << "bindval 1";
  EXPECT_EQ(screen->type(), 1);
  EXPECT_EQ(screen->portraitAccountTextField->text(), kEmail);
  EXPECT_EQ(screen->portraitPasswordTextField->text(), "secret1");
  typeTheCode(*screen);
  screen->action("actionOnSureBtn:")(nullptr);
  waitFor("v2/auth/bindMail");
  sim.advance(2.0);
  EXPECT_FALSE(OrvelProduct::sharedInstance().hasShowLogin());
  EXPECT_EQ(game->heard.names(), std::vector<std::string>{"loginUid " + guestUid + " type=1"});
}

// An account of another game takes the guest, so the game hears the seeded account's uid, not the
// guest's.
TEST_F(RegisterServiceTest, FromTheTipAnAccountOfAnotherGameTakesTheGuest) {
  auto master = service.seedEmailAccount("there@example.com", "secret1", kOtherProduct);
  ASSERT_TRUE(master);
  bindFromTheTip(*this, "there@example.com");
  // bindMaster follows the check with no further input.
  waitFor("v2/auth/bindMaster");
  sim.advance(2.0);
  EXPECT_FALSE(OrvelProduct::sharedInstance().hasShowLogin());
  EXPECT_EQ(game->heard.names(), std::vector<std::string>{"loginUid " + master->uid + " type=1"});
}

// An address already registered in this game leads to the re-login tip of type 1; tapping its
// login closes the window and the game hears nothing.
TEST_F(RegisterServiceTest, FromTheTipAnAddressOfThisGameOffersTheReLogin) {
  ASSERT_TRUE(service.seedEmailAccount("here@example.com", "secret1", test_support::kProductCode));
  bindFromTheTip(*this, "here@example.com");
  auto* tip = top<AccountBindedTipViewController>();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->type(), 1);
  ASSERT_TRUE(sim.tap(*tip->loginBtn));
  EXPECT_FALSE(OrvelProduct::sharedInstance().hasShowLogin());
  EXPECT_TRUE(game->heard.names().empty()) << "the guest's login was never heard";
}

}  // namespace
}  // namespace sdk::account_test
