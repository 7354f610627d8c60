// The forgot-password steps against the local account service on loopback:
// from the login screen, the address check, the code from the service's
// outbox and the reset; afterwards the new password logs in on the login
// screen and the old one is refused with 40002. Also an unregistered address
// and a wrong code, answered by the service itself.
#include <gtest/gtest.h>

#include "account_screen_fixture.h"
#include "dev_service/dev_service.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "sdk/account_screens/bind_account_second_view_controller.h"
#include "sdk/account_screens/bind_account_view_controller.h"
#include "sdk/account_screens/login_view_controller.h"
#include "sdk/ui/time_count_manager.h"

namespace sdk::account_test {
namespace {

// Seeded in the service with the password "oldpass1" before each test.
constexpr const char* kEmail = "player@example.com";
// The login screen's line for the service's 40002 refusal.
constexpr const char* kWrongAccountText =
    "Oops, this email or password is incorrect! Let's try another one!";

class ForgotPasswordServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.start());
    // Seeding under kProductCode, the product the SDK is given a few lines below, so the check and
    // the reset find the account.
    ASSERT_TRUE(service.seedEmailAccount(kEmail, "oldpass1", test_support::kProductCode));
    // Points the SDK's requests at the loopback service instead of the scripted transport.
    installResources({{"mainurl", service.baseUrl()}});
    OrvelProduct::sharedInstance().setProjectInterfaceOrientation(kOrientationMaskAll);
    OrvelProduct::sharedInstance().setProductID(test_support::kProductCode);
    ASSERT_TRUE(sim.launch(game));
    registerAccountScreens();
    // The login screen is the overlay's root, so the forgot-password steps are pushed onto its
    // navigation controller.
    login = std::dynamic_pointer_cast<LoginViewController>(
        SdkScreens::shared().make("LoginViewController"));
    OrvelsWindow::sharedInstance().showWithRootViewController(login);
    sim.runUntilIdle();
    sim.advance(OrvelsWindow::kFadeInDuration);
  }
  void TearDown() override {
    // The reset-password countdown outlives the test, so it is cancelled before the next test.
    TimeCountManager::shareManager().cancelTimeCountWithType(TimeCountManager::kResetPassword);
    // Lets work still pending on the scheduler run before the service stops answering.
    clock().settle();
    service.stop();
  }

  static platform::Scheduler& clock() { return platform::Scheduler::shared(); }

  ui::ViewController* top() const { return login->navigationController()->topViewController(); }

  // Waits for the service to have answered `count` requests of `path` and
  // for the reply to have been handled.
  void awaitReply(const std::string& path, std::size_t count = 1) {
    // Waits on real requests; counts are cumulative for the test, so the second call for a path
    // passes 2.
    ASSERT_TRUE(clock().pumpUntil([&] { return service.requestCount(path) >= count; }));
    ASSERT_TRUE(clock().settle());
  }

  // Step 1 from the login screen, Next with `email`.
  BindAccountViewController* checkAddress(const std::string& email) {
    login->action("actionOnForgetPasswordBtn:")(nullptr);
    sim.runUntilIdle();
    auto* step1 = dynamic_cast<BindAccountViewController*>(top());
    EXPECT_NE(step1, nullptr);
    // Returns step 1 even after Next has pushed step 2, so callers read top() to see where the
    // flow went.
    if (!step1) return nullptr;
    step1->accountTextField->setText(email);
    step1->action("actionOnNextBtn:")(nullptr);
    awaitReply("v2/user/ckMaster");
    return step1;
  }

  BindAccountSecondViewController* sendCode() {
    auto* step2 = dynamic_cast<BindAccountSecondViewController*>(top());
    EXPECT_NE(step2, nullptr);
    if (!step2) return nullptr;
    // A real tap on the code view; the service keeps the code it mails, and the test reads it back
    // through lastCodeFor.
    EXPECT_TRUE(sim.tap(*step2->codeBtnView));
    awaitReply("v2/user/sendCodeByEmail");
    return step2;
  }

  void reset(BindAccountSecondViewController& step2, const std::string& code,
             const std::string& password, std::size_t count = 1) {
    step2.codeTextField->setText(code);
    step2.passwordTextField->setText(password);
    step2.action("actionOnSureBtn:")(nullptr);
    // count lets a second reset in the same test wait for its own reply.
    awaitReply("v2/user/findPassByEmail", count);
  }

  void logIn(const std::string& password, std::size_t count) {
    login->accountTextField->setText(kEmail);
    login->passwordTextField->setText(password);
    login->action("actionOnLoginBtn:")(nullptr);
    // The count is the total of login attempts so far: 1 for the first login, 2 for the next.
    awaitReply("v2/user/loginByName", count);
  }

  dev_service::DevService service;
  ui::Simulator sim{ui::SimulatedDevice::iPhone8()};
  std::shared_ptr<test_support::GameStandIn> game = std::make_shared<test_support::GameStandIn>();
  std::shared_ptr<LoginViewController> login;
};

