// The two forgot-password steps through the simulator on the manual clock,
// with the scripted transport: the address check and its bind value, the
// "lastemail" prefill, the send-code countdown on slot 0 (ticks, the tag-100
// alert that cancels it, a screen opened again or popped mid-countdown),
// submit state and validation, the reset's replies and where the success
// leads, and 40007 decided by whether a user is logged in.
#include <gtest/gtest.h>

#include "account_screen_fixture.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "sdk/account_screens/bind_account_second_view_controller.h"
#include "sdk/account_screens/bind_account_view_controller.h"
#include "sdk/account_screens/login_view_controller.h"
#include "sdk/core/support/text_codec.h"
#include "sdk/ui/time_count_manager.h"
#include "tests/support/hand_over_scope.h"
#include "tests/support/recording_hand_overs.h"

namespace sdk::account_test {
namespace {

// Filled in by step 1 and passed to step 2 as its account.
constexpr const char* kEmail = "player@example.com";
constexpr const char* kNotRegistered =
    "This email is not registered with Velmora yet! Let's try another one!";
constexpr const char* kWrongCode = "Alas! Your verification code is incorrect. Let's try again!";
// The colour of a marked field's border and of its text.
const ui::Color kRed = ui::Color::rgb255(205, 33, 63);
// The colour of an enabled button and of the send-code view when it is free.
const ui::Color kBlue = ui::Color::rgb255(80, 153, 252);
// The send-code text colour while the countdown runs.
const ui::Color kGrey = ui::Color::rgb255(117, 117, 117);

// Stands for the binding screen of the user centre: only its class name
// matters to where a reset leads.
class UserCenterBindViewController : public ui::ViewController {};

// Only the border colour is compared, so a field counts as marked whatever its text colour.
bool marked(const ui::View& box) {
  return box.layer().borderColor == kRed;
}

class ForgotPasswordTest : public AccountScreenTest {
 protected:
  void TearDown() override {
    // The countdown belongs to the process: leave it idle for the next test.
    TimeCountManager::shareManager().cancelTimeCountWithType(TimeCountManager::kResetPassword);
    // Lets the cancelled countdown's end be handled before the next test.
    sim.runUntilIdle();
  }

  ui::NavigationController& stack() {
    // The login window's root is the navigation controller that every step is pushed onto.
    ui::Window* window = OrvelsWindow::sharedInstance().loginWindow();
    auto* navigation =
        window ? dynamic_cast<ui::NavigationController*>(window->rootViewController()) : nullptr;
    EXPECT_NE(navigation, nullptr);
    return *navigation;
  }

  ui::ViewController* top() { return stack().topViewController(); }

  // A new overlay stack with the login screen as its root (an earlier
  // showing's window is dismissed first).
  std::shared_ptr<LoginViewController> showLogin() {
    // Dismissing first makes the login screen the root of a fresh stack, rather than a push onto a
    // stack a previous row left.
    dismissOverlay();
    return show<LoginViewController>("LoginViewController");
  }

  void dismissOverlay() {
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
  }

  // The login screen as the root, then step 1 through its button.
  std::shared_ptr<BindAccountViewController> openFromLogin() {
    auto login = showLogin();
    // Opens step 1 through the login screen's own button, the road that gives type 0.
    login->action("actionOnForgetPasswordBtn:")(nullptr);
    sim.runUntilIdle();
    auto step1 = std::dynamic_pointer_cast<BindAccountViewController>(ui::refOf(top()));
    EXPECT_NE(step1, nullptr);
    return step1;
  }

  std::shared_ptr<BindAccountViewController> pushStepOne(long long type) {
    ScreenRequest request;
    // The type reaches step 1 through the request; type 0 is the login road, and 3 and 1 are other
    // types the tests use.
    request.type = type;
    auto step1 = std::dynamic_pointer_cast<BindAccountViewController>(
        SdkScreens::shared().make("BindAccountViewController", request));
    // Pushed without animation, so runUntilIdle alone shows it.
    stack().pushViewController(step1, false);
    sim.runUntilIdle();
    return step1;
  }

  std::shared_ptr<BindAccountSecondViewController> pushStepTwo(
      const std::string& account = kEmail) {
    ScreenRequest request;
    request.type = 0;
    // The text becomes step 2's account, and that address is used by both the send-code and the
    // reset requests.
    request.text = account;
    auto step2 = std::dynamic_pointer_cast<BindAccountSecondViewController>(
        SdkScreens::shared().make("BindAccountSecondViewController", request));
    stack().pushViewController(step2, false);
    sim.runUntilIdle();
    return step2;
  }

  // Login root, then step 1 and step 2 for kEmail.
  std::shared_ptr<BindAccountSecondViewController> openStepTwo() {
    openFromLogin();
    return pushStepTwo();
  }

  void next(BindAccountViewController& step1, const std::string& email) {
    step1.accountTextField->setText(email);
    step1.action("actionOnNextBtn:")(nullptr);
    // 0.1 s lets a scripted reply without delay arrive and be handled.
    sim.advance(0.1);
  }

