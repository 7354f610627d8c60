// The login screen through the simulator on the manual clock, with the
// scripted transport: e-mail login, validation and refusals shown inline in
// both trees, the auto-login countdown and its end, guest login with the
// guest tip, close, keyboard avoidance, typing and the focus hand-over.
#include <gtest/gtest.h>

#include "account_screen_fixture.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "sdk/account_screens/guest_tip_view_controller.h"
#include "sdk/account_screens/login_view_controller.h"
#include "sdk/account_screens/user_center_register_view_controller.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/core/support/text_codec.h"
#include "sdk/include/virnel_login_callback.h"
#include "sdk/ui/orvels_alert_view.h"
#include "sdk/ui/view_tools.h"

namespace sdk::account_test {
namespace {

// Drives LoginViewController through the AccountScreenTest fixture: each test scripts replies per
// request path on the transport, shows the screen, then moves the simulator's clock in exact steps
// so that timed effects can be checked just before and just after they fire. The helpers fill the
// portrait fields by tapping and typing, submit by calling the login action directly, detect an
// error mark by comparing a box's border colour with kRed, and count requests per path. State read
// by the assertions lives in the User singleton, the Posted counter for kConstLogin and the window
// overlay; several tests close the window and keep only a weak_ptr to prove the controller is
// released.
constexpr const char* kEmail = "player@example.com";
// Compared for exact equality with both error labels, so any change to the wording the screen
// shows must be made here too.
constexpr const char* kWrongText =
    "Oops, this email or password is incorrect! Let's try another one!";
// Matched by exact equality against border and text colours, so the screen must build the same
// rgb255 value for a match to count.
const ui::Color kRed = ui::Color::rgb255(205, 33, 63);

class LoginScreenTest : public AccountScreenTest {
 protected:
  // The returned shared pointer keeps the screen alive for the test body; tests that check release
  // drop it or hold only a weak_ptr.
  std::shared_ptr<LoginViewController> showLogin() {
    return show<LoginViewController>("LoginViewController");
  }

  // Types into the portrait form (the phone is held upright).
  void fill(LoginViewController& screen, const std::string& email, const std::string& password) {
    // A fatal assertion inside a void helper returns from the helper only; the calling test goes
    // on running after a failed tap.
    ASSERT_TRUE(sim.tap(*screen.portraitAccountTextField));
    sim.type(email);
    ASSERT_TRUE(sim.tap(*screen.portraitPasswordTextField));
    sim.type(password);
  }

  void submit(LoginViewController& screen) {
    // Calling the action by its selector with a null sender skips any tap, so validation is
    // reached even for text set directly with setText; runUntilIdle lets queued work finish before
    // the assertions.
    screen.action("actionOnLoginBtn:")(nullptr);
    sim.runUntilIdle();
  }

  // Only the border colour counts as a mark; the red text colour of a field is checked on its own
  // where it matters.
  static bool marked(const ui::View& box) { return box.layer().borderColor == kRed; }