TEST_F(ForgotPasswordServiceTest, AfterTheResetTheNewPasswordLogsInAndTheOldOneIsRefused) {
  ASSERT_NE(checkAddress(kEmail), nullptr);
  auto* step2 = sendCode();
  ASSERT_NE(step2, nullptr);
  // The countdown starts at 60 seconds once the code is sent.
  EXPECT_EQ(step2->codeLabel->text(), "60s");
  const auto code = service.lastCodeFor(kEmail);
  ASSERT_TRUE(code);
  // The request's sendType as the service recorded it, the same 4 the scripted tests expect in the
  // request parameters.
  EXPECT_EQ(service.sentCodes().back().sendType, 4);

  reset(*step2, *code, "newpass1");
  EXPECT_NE(sim.findByText("Successfully!"), nullptr);
  // Two seconds is the success toast's time before the step returns to the login screen.
  sim.advance(2.0);
  EXPECT_EQ(top(), login.get()) << "back to the login screen";
  EXPECT_FALSE(User::sharedInstance().currentUser()->uid().has_value()) << "nobody logged in";

  logIn("oldpass1", 1);
  const auto refused = service.journalFor("v2/user/loginByName").back();
  // The refusal comes from the service itself: its reply body carries 40002.
  EXPECT_NE(refused.replyBody.find("40002"), std::string::npos) << refused.replyBody;
  EXPECT_EQ(login->errorLabel->text(), kWrongAccountText);
  // Lets the error line clear before the next login.
  sim.advance(2.0);

  // Counts CONST_LOGIN posts only from here, so the refused login cannot add to them.
  Posted logins(kConstLogin);
  logIn("newpass1", 2);
  EXPECT_NE(sim.findByText("Login success !"), nullptr);
  sim.advance(2.0);
  EXPECT_EQ(logins.count, 1);
  // After the login succeeds, the login overlay is no longer shown.
  EXPECT_FALSE(OrvelProduct::sharedInstance().hasShowLogin());
}

TEST_F(ForgotPasswordServiceTest, AnUnregisteredAddressStaysOnStepOne) {
  auto* step1 = checkAddress("nobody@example.com");
  ASSERT_NE(step1, nullptr);
  // The service's refusal keeps the flow on step 1 with the unregistered text.
  EXPECT_EQ(top(), step1);
  EXPECT_EQ(step1->errorLabel->text(),
            "This email is not registered with Velmora yet! Let's try another one!");
}

TEST_F(ForgotPasswordServiceTest, AWrongCodeMarksTheCodeFieldAndTheRightOneStillWorks) {
  ASSERT_NE(checkAddress(kEmail), nullptr);
  auto* step2 = sendCode();
  ASSERT_NE(step2, nullptr);
  const std::string code = service.lastCodeFor(kEmail).value_or("");
  // Picks a code that cannot match: "111111" if the real one is "000000", else "000000".
  reset(*step2, code == "000000" ? "111111" : "000000", "newpass1");
  EXPECT_EQ(step2->codeErrorLabel->text(),
            "Alas! Your verification code is incorrect. Let's try again!");
  // A wrong code fills only the code line; the general line stays empty.
  EXPECT_EQ(step2->errorLabel->text(), "");
  sim.advance(2.0);
  // The second reset waits for the second findPassByEmail, and the right code still works after
  // the wrong one.
  reset(*step2, code, "newpass1", 2);
  EXPECT_NE(sim.findByText("Successfully!"), nullptr);
}

}  // namespace
}  // namespace sdk::account_test