  void submit(BindAccountSecondViewController& step2, const std::string& code,
              const std::string& password) {
    step2.codeTextField->setText(code);
    step2.passwordTextField->setText(password);
    // Reporting the change recomputes Submit, which must be enabled before the sure action sends
    // anything.
    step2.action("actionOnTextFieldChanged:")(step2.passwordTextField.get());
    step2.action("actionOnSureBtn:")(nullptr);
    sim.advance(0.1);
  }

  // A logged-in user without a login announcement; a 40007 then brings the forced-logout alert
  // instead of an inline error.
  static void logIn() {
    auto user = std::make_shared<CurUserModel>();
    user->setUid(std::string("3003"));
    user->setAuthToken(std::string("session-token-3003"));
    User::sharedInstance().setCurrentUser(user);
  }

  OrvelsAlertView* alert() const {
    // Finds one OrvelsAlertView by class; the forced-logout alert goes through the recording
    // hand-overs in these tests and is read from there.
    return dynamic_cast<OrvelsAlertView*>(sim.findByClass("OrvelsAlertView"));
  }

  // Counts every attempt on the path, including sends the screen refuses to repeat.
  std::size_t sent(const std::string& path) const { return transport->attempts(path); }
  platform::Dictionary lastParams() const {
    // The parameters of the last request of any path.
    return requestParameters(transport->requests().back());
  }
};

// ---- step 1 ---------------------------------------------------------------------------

TEST_F(ForgotPasswordTest, TheLoginScreenOpensStepOneOfTypeZero) {
  auto step1 = openFromLogin();
  ASSERT_NE(step1, nullptr);
  EXPECT_EQ(step1->type(), 0);
  EXPECT_EQ(step1->titleLabel->text(), "Forgot Password");
  EXPECT_EQ(step1->nextBtn->currentTitle(), "Next");
  EXPECT_FALSE(step1->nextBtn->isEnabled()) << "empty field";
  step1->accountTextField->setText("a");
  // Reporting the change with one character in the field enables Next and turns it blue.
  step1->action("actionOnTextFieldChanged:")(step1->accountTextField.get());
  EXPECT_TRUE(step1->nextBtn->isEnabled());
  EXPECT_EQ(step1->nextBtn->backgroundColor(), kBlue);
}

TEST_F(ForgotPasswordTest, TheLastAddressIsFilledInOnlyOnTheLoginRoad) {
  // Stores an address under "lastemail"; only the login road reads it back.
  platform::UserDefaults::standard().setObject("lastemail", platform::Value(kEmail));
  struct Row {
    long long type;
    std::string shown;
  };
  showLogin();
  // Type 0 prefills kEmail, so Next starts enabled; types 3 and 1 show an empty field with Next
  // disabled.
  for (const Row& row : {Row{0, kEmail}, Row{3, ""}, Row{1, ""}}) {
    auto step1 = pushStepOne(row.type);
    EXPECT_EQ(step1->accountTextField->text(), row.shown) << row.type;
    EXPECT_EQ(step1->nextBtn->isEnabled(), !row.shown.empty());
  }
}

TEST_F(ForgotPasswordTest, EveryValidNextStoresTheAddressWhateverTheType) {
  transport->script("v2/user/ckMaster", {ScriptedTransport::accepted({{"bindval", 1}})});
  showLogin();
  auto step1 = pushStepOne(3);
  next(*step1, "other@example.com");
  // Type 3 still stores the address on a valid Next.
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("lastemail"), "other@example.com");
  // "bad" fails the format check before anything is sent, so the stored address stays as it was.
  next(*step1, "bad");
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("lastemail"), "other@example.com");
}

TEST_F(ForgotPasswordTest, TheErrorSitsBesideItsIconInEveryLanguage) {
  auto step1 = openFromLogin();
  expectErrorBesideIcon(*step1->errorLabel, *step1->errorImageTop);
}

TEST_F(ForgotPasswordTest, AnInvalidAddressIsMarkedAndNothingIsSent) {
  auto step1 = openFromLogin();
  for (const char* email : {"a@bc", "player@", "not an address"}) {
    // Each invalid address marks the field, shows the image at offset 8 with height 12, and clears
    // two seconds later.
    next(*step1, email);
    EXPECT_EQ(step1->errorLabel->text(), "Please use the correct email format!") << email;
    EXPECT_TRUE(marked(*step1->accountView));
    EXPECT_EQ(step1->accountTextField->textColor(), kRed);
    EXPECT_EQ(step1->errorImageTop->constant(), 8);
    EXPECT_EQ(step1->errorImageHeight->constant(), 12);
    sim.advance(2.0);
    EXPECT_EQ(step1->errorLabel->text(), "");
    EXPECT_FALSE(marked(*step1->accountView));
    EXPECT_EQ(step1->errorImageHeight->constant(), 0);
  }
  // None of the three left the screen: the format is checked before the request.
  EXPECT_EQ(sent("v2/user/ckMaster"), 0u);
  transport->script("v2/user/ckMaster", {ScriptedTransport::accepted({{"bindval", 1}})});
  next(*step1, "a@b.c");  // five characters pass
  EXPECT_EQ(sent("v2/user/ckMaster"), 1u);
  // The address is sent as typed under "email".
  EXPECT_EQ(platform::describe(lastParams().get("email")), "a@b.c");
}