  // Counts attempts for one path; transport->attempts() with no argument counts every path.
  std::size_t sent(const std::string& path) const { return transport->attempts(path); }
};

TEST_F(LoginScreenTest, EmailLoginSendsTheMd5AndEndsTwoSecondsAfterTheSuccessBox) {
  transport->script("v2/user/loginByName",
                    {ScriptedTransport::accepted(accountPayload("1001", kEmail))});
  Posted logins(kConstLogin);
  auto screen = showLogin();
  fill(*screen, kEmail, "secret1");
  // Typing into the portrait field shows up in the landscape field, so either tree can be read
  // afterwards.
  EXPECT_EQ(screen->accountTextField->text(), kEmail) << "mirrored into the landscape field";
  EXPECT_TRUE(screen->portraitSureBtn->isEnabled());
  ASSERT_TRUE(sim.tap(*screen->portraitSureBtn));
  sim.advance(0.1);

  ASSERT_EQ(sent("v2/user/loginByName"), 1u);
  const platform::Dictionary params = requestParameters(transport->requests().back());
  EXPECT_EQ(platform::describe(params.get("username")), kEmail);
  // The password goes out as the md5 of the plain text, never as typed.
  EXPECT_EQ(platform::describe(params.get("password")), md5String("secret1"));
  // Pins the hash to 32 lower-case hexadecimal characters, so a switch to upper case would fail
  // here first.
  EXPECT_EQ(md5String("secret1"), "e5e86212b9af265ceaa0d65f329d0f32") << "lower-case hex";

  EXPECT_NE(sim.findByText("Login success !"), nullptr);
  EXPECT_TRUE(overlayShown());
  EXPECT_EQ(logins.count, 0);
  // At 1.9 s after the tap the overlay is still up; at 2.1 s it is gone and the login has been
  // posted once, which pins the two-second delay to a 0.2 s window.
  sim.advance(1.8);
  EXPECT_TRUE(overlayShown());
  sim.advance(0.2);
  EXPECT_FALSE(overlayShown());
  EXPECT_EQ(logins.count, 1);
  // A typed login puts the account at the front of the recent list and keeps the plain password on
  // the current user.
  auto recent = User::sharedInstance().userList();
  ASSERT_FALSE(recent.empty());
  EXPECT_EQ(recent.front()->account().value_or(""), kEmail);
  EXPECT_EQ(User::sharedInstance().currentUser()->pwd().value_or(""), "secret1");
}

TEST_F(LoginScreenTest, InvalidInputMarksTheFailingFieldInBothTreesAndSendsNothing) {
  // emailMarked picks which box is marked; the other one is expected unmarked, so exactly one
  // field is flagged per row.
  struct Row {
    std::string email, password, text;
    bool emailMarked;
  };
  // "a@bc" has no dot after the @; "12345" has five characters; the two Chinese characters are six
  // bytes in UTF-8 yet still fail, so length is counted in characters, not bytes.
  const Row rows[] = {
      {"a@bc", "secret1", "Please use the correct email format!", true},
      {"a@b.c", "12345", "Psst... Your password must be at least 6 characters!", false},
      {"a@b.c", "密码", "Psst... Your password must be at least 6 characters!", false},
  };
  auto screen = showLogin();
  for (const Row& row : rows) {
    screen->accountTextField->setText(row.email);
    screen->passwordTextField->setText(row.password);
    submit(*screen);
    // Declared after submit, the trace still labels every expectation that follows within this
    // loop pass.
    SCOPED_TRACE(row.email + " " + row.password);
    EXPECT_EQ(screen->errorLabel->text(), row.text);
    EXPECT_EQ(screen->portraitErrorLabel->text(), row.text);
    EXPECT_EQ(marked(*screen->accountView), row.emailMarked);
    EXPECT_EQ(marked(*screen->portraitAccountView), row.emailMarked);
    EXPECT_EQ(marked(*screen->passwordView), !row.emailMarked);
    EXPECT_EQ(marked(*screen->portraitPasswordView), !row.emailMarked);
    EXPECT_EQ(screen->portraitErrorImageHeight->constant(), 12);
    // Two seconds later the text and marks are cleared, so the next row starts from a clean
    // screen.
    sim.advance(2.0);
    EXPECT_EQ(screen->errorLabel->text(), "");
    EXPECT_FALSE(marked(*screen->portraitAccountView));
  }
  // Zero across all three rows: validation stops each submit before any request.
  EXPECT_EQ(transport->attempts(), 0u);
}

TEST_F(LoginScreenTest, AWrongPasswordShowsTheFixedTextOnEveryFieldClearedAfterTwoSeconds) {
  // The server's own message is not shown; the fixed kWrongText replaces it.
  transport->script("v2/user/loginByName",
                    {ScriptedTransport::refusal(40002, "password is wrong")});
  auto screen = showLogin();
  fill(*screen, kEmail, "secret1");
  submit(*screen);
  sim.advance(0.1);
  EXPECT_EQ(screen->errorLabel->text(), kWrongText);
  EXPECT_EQ(screen->portraitErrorLabel->text(), kWrongText);
  // A refusal marks all four boxes, unlike validation, which marks one.
  for (auto* box : {&screen->accountView, &screen->passwordView, &screen->portraitAccountView,
                    &screen->portraitPasswordView}) {
    EXPECT_TRUE(marked(**box)) << (*box)->outletName();
  }
  EXPECT_EQ(screen->portraitPasswordTextField->textColor(), kRed);
  EXPECT_TRUE(overlayShown());
  sim.advance(1.8);
  EXPECT_EQ(screen->errorLabel->text(), kWrongText);
  sim.advance(0.2);
  EXPECT_EQ(screen->errorLabel->text(), "");
  EXPECT_EQ(screen->portraitErrorLabel->text(), "");
  EXPECT_FALSE(marked(*screen->passwordView));
  // Clearing restores the password text colour to this light grey, not to whatever colour was
  // there before.
  EXPECT_EQ(screen->portraitPasswordTextField->textColor(), ui::Color::rgb255(249, 249, 249));
}

TEST_F(LoginScreenTest, AReplyWithoutAnAccountIsNoLogin) {
  // An accepted reply whose user_data carries no account: after 3 s the overlay stays, nothing is
  // posted and the recent list stays empty.
  transport->script("v2/user/loginByName",
                    {ScriptedTransport::accepted({{"user_data", platform::Dictionary{}}})});
  Posted logins(kConstLogin);
  auto screen = showLogin();
  fill(*screen, kEmail, "secret1");
  submit(*screen);
  sim.advance(3);
  EXPECT_TRUE(overlayShown());
  EXPECT_EQ(logins.count, 0);
  EXPECT_TRUE(User::sharedInstance().userList().empty());
}

TEST_F(LoginScreenTest, AnErrorClearingAfterTheScreenHasGoneDoesNothing) {
  std::weak_ptr<LoginViewController> weak;
  {
    auto screen = showLogin();
    weak = screen;
    screen->accountTextField->setText("bad");
    submit(*screen);
  }
  // Closing the window drops the last owner while the two-second clearing is still pending;
  // advance(3) then runs past the moment it would fire.
  OrvelsWindow::sharedInstance().dissmissWindow();
  sim.runUntilIdle();
  EXPECT_TRUE(weak.expired());
  sim.advance(3);  // AddressSanitizer watches the clearing
}

TEST_F(LoginScreenTest, AutoLoginConditions) {
  struct Row {
    bool need, loggedOut;
    std::string token;
    bool runs;
  };
  // Each of the last three rows differs from the first in one field, so every condition is shown
  // to be needed: a ten-character token passes, nine fails.
  const Row rows[] = {{true, false, "0123456789", true},
                      {true, false, "012345678", false},
                      {false, false, "0123456789", false},
                      {true, true, "0123456789", false}};
  for (const Row& row : rows) {
    EXPECT_EQ(LoginViewController::autoLoginConditionsHold(row.need, row.loggedOut, row.token),
              row.runs)
        << row.need << row.loggedOut << row.token;
  }
}

TEST_F(LoginScreenTest, AutoLoginCountsDownAndSendsAtThreeSeconds) {
  // Arguments are uid, account, token and password; the ten-character token lets auto-login start
  // on show.
  setLastUser("2002", kEmail, "0123456789", "secret1");
  transport->script("v2/user/autoLogin",
                    {ScriptedTransport::accepted(accountPayload("2002", kEmail))});
  Posted logins(kConstLogin);
  auto screen = showLogin();
  EXPECT_FALSE(screen->automainView->isHidden());
  EXPECT_TRUE(screen->portraitMainView->isHidden());
  EXPECT_TRUE(screen->mainView->isHidden());
  EXPECT_TRUE(User::sharedInstance().isLogoutByUser()) << "set at once: the countdown runs once";
  EXPECT_EQ(screen->switchBtn->currentTitle(), "Switch Account");
  EXPECT_NE(screen->autoTipLabel->text().find(kEmail), std::string::npos);
  sim.advance(1);
  // The title counts down 2s, 1s at one-second ticks; the request goes out at the third second,
  // not before.
  EXPECT_EQ(screen->switchBtn->currentTitle(), "Switch Account 2s");
  sim.advance(1);
  EXPECT_EQ(screen->switchBtn->currentTitle(), "Switch Account 1s");
  EXPECT_EQ(sent("v2/user/autoLogin"), 0u);
  sim.advance(1);
  EXPECT_EQ(sent("v2/user/autoLogin"), 1u);
  sim.advance(0.1);
  EXPECT_NE(sim.findByText("Login success !"), nullptr);
  sim.advance(2);
  EXPECT_FALSE(overlayShown());
  EXPECT_EQ(logins.count, 1);
  // Success clears the logout flag, skips the recent list and keeps the stored password on the
  // current user.
  EXPECT_FALSE(User::sharedInstance().isLogoutByUser());
  EXPECT_TRUE(User::sharedInstance().userList().empty()) << "not added to the recent list";
  EXPECT_EQ(User::sharedInstance().currentUser()->pwd().value_or(""), "secret1");
}

TEST_F(LoginScreenTest, ALateTickShowsTheTrueTimeLeft) {
  setLastUser("2002", kEmail, "0123456789", "secret1");
  transport->script("v2/user/autoLogin", {ScriptedTransport::refusal(40007, "expired")});
  auto screen = showLogin();
  // The process stalls past the first tick: the one late tick shows the true
  // time left, not the next step of a count.
  platform::Scheduler::shared().skip(1.5);
  sim.runUntilIdle();
  EXPECT_EQ(screen->switchBtn->currentTitle(), "Switch Account 1s");
  EXPECT_EQ(sent("v2/user/autoLogin"), 0u);
  sim.advance(1.2);  // 3 s after the countdown began
  EXPECT_EQ(sent("v2/user/autoLogin"), 1u);
}

TEST_F(LoginScreenTest, ANineCharacterTokenGoesStraightToTheForm) {
  // Nine characters fail the token condition, so the form shows prefilled and no request goes out
  // even after 5 s.
  setLastUser("2002", kEmail, "012345678", "secret1");
  auto screen = showLogin();
  EXPECT_TRUE(screen->automainView->isHidden());
  EXPECT_FALSE(screen->portraitMainView->isHidden());
  EXPECT_EQ(screen->portraitAccountTextField->text(), kEmail);
  EXPECT_EQ(screen->portraitPasswordTextField->text(), "secret1");
  sim.advance(5);
  EXPECT_EQ(transport->attempts(), 0u);
}

TEST_F(LoginScreenTest, AfterTheirOwnLogoutThePasswordIsNotPrefilled) {
  setLastUser("2002", kEmail, "0123456789", "secret1");
  // With the flag set no countdown starts, the account is still filled, but the password field
  // stays empty.
  User::sharedInstance().setIsLogoutByUser(true);
  auto screen = showLogin();
  EXPECT_TRUE(screen->automainView->isHidden());
  EXPECT_EQ(screen->accountTextField->text(), kEmail);
  EXPECT_EQ(screen->passwordTextField->text(), "");
}

TEST_F(LoginScreenTest, SwitchStopsTheCountdownAndShowsTheForm) {
  setLastUser("2002", kEmail, "0123456789", "secret1");
  auto screen = showLogin();
  sim.advance(1);
  // Tapping switch after one tick stops the timer; the flag set when the countdown began stays
  // set.
  ASSERT_TRUE(sim.tap(*screen->switchBtn));
  EXPECT_TRUE(screen->automainView->isHidden());
  EXPECT_FALSE(screen->portraitMainView->isHidden());
  EXPECT_FALSE(screen->countdownRunning());
  sim.advance(5);
  EXPECT_EQ(transport->attempts(), 0u);
  EXPECT_TRUE(User::sharedInstance().isLogoutByUser());
}

TEST_F(LoginScreenTest, TheCountdownEndsWhenTheWindowCloses) {
  setLastUser("2002", kEmail, "0123456789", "secret1");
  Posted logins(kConstLogin);
  std::weak_ptr<LoginViewController> weak = showLogin();
  sim.advance(1);
  // Closing stops the timer and releases the screen, so nothing is sent in the following five
  // seconds.
  OrvelsWindow::sharedInstance().dissmissWindow();  // the game's logout closes it
  sim.advance(5);
  EXPECT_EQ(transport->attempts(), 0u);
  EXPECT_EQ(logins.count, 0);
  EXPECT_TRUE(weak.expired());
}

TEST_F(LoginScreenTest, AnAutoLoginReplyAfterTheWindowClosedLogsNobodyIn) {
  setLastUser("2002", kEmail, "0123456789", "secret1");
  transport->script("v2/user/autoLogin",
                    {ScriptedTransport::accepted(accountPayload("2002", kEmail), 1.0)});
  Posted logins(kConstLogin);
  showLogin();
  sim.advance(3);
  ASSERT_EQ(sent("v2/user/autoLogin"), 1u);
  OrvelsWindow::sharedInstance().dissmissWindow();  // the game's logout closes it
  sim.advance(5);
  EXPECT_EQ(logins.count, 0);
  EXPECT_FALSE(User::sharedInstance().currentUser()->hasUid());
}

TEST_F(LoginScreenTest, AFailedAutoLoginShowsThePrefilledFormWithTheErrorBox) {
  setLastUser("2002", kEmail, "0123456789", "secret1");
  transport->script("v2/user/autoLogin", {ScriptedTransport::refusal(40007, "session expired")});
  Posted logins(kConstLogin);
  auto screen = showLogin();
  // The refusal arrives at 3 s; the form comes back prefilled, with the close button, and the
  // server's message is shown as sent.
  sim.advance(3.1);
  EXPECT_EQ(sent("v2/user/autoLogin"), 1u);
  EXPECT_FALSE(screen->portraitMainView->isHidden());
  EXPECT_EQ(screen->portraitAccountTextField->text(), kEmail);
  EXPECT_EQ(screen->portraitPasswordTextField->text(), "secret1");
  EXPECT_FALSE(screen->closeBtn->isHidden());
  EXPECT_NE(sim.findByText("session expired"), nullptr);
  EXPECT_TRUE(overlayShown()) << "no forced logout on the login screen";
  EXPECT_TRUE(User::sharedInstance().isLogoutByUser());
  sim.advance(5);
  EXPECT_EQ(logins.count, 0);
  // Because the flag stays set, reopening the form does not start a second countdown.
  EXPECT_EQ(sent("v2/user/autoLogin"), 1u) << "no second countdown";
}

TEST_F(LoginScreenTest, AGuestAutoLoginPushesTheTipWithoutASuccessBox) {
  // Empty account and password, and the last argument marks the user as a guest; the tip label
  // mentions "guest" instead of an account.
  setLastUser("3003", "", "0123456789", "", true);
  transport->script("v2/user/autoLogin",
                    {ScriptedTransport::accepted(accountPayload("3003", "", true))});
  Posted logins(kConstLogin);
  auto screen = showLogin();
  EXPECT_NE(screen->autoTipLabel->text().find("guest"), std::string::npos);
  sim.advance(3.1);
  // A guest auto-login skips the success box and pushes GuestTipViewController without posting the
  // login.
  EXPECT_EQ(sim.findByText("Login success !"), nullptr);
  ASSERT_NE(screen->navigationController(), nullptr);
  EXPECT_NE(
      dynamic_cast<GuestTipViewController*>(screen->navigationController()->topViewController()),
      nullptr);
  EXPECT_EQ(logins.count, 0);
}

TEST_F(LoginScreenTest, GuestLoginPushesTheTipWhoseContinuePostsTheLogin) {
  transport->script("v2/user/registerVisitor",
                    {ScriptedTransport::accepted(accountPayload("4004", "", true))});
  Posted logins(kConstLogin);
  auto screen = showLogin();
  // The guest label sends registerVisitor; the uid is set at once but the guest is not added to
  // the recent list.
  ASSERT_TRUE(sim.tap(*screen->portraitGuestLabel));
  sim.advance(0.1);
  EXPECT_EQ(sent("v2/user/registerVisitor"), 1u);
  auto* tip =
      dynamic_cast<GuestTipViewController*>(screen->navigationController()->topViewController());
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->type(), 0);
  EXPECT_EQ(logins.count, 0) << "the tip completes the login";
  EXPECT_EQ(User::sharedInstance().currentUser()->uid().value_or(""), "4004");
  EXPECT_TRUE(User::sharedInstance().userList().empty());
  // Only Continue on the tip posts the login and closes the overlay.
  ASSERT_TRUE(sim.tap(*tip->continueBtn));
  EXPECT_FALSE(overlayShown());
  EXPECT_EQ(logins.count, 1);
}

TEST_F(LoginScreenTest, AGuestRefusalShowsTheMessageAlert) {
  transport->script("v2/user/registerVisitor",
                    {ScriptedTransport::refusal(40000, "Too many guests")});
  auto screen = showLogin();
  // A refusal from registerVisitor shows the server's message and leaves the overlay up.
  screen->action("actionOnGuestLoginBtn:")(nullptr);
  sim.advance(0.1);
  EXPECT_NE(sim.findByText("Too many guests"), nullptr);
  EXPECT_TRUE(overlayShown());
}

TEST_F(LoginScreenTest, AGuestLoginTransportFailureShowsTheRowFormAlert) {
  // A refusal gets the one-button form, a transport failure the row form
  // with its single "OK".
  struct Row {
    ScriptedTransport::Reply reply;
    const char* text;
    bool rowForm;
  };
  const Row rows[] = {
      {ScriptedTransport::refusal(40000, "Too many guests"), "Too many guests", false},
      {ScriptedTransport::failure(), "(ErrorCode:-1004)Could not connect to the server.", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    transport->script("v2/user/registerVisitor", {row.reply});
    auto screen = showLogin();
    screen->action("actionOnGuestLoginBtn:")(nullptr);
    sim.advance(0.1);
    auto* alert = dynamic_cast<OrvelsAlertView*>(sim.findByClass("OrvelsAlertView"));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->tipTextView()->text(), row.text);
    EXPECT_EQ(alert->titleLab()->text(), "Message");
    ASSERT_EQ(alert->buttons().size(), 1u);
    EXPECT_EQ(alert->confirmBtn()->currentTitle(), "OK");
    const ui::Rect expected = row.rowForm ? ui::Rect{30, 220, 240, 31} : ui::Rect{31, 220, 240, 31};
    EXPECT_EQ(alert->confirmBtn()->frame(), expected);
    EXPECT_DOUBLE_EQ(alert->mainView()->layer().cornerRadius, row.rowForm ? 3.5 : 3);
    EXPECT_EQ(sim.findByText("Loading..."), nullptr);
    ASSERT_TRUE(sim.tap(*alert->confirmBtn()));
    sim.runUntilIdle();
    EXPECT_EQ(sim.findByClass("OrvelsAlertView"), nullptr) << "OK closes it";
    EXPECT_TRUE(overlayShown()) << "the player stays on the login screen";
    EXPECT_FALSE(User::sharedInstance().isLogined());
    // Each row closes the window at the end, so the next row's showLogin starts from a fresh
    // screen.
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
  }
}

// Only userCancelLogin is counted; the other callbacks do nothing here.
class CancelRecorder : public VirnelLoginCallback, public VirnelUserCancelLoginCallback {
 public:
  void bindUid(const std::string&, const std::string&, long long) override {}
  void unBindUid(const std::string&, const std::string&, long long) override {}
  void userLogout() override {}
  void userCancelLogin() override { ++cancels; }
  int cancels = 0;
};

TEST_F(LoginScreenTest, CloseDismissesTheWindowAndTellsTheGame) {
  auto game = std::make_shared<CancelRecorder>();
  // The recorder is set as the login delegate before the screen is shown, so the close tap reaches
  // it.
  TolvennCallbackHelper::sharedInstance().setLoginDelegate(game);
  std::weak_ptr<LoginViewController> weak = showLogin();
  // The temporary from weak.lock() lives until the tap returns, after which the weak_ptr is the
  // only reference left.
  ASSERT_TRUE(sim.tap(*weak.lock()->closeBtn));
  EXPECT_FALSE(overlayShown());
  EXPECT_EQ(game->cancels, 1);
  EXPECT_TRUE(weak.expired());
}

TEST_F(LoginScreenTest, TheRegisterButtonOpensRegistration) {
  auto screen = showLogin();
  // The register label pushes registration with type 0 onto the screen's navigation controller.
  ASSERT_TRUE(sim.tap(*screen->portraitRegisterLabel));
  auto* next = dynamic_cast<UserCenterRegisterViewController*>(
      screen->navigationController()->topViewController());
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->type(), 0);
}