TEST_F(ForgotPasswordTest, TheBindValueDecidesWhetherStepTwoOpens) {
  struct Row {
    const char* what;
    ScriptedTransport::Reply reply;
    bool staysWithText;
  };
  // Builds an accepted reply whose data can be anything, so that null and non-dictionary data can
  // be tried.
  auto accepted = [](platform::Value data) {
    return ScriptedTransport::json(
        platform::Dictionary{{"result", true}, {"data", std::move(data)}});
  };
  // Only a bindval of 1, whether number, string or true, reads as unregistered and keeps step 1
  // with the text; 0, 2, other text, null, a missing key and missing or non-dictionary data all
  // open step 2.
  const Row rows[] = {
      {"1", ScriptedTransport::accepted({{"bindval", 1}}), true},
      {"\"1\"", ScriptedTransport::accepted({{"bindval", "1"}}), true},
      {"true", ScriptedTransport::accepted({{"bindval", true}}), true},
      {"0", ScriptedTransport::accepted({{"bindval", 0}}), false},
      {"2", ScriptedTransport::accepted({{"bindval", 2}}), false},
      {"other", ScriptedTransport::accepted({{"bindval", "abc"}}), false},
      {"null", accepted(platform::Dictionary{{"bindval", platform::Value()}}), false},
      {"missing", ScriptedTransport::accepted({}), false},
      {"no dictionary", accepted(platform::Value("bindval")), false},
      {"no data", ScriptedTransport::json(platform::Dictionary{{"result", true}}), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    transport->script("v2/user/ckMaster", {row.reply});
    showLogin();
    // Type 3 here; step 2 then reports type 3, so the type is carried from step 1 to step 2.
    auto step1 = pushStepOne(3);
    next(*step1, kEmail);
    if (row.staysWithText) {
      EXPECT_EQ(top(), step1.get());
      EXPECT_EQ(step1->errorLabel->text(), kNotRegistered);
      EXPECT_TRUE(marked(*step1->accountView));
    } else {
      auto* step2 = dynamic_cast<BindAccountSecondViewController*>(top());
      ASSERT_NE(step2, nullptr);
      EXPECT_EQ(step2->account(), kEmail);
      EXPECT_EQ(step2->type(), 3);
      // On success step 1's error line is left empty.
      EXPECT_EQ(step1->errorLabel->text(), "");
    }
  }
}

TEST_F(ForgotPasswordTest, CheckFailuresShowTheirMessageInline) {
  struct Row {
    const char* what;
    ScriptedTransport::Reply reply;
    std::string shown;  // "" : the transport's text
  };
  const Row rows[] = {
      {"refusal", ScriptedTransport::refusal(40001, "No such account"), "No such account"},
      {"40007, nobody logged in", ScriptedTransport::refusal(40007, "Session ended"),
       "Session ended"},
      {"transport", ScriptedTransport::failure(), ""},
  };
  // The hand-overs record alerts instead of showing them, so the test can assert that none was
  // raised.
  test_support::RecordingHandOvers handOvers;
  const test_support::HandOverScope handOverScope(handOvers);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    transport->script("v2/user/ckMaster", {row.reply});
    auto step1 = openFromLogin();
    next(*step1, kEmail);
    EXPECT_EQ(top(), step1.get());
    // A transport failure has no scripted text, so any non-empty line passes.
    if (row.shown.empty()) {
      EXPECT_FALSE(step1->errorLabel->text().empty());
    } else {
      EXPECT_EQ(step1->errorLabel->text(), row.shown);
    }
    EXPECT_TRUE(marked(*step1->accountView));
    // The wait box blocks interaction while the request runs; an enabled main view shows it has
    // closed.
    EXPECT_TRUE(step1->mainView->isUserInteractionEnabled()) << "the wait box has gone";
  }
  // Not one of the three rows raised an alert; the 40007 row had nobody logged in.
  EXPECT_TRUE(handOvers.alerts->alerts().empty());
}

TEST_F(ForgotPasswordTest, FortySevenWhileLoggedInShowsTheForcedLogoutOnStepOne) {
  test_support::RecordingHandOvers handOvers;
  const test_support::HandOverScope handOverScope(handOvers);
  // With a user logged in, the same 40007 that the previous test showed inline becomes the
  // forced-logout alert.
  logIn();
  transport->script("v2/user/ckMaster", {ScriptedTransport::refusal(40007, "Session ended")});
  showLogin();
  auto step1 = pushStepOne(3);
  next(*step1, kEmail);
  const auto alerts = handOvers.alerts->alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].tag, kForcedLogoutAlertTag);
  EXPECT_EQ(alerts[0].message, "Session ended\nPlease login again!");
  EXPECT_EQ(step1->errorLabel->text(), "") << "no inline error";
  // The alert alone does not end the session.
  EXPECT_TRUE(User::sharedInstance().currentUser()->uid().has_value())
      << "the session stays until the alert's OK";
}