TEST_F(LoginScreenTest, TheKeyboardMovesThePortraitViewUp) {
  // With a 300-point keyboard, editing moves the view's centre from 333.5 to 167; viewEndEdit puts
  // it back.
  sim.setKeyboardHeight(300);
  auto screen = showLogin();
  ASSERT_TRUE(sim.tap(*screen->portraitAccountTextField));
  // Compared as float so that the shifted centre is checked within float tolerance.
  EXPECT_FLOAT_EQ(static_cast<float>(screen->view().center().y), 167.0f);
  screen->action("viewEndEdit")(nullptr);
  sim.runUntilIdle();
  EXPECT_DOUBLE_EQ(screen->view().center().y, 333.5);
}

TEST_F(LoginScreenTest, ASpaceIsRefusedInThePortraitPasswordFieldOnly) {
  auto screen = showLogin();
  ASSERT_TRUE(sim.tap(*screen->portraitPasswordTextField));
  sim.type("ab cd");
  // The portrait password field drops a typed space; the landscape field accepts it, and the
  // mirrored text reaches the portrait field with its space.
  EXPECT_EQ(screen->portraitPasswordTextField->text(), "abcd");
  EXPECT_TRUE(screen->passwordTextField->typeText(" "));
  EXPECT_EQ(screen->passwordTextField->text(), "abcd ");
  EXPECT_EQ(screen->portraitPasswordTextField->text(), "abcd ") << "mirrored";
}