TEST_F(ForgotPasswordTest, FortySevenIsDecidedWhenTheReplyArrives) {
  struct Row {
    bool loggedInAtSend, loggedInAtReply, forcedLogout;
  };
  // The logged-in state is read when the reply arrives: logged in at send but not at reply gives
  // the inline text, and the reverse gives the alert.
  for (const Row row : {Row{true, false, false}, Row{false, true, true}}) {
    SCOPED_TRACE(row.loggedInAtSend);
    test_support::RecordingHandOvers handOvers;
    const test_support::HandOverScope handOverScope(handOvers);
    User::sharedInstance().setCurrentUser(nullptr);
    if (row.loggedInAtSend) logIn();
    transport->script("v2/user/ckMaster",
                      {ScriptedTransport::refusal(40007, "Session ended", 1.0)});
    showLogin();
    auto step1 = pushStepOne(3);
    next(*step1, kEmail);
    // Clears the user after the request has gone, then logs in again only for the row that wants a
    // user at reply time.
    User::sharedInstance().setCurrentUser(nullptr);
    if (row.loggedInAtReply) logIn();
    sim.advance(1.0);
    EXPECT_EQ(handOvers.alerts->alerts().size(), row.forcedLogout ? 1u : 0u);
    EXPECT_EQ(step1->errorLabel->text(), row.forcedLogout ? "" : "Session ended");
  }
}

TEST_F(ForgotPasswordTest, StepOneStaysAliveUntilItsReply) {
  // bindval 1 means unregistered, so the late reply pushes nothing.
  transport->script("v2/user/ckMaster", {ScriptedTransport::accepted({{"bindval", 1}}, 1.0)});
  auto step1 = openFromLogin();
  std::weak_ptr<BindAccountViewController> weak = step1;
  next(*step1, kEmail);
  step1->action("actionOnBackBtn:")(nullptr);
  step1.reset();
  sim.runUntilIdle();
  // The pending check still holds step 1 after it has been popped and the test's own reference
  // dropped.
  EXPECT_FALSE(weak.expired()) << "held by the check";
  sim.advance(1.0);
  // Once the reply is handled, the last reference goes.
  EXPECT_TRUE(weak.expired());
  EXPECT_NE(dynamic_cast<LoginViewController*>(top()), nullptr) << "nothing pushed";
}

TEST_F(ForgotPasswordTest, TypingInTheAddressField) {
  auto step1 = openFromLogin();
  ui::TextField& field = *step1->accountTextField;
  // A space is refused even as the first character.
  EXPECT_FALSE(step1->textField(field, {0, 0}, " "));
  EXPECT_TRUE(step1->textField(field, {0, 0}, "a"));
  field.setText(std::string(50, 'a'));
  // At 50 characters an insertion is refused.
  EXPECT_FALSE(step1->textField(field, {50, 0}, "b"));
  // Replacing 2 characters with 3 would give 50 - 2 + 3 = 51 characters, yet it is accepted.
  EXPECT_TRUE(step1->textField(field, {10, 2}, "bcd")) << "a replacement passes the cap";
}

// ---- step 2: the code -----------------------------------------------------------------

TEST_F(ForgotPasswordTest, StepTwoShowsItsTexts) {
  auto step2 = openStepTwo();
  EXPECT_EQ(step2->titleLabel->text(), "Forgot Password");
  EXPECT_EQ(step2->codeLabel->text(), "Send Code");
  EXPECT_EQ(step2->resendLabel->text(), "Resend");
  EXPECT_EQ(step2->passwordTipLabel->text(), "Create a password for your next login.");
  EXPECT_EQ(step2->sureBtn->currentTitle(), "Submit");
  EXPECT_FALSE(step2->sureBtn->isEnabled());
  // The send-code view is visible when no countdown is running.
  EXPECT_FALSE(step2->codeBtnView->isHidden());
  EXPECT_TRUE(step2->passwordTextField->isSecureTextEntry());
}

TEST_F(ForgotPasswordTest, SendCodeCountsDownFromSixtyToTheSendCodeText) {
  transport->script("v2/user/sendCodeByEmail", {ScriptedTransport::accepted()});
  auto step2 = openStepTwo();
  // The send-code text after each notification of slot 0 (the screen
  // observed first, so it has drawn it).
  std::vector<std::string> shown;
  auto& center = platform::NotificationCenter::defaultCenter();
  auto record = [&](const platform::Notification&) { shown.push_back(step2->codeLabel->text()); };
  // Registered after the screen, so each call sees the label the screen has just drawn for that
  // notification.
  auto ticks = center.addObserver(TimeCountManager::tickNotificationName(0), record);
  auto end = center.addObserver(TimeCountManager::endNotificationName(0), record);

  ASSERT_TRUE(sim.tap(*step2->codeBtnView));
  // 0.1 s after the tap, the code has been sent and the first tick shows "60s".
  sim.advance(0.1);
  ASSERT_EQ(sent("v2/user/sendCodeByEmail"), 1u);
  EXPECT_EQ(platform::describe(lastParams().get("email")), kEmail) << "step 1's address";
  // The forgot-password send type, as a string.
  EXPECT_EQ(platform::describe(lastParams().get("sendType")), "4");
  EXPECT_EQ(step2->codeLabel->text(), "60s");
  EXPECT_EQ(step2->codeLabel->textColor(), kGrey);
  EXPECT_EQ(step2->codeBtnView->backgroundColor(), ui::Color::rgb255(39, 39, 39));
  EXPECT_FALSE(step2->codeBtnView->isUserInteractionEnabled());
  // Tapping while locked sends nothing; the last check of this test confirms one send.
  sim.tap(*step2->codeBtnView);  // locked: nothing is sent
  // 58.9 s after the tap the label reads "2s", and the ticks 60s to 2s make 59 entries.
  sim.advance(58.8);
  EXPECT_EQ(step2->codeLabel->text(), "2s");
  EXPECT_EQ(shown.size(), 59u);
  sim.advance(0.1);  // 59 s after the tap: "1s", then the end at once

  std::vector<std::string> expected;
  // 60 ticks from "60s" to "1s", then the end's "Send Code": 61 entries.
  for (int left = 60; left >= 1; --left) expected.push_back(std::to_string(left) + "s");
  expected.push_back("Send Code");
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(step2->codeLabel->textColor(), ui::Color::rgb255(249, 249, 249));
  EXPECT_EQ(step2->codeBtnView->backgroundColor(), kBlue);
  EXPECT_TRUE(step2->codeBtnView->isUserInteractionEnabled());
  // Five more seconds add nothing: the countdown notifies nothing once ended.
  sim.advance(5);
  EXPECT_EQ(shown.size(), expected.size()) << "nothing after the end";
  EXPECT_EQ(sent("v2/user/sendCodeByEmail"), 1u);
}

TEST_F(ForgotPasswordTest, ACodeFailureAlertOfTagHundredCancelsTheCountdown) {
  struct Row {
    const char* what;
    ScriptedTransport::Reply reply;
    std::string message;  // "": the transport's text
  };
  // Every kind of failure, including a 40007 with nobody logged in, ends in the same tag-100
  // alert.
  const Row rows[] = {
      {"refusal", ScriptedTransport::refusal(40001, "This email is not registered"),
       "This email is not registered"},
      {"40007, nobody logged in", ScriptedTransport::refusal(40007, "Session ended"),
       "Session ended"},
      {"transport", ScriptedTransport::failure(), ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    transport->script("v2/user/sendCodeByEmail", {row.reply});
    auto step2 = openStepTwo();
    step2->action("actionOnCodeBtn:")(nullptr);
    // 1.5 s after the action the alert is up and the label has ticked to "59s".
    sim.advance(1.5);
    OrvelsAlertView* shown = alert();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->tag(), kOrvelsAlertTagCodeFailure);
    EXPECT_EQ(shown->titleLab()->text(), "Message");
    if (!row.message.empty()) {
      EXPECT_EQ(shown->tipTextView()->text(), row.message);
    }
    EXPECT_EQ(step2->codeLabel->text(), "59s") << "the countdown runs while the alert shows";
    // OK on the tag-100 alert is what cancels slot 0 and frees the code button.
    ASSERT_TRUE(sim.tap(*shown->confirmBtn()));
    sim.runUntilIdle();
    EXPECT_EQ(alert(), nullptr);
    EXPECT_FALSE(TimeCountManager::shareManager().timeIsCounting(0));
    EXPECT_EQ(step2->codeLabel->text(), "Send Code");
    EXPECT_TRUE(step2->codeBtnView->isUserInteractionEnabled());
    sim.advance(5);
    EXPECT_EQ(step2->codeLabel->text(), "Send Code") << "no tick after the end";
  }
}

TEST_F(ForgotPasswordTest, FortySevenWhileLoggedInOnSendCodeLetsTheCountdownGoOn) {
  test_support::RecordingHandOvers handOvers;
  const test_support::HandOverScope handOverScope(handOvers);
  logIn();
  transport->script("v2/user/sendCodeByEmail",
                    {ScriptedTransport::refusal(40007, "Session ended")});
  showLogin();
  auto step2 = pushStepTwo();
  step2->action("actionOnCodeBtn:")(nullptr);
  sim.advance(1.5);
  const auto alerts = handOvers.alerts->alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].tag, kForcedLogoutAlertTag);
  // With a user logged in, the 40007 goes to the forced-logout alert, so no tag-100 alert exists
  // to cancel the countdown.
  EXPECT_EQ(alert(), nullptr) << "no tag-100 alert";
  EXPECT_TRUE(TimeCountManager::shareManager().timeIsCounting(0));
  EXPECT_EQ(step2->codeLabel->text(), "59s");
}