TEST_F(LoginScreenTest, RotationHandsTheFocusToTheTwinField) {
  auto screen = showLogin();
  ASSERT_TRUE(sim.tap(*screen->portraitPasswordTextField));
  sim.type("secret1");
  // Tag 4 is the portrait password field; after rotation the landscape twin takes focus with tag 2
  // and keeps the typed text.
  EXPECT_EQ(screen->form().textFieldEditingTag(), 4);
  sim.rotate(ui::DeviceOrientation::LandscapeLeft);
  sim.runUntilIdle();
  EXPECT_TRUE(screen->portraitMainView->isHidden());
  EXPECT_FALSE(screen->mainView->isHidden());
  EXPECT_TRUE(screen->passwordTextField->isFirstResponder());
  EXPECT_EQ(screen->form().textFieldEditingTag(), 2);
  EXPECT_EQ(screen->passwordTextField->text(), "secret1");
}

TEST_F(LoginScreenTest, PasswordVisibilityFollowsEitherEyeButton) {
  auto screen = showLogin();
  EXPECT_TRUE(screen->portraitPasswordTextField->isSecureTextEntry());
  // Either eye button switches secure entry on both fields, and the two buttons keep the same
  // selected state.
  ASSERT_TRUE(sim.tap(*screen->portraitShowPasswrodBtn));
  EXPECT_FALSE(screen->portraitPasswordTextField->isSecureTextEntry());
  EXPECT_FALSE(screen->passwordTextField->isSecureTextEntry());
  EXPECT_EQ(screen->showPasswrodBtn->isSelected(), screen->portraitShowPasswrodBtn->isSelected());
  screen->action("actionOnShowPasswordBtn:")(nullptr);
  EXPECT_TRUE(screen->portraitPasswordTextField->isSecureTextEntry());
}

}  // namespace
}  // namespace sdk::account_test