TEST_F(ForgotPasswordTest, AStepTwoOpenedAgainMidCountdownWaitsForTheNextTick) {
  transport->script("v2/user/sendCodeByEmail", {ScriptedTransport::accepted()});
  auto first = openStepTwo();
  first->action("actionOnCodeBtn:")(nullptr);
  // 10.2 s after sending, the label reads "50s".
  sim.advance(10.2);
  EXPECT_EQ(first->codeLabel->text(), "50s");
  first->action("actionOnBackBtn:")(nullptr);
  sim.runUntilIdle();
  // Drops the first step 2 while slot 0 keeps counting.
  first.reset();

  auto again = pushStepTwo();
  // The new screen hides the code view until it has a tick to draw.
  EXPECT_TRUE(again->codeBtnView->isHidden());
  // At 11.0 s the next tick shows "49s" and the view reappears still locked.
  sim.advance(0.8);
  EXPECT_FALSE(again->codeBtnView->isHidden());
  EXPECT_EQ(again->codeLabel->text(), "49s");
  EXPECT_FALSE(again->codeBtnView->isUserInteractionEnabled());
  // 50 more seconds pass the 60-second end, so the button is free again without a second send.
  sim.advance(50);
  EXPECT_EQ(again->codeLabel->text(), "Send Code");
  EXPECT_TRUE(again->codeBtnView->isUserInteractionEnabled());
  EXPECT_EQ(sent("v2/user/sendCodeByEmail"), 1u);
}

TEST_F(ForgotPasswordTest, AStepTwoPoppedMidCountdownStopsObserving) {
  // The reply comes 2 s after the send, after the screen has been popped at 1 s.
  transport->script("v2/user/sendCodeByEmail", {ScriptedTransport::accepted(/*data=*/{}, 2.0)});
  std::weak_ptr<BindAccountSecondViewController> weak;
  {
    auto step2 = openStepTwo();
    weak = step2;
    step2->action("actionOnCodeBtn:")(nullptr);
    sim.advance(1.0);
    step2->action("actionOnBackBtn:")(nullptr);
    sim.runUntilIdle();
  }
  EXPECT_TRUE(weak.expired());
  sim.advance(60);  // ticks, the late reply and the end reach nobody (AddressSanitizer watches)
  EXPECT_FALSE(TimeCountManager::shareManager().timeIsCounting(0));
}

// ---- step 2: the reset ----------------------------------------------------------------

TEST_F(ForgotPasswordTest, SubmitNeedsACodeAndSixCharacters) {
  struct Row {
    std::string code, password;
    bool enabled;
  };
  // Any non-empty code enables Submit; the password needs six characters, counted as characters:
  // "密码密码密码" has six and passes, "密码" has two and fails.
  const Row rows[] = {{"123", "123456", true},       {"1", "123456", true},
                      {"123", "12345", false},       {"", "123456", false},
                      {"123", "密码密码密码", true}, {"123", "密码", false}};
  auto step2 = openStepTwo();
  for (const Row& row : rows) {
    step2->codeTextField->setText(row.code);
    step2->passwordTextField->setText(row.password);
    // Reporting a change of the code field recomputes Submit as well.
    step2->action("actionOnTextFieldChanged:")(step2->codeTextField.get());
    EXPECT_EQ(step2->sureBtn->isEnabled(), row.enabled) << row.code << " / " << row.password;
  }
}

TEST_F(ForgotPasswordTest, TheCodeIsCheckedBeforeThePassword) {
  struct Row {
    std::string code, password;
    bool codeLine;  // else the general line
  };
  // "12" fails the code check even with a valid password, while "123" passes it and meets the
  // password check.
  const Row rows[] = {{"12", "123456", true}, {"12", "123", true}, {"123", "12345", false}};
  auto step2 = openStepTwo();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code + " / " + row.password);
    submit(*step2, row.code, row.password);
    EXPECT_EQ(step2->codeErrorLabel->text(), row.codeLine ? kWrongCode : "");
    EXPECT_EQ(step2->errorLabel->text(),
              row.codeLine ? "" : "Psst... Your password must be at least 6 characters!");
    EXPECT_EQ(marked(*step2->codeView), row.codeLine);
    EXPECT_EQ(marked(*step2->passwordView), !row.codeLine);
    // The error image on the failing line gets height 12, the other line's image 0.
    EXPECT_EQ(step2->codeErrorImageHeight->constant(), row.codeLine ? 12 : 0);
    EXPECT_EQ(step2->errorImageHeight->constant(), row.codeLine ? 0 : 12);
    sim.advance(2.0);
    EXPECT_EQ(step2->codeErrorLabel->text(), "");
    EXPECT_EQ(step2->errorLabel->text(), "");
    EXPECT_FALSE(marked(*step2->codeView) || marked(*step2->passwordView));
  }
  // Neither failure reaches the service.
  EXPECT_EQ(sent("v2/user/findPassByEmail"), 0u);
}

TEST_F(ForgotPasswordTest, TheResetSendsTheMd5AndNoSessionToken) {
  transport->script("v2/user/findPassByEmail", {ScriptedTransport::accepted()});
  auto step2 = openStepTwo();
  submit(*step2, "123456", "newpass1");
  ASSERT_EQ(sent("v2/user/findPassByEmail"), 1u);
  const platform::Dictionary params = lastParams();
  // The password goes out as its MD5 string, never as typed.
  EXPECT_EQ(platform::describe(params.get("newPassword")), md5String("newpass1"));
  EXPECT_EQ(platform::describe(params.get("email")), kEmail);
  EXPECT_EQ(platform::describe(params.get("code")), "123456");
  // With nobody logged in, both token keys carry "anon".
  EXPECT_EQ(platform::describe(params.get("authToken")), "anon");
  EXPECT_EQ(platform::describe(params.get("auth_token")), "anon");
}

TEST_F(ForgotPasswordTest, ASuccessfulResetGoesBackAfterTwoSeconds) {
  enum class Stack { LoginRoad, BindingScreen, Alone };
  struct Row {
    const char* what;
    Stack stack;
  };
  for (const Row& row : {Row{"login road", Stack::LoginRoad},
                         Row{"binding screen", Stack::BindingScreen}, Row{"alone", Stack::Alone}}) {
    SCOPED_TRACE(row.what);
    transport->script("v2/user/findPassByEmail", {ScriptedTransport::accepted()});
    std::shared_ptr<ui::ViewController> root;
    if (row.stack == Stack::Alone) {
      ScreenRequest request;
      request.text = kEmail;
      root = SdkScreens::shared().make("BindAccountSecondViewController", request);
    } else if (row.stack == Stack::BindingScreen) {
      root = std::make_shared<ui::ViewController>();
    } else {
      root = SdkScreens::shared().make("LoginViewController");
    }
    dismissOverlay();
    OrvelsWindow::sharedInstance().showWithRootViewController(root);
    sim.runUntilIdle();
    sim.advance(OrvelsWindow::kFadeInDuration);
    // Pushed only in the binding-screen row, so the reset can find its class beneath the two
    // steps.
    auto bind = std::make_shared<UserCenterBindViewController>();
    if (row.stack == Stack::BindingScreen) stack().pushViewController(bind, false);
    std::shared_ptr<BindAccountSecondViewController> step2;
    if (row.stack == Stack::Alone) {
      step2 = std::dynamic_pointer_cast<BindAccountSecondViewController>(root);
    } else {
      // Step 1 is pushed only to sit between the root and step 2; it is not driven.
      pushStepOne(3);
      step2 = pushStepTwo();
    }
    // Compared after the reset, which must not add a stored user.
    const std::size_t before = User::sharedInstance().userList().size();

    submit(*step2, "123456", "newpass1");
    EXPECT_NE(sim.findByText("Successfully!"), nullptr);
    // At 1.8 s the flow is still on step 2; the move happens by 2.0 s.
    sim.advance(1.8);
    EXPECT_EQ(top(), step2.get());
    sim.advance(0.2);
    switch (row.stack) {
      case Stack::LoginRoad:
        // The login road goes back to the login screen, past step 1.
        EXPECT_NE(dynamic_cast<LoginViewController*>(top()), nullptr);
        break;
      case Stack::BindingScreen:
        EXPECT_EQ(top(), bind.get());
        EXPECT_EQ(stack().viewControllers().size(), 2u);
        break;
      case Stack::Alone:
        // Alone, the overlay is dismissed, having no screen to go back to.
        EXPECT_FALSE(overlayShown());
        break;
    }
    EXPECT_EQ(User::sharedInstance().userList().size(), before) << "nothing stored";
    EXPECT_FALSE(User::sharedInstance().currentUser()->uid().has_value());
  }
}

TEST_F(ForgotPasswordTest, ResetRefusalsMarkTheirFields) {
  struct Row {
    const char* what;
    ScriptedTransport::Reply reply;
    bool codeOnly;
    std::string general;  // the general line's text ("*": any)
  };
  // 40011, as a string or as a number, marks only the code field; every other failure marks both
  // fields and fills the general line.
  const Row rows[] = {
      {"40011", ScriptedTransport::refusal("40011", "wrong code"), true, ""},
      {"40011 as a number", ScriptedTransport::refusal(40011, "wrong code"), true, ""},
      {"other", ScriptedTransport::refusal(40001, "No such account"), false, "No such account"},
      {"40007, nobody logged in", ScriptedTransport::refusal(40007, "Session ended"), false,
       "Session ended"},
      {"transport", ScriptedTransport::failure(), false, "*"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    transport->script("v2/user/findPassByEmail", {row.reply});
    auto step2 = openStepTwo();
    submit(*step2, "123456", "newpass1");
    EXPECT_TRUE(step2->mainView->isUserInteractionEnabled()) << "the wait box has gone";
    // The code field is marked in every row.
    EXPECT_TRUE(marked(*step2->codeView));
    EXPECT_EQ(step2->codeTextField->textColor(), kRed);
    EXPECT_EQ(marked(*step2->passwordView), !row.codeOnly);
    EXPECT_EQ(step2->codeErrorLabel->text(), row.codeOnly ? kWrongCode : "");
    // "*" stands for any non-empty text, since a transport failure has no scripted message.
    if (row.general == "*") {
      EXPECT_FALSE(step2->errorLabel->text().empty());
    } else {
      EXPECT_EQ(step2->errorLabel->text(), row.general);
    }
    // All the marks clear after two seconds.
    sim.advance(2.0);
    EXPECT_FALSE(marked(*step2->codeView) || marked(*step2->passwordView));
    EXPECT_EQ(step2->codeErrorLabel->text(), "");
    EXPECT_EQ(step2->errorLabel->text(), "");
  }
}

TEST_F(ForgotPasswordTest, FortySevenWhileLoggedInOnTheResetEndsTheSession) {
  test_support::RecordingHandOvers handOvers;
  const test_support::HandOverScope handOverScope(handOvers);
  logIn();
  transport->script("v2/user/findPassByEmail",
                    {ScriptedTransport::refusal(40007, "Session ended")});
  showLogin();
  auto step2 = pushStepTwo();
  submit(*step2, "123456", "newpass1");
  const auto alerts = handOvers.alerts->alerts();
  // A single forced-logout alert, with no inline error and the fields left unmarked.
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].tag, kForcedLogoutAlertTag);
  EXPECT_EQ(step2->errorLabel->text(), "");
  EXPECT_FALSE(marked(*step2->codeView));
  EXPECT_TRUE(step2->mainView->isUserInteractionEnabled());
}

TEST_F(ForgotPasswordTest, ALongMessageStaysOneSecondPerFortyCharacters) {
  // 100 characters at one second per forty stay 2.5 s: still shown at 2.3 s, gone by 2.5 s.
  const std::string message(100, 'x');
  transport->script("v2/user/findPassByEmail", {ScriptedTransport::refusal(40000, message)});
  auto step2 = openStepTwo();
  submit(*step2, "123456", "newpass1");
  sim.advance(2.3);
  EXPECT_EQ(step2->errorLabel->text(), message);
  sim.advance(0.2);
  EXPECT_EQ(step2->errorLabel->text(), "");
}

TEST_F(ForgotPasswordTest, AResetReplyAfterTheScreenHasGoneIsDropped) {
  transport->script("v2/user/findPassByEmail", {ScriptedTransport::accepted({}, 1.0)});
  std::weak_ptr<BindAccountSecondViewController> weak;
  {
    auto step2 = openStepTwo();
    weak = step2;
    submit(*step2, "123456", "newpass1");
    // Closing releases the screen while its reply is one second away.
    step2->action("actionOnCloseBtn:")(nullptr);
    sim.runUntilIdle();
  }
  EXPECT_TRUE(weak.expired());
  sim.advance(3);
  // The late reply brings no success toast.
  EXPECT_EQ(sim.findByText("Successfully!"), nullptr);
  // The login screen stays on top.
  EXPECT_NE(dynamic_cast<LoginViewController*>(top()), nullptr);
}

TEST_F(ForgotPasswordTest, TypingAndReturnInStepTwo) {
  auto step2 = openStepTwo();
  ui::TextField& code = *step2->codeTextField;
  ui::TextField& password = *step2->passwordTextField;
  // The code field refuses a space; the password field accepts one.
  EXPECT_FALSE(step2->textField(code, {0, 0}, " "));
  EXPECT_TRUE(step2->textField(password, {0, 0}, " "));
  password.setText(std::string(50, 'p'));
  // At 50 characters an insertion is refused, while replacing all 50 with one character passes.
  EXPECT_FALSE(step2->textField(password, {50, 0}, "q"));
  EXPECT_TRUE(step2->textField(password, {0, 50}, "q"));

  ASSERT_TRUE(sim.tap(code));
  // Return in the code field moves focus to the password field; Return there resigns it.
  ASSERT_TRUE(sim.pressReturn());
  EXPECT_TRUE(password.isFirstResponder());
  ASSERT_TRUE(sim.pressReturn());
  EXPECT_FALSE(password.isFirstResponder());

  // Each press toggles secure entry, so two presses restore it.
  step2->action("actionOnShowPasswordBtn:")(step2->showPasswordBtn.get());
  EXPECT_FALSE(password.isSecureTextEntry());
  step2->action("actionOnShowPasswordBtn:")(step2->showPasswordBtn.get());
  EXPECT_TRUE(password.isSecureTextEntry());
}

TEST_F(ForgotPasswordTest, KeyboardClearances) {
  struct Row {
    bool second;
    float clearance;
  };
  // Step 1 keeps 40 points above the keyboard, step 2 keeps 80.
  for (const Row& row : {Row{false, 40}, Row{true, 80}}) {
    if (row.second) {
      EXPECT_EQ(BindAccountSecondViewController::kKeyboardClearance, row.clearance);
    } else {
      EXPECT_EQ(BindAccountViewController::kKeyboardClearance, row.clearance);
    }
  }
  // A 667-point view with a 300-point keyboard: free 33.5, so step 2 moves
  // its centre to 333.5 - 46.5.
  auto step2 = openStepTwo();
  sim.setKeyboardHeight(300);
  ASSERT_TRUE(sim.tap(*step2->codeTextField));
  // Advances 0.6 s after the tap before the centre is read.
  sim.advance(0.6);
  EXPECT_FLOAT_EQ(static_cast<float>(step2->view().center().y), 287.0f);
}

}  // namespace
}  // namespace sdk::account_test
