// The change-password screen on the scripted transport: the submit button's
// state, validation in order (current password first), the request's
// parameters, 40028 against other refusals and a transport failure, the
// session-ended refusal, the clearing delay of a long message, the stored
// password before the alert's OK, and the logout that OK starts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "account_screen_fixture.h"
#include "platform/ui/text/text_view.h"
#include "sdk/account_screens/change_password_view_controller.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/core/support/text_codec.h"
#include "sdk/ui/orvels_alert_view.h"
#include "sdk/ui/orvels_ui_hand_overs.h"
#include "tests/support/hand_over_scope.h"
#include "tests/support/recording_game.h"

namespace sdk::account_test {
namespace {

// The account of the stored user the screen works on; the user gets uid 1001 and password secret1
// in SetUp.
constexpr const char* kEmail = "player@example.com";
// The message the tests expect under whichever field fails the six-character rule first. The
// current password is checked before the new one.
constexpr const char* kTooShort = "Psst... Your password must be at least 6 characters!";
// The text expected under the current-password field when the server refuses with 40028, whether
// the code comes as a number or as a string.
constexpr const char* kWrongCurrent = "Oops, your current password is incorrect. Let's try again!";
// The border colour that oldMarked and newMarked compare against exactly. Any other colour counts
// as an unmarked field.
const ui::Color kRed = ui::Color::rgb255(205, 33, 63);

class ChangePasswordTest : public AccountScreenTest {
 protected:
  // Installs the overlay's UI hand-overs and makes the recording game the login delegate, so the
  // logout that OK starts can be heard. It then stores a non-guest user as the current user and in
  // the user list, and only after that shows the screen.
  void SetUp() override {
    AccountScreenTest::SetUp();
    handOverScope.install(orvelsUiHandOvers());
    TolvennCallbackHelper::sharedInstance().setLoginDelegate(game_);
    auto user = std::make_shared<CurUserModel>();
    user->setUid(std::string("1001"));
    user->setAccount(std::string(kEmail));
    user->setPwd(std::string("secret1"));
    user->setIsGuest(false);
    User::sharedInstance().updateCurrentUser(user);
    User::sharedInstance().addUserToUserList(user);
    // Starts with the flag cleared so the success test can see OK turn it on.
    User::sharedInstance().setIsLogoutByUser(false);
    screen = show<ChangePasswordViewController>("ChangePasswordViewController");
  }
  // Closes the overlay window and logs the stored user out, so the next test starts with neither.
  void TearDown() override {
    OrvelsWindow::sharedInstance().dissmissWindow();
    User::sharedInstance().logoutCurUser();
  }

  // Sets both texts directly and fires the submit action with a null sender. This bypasses the
  // button's enabled state, so short passwords can reach validation. The 0.1 s step lets a
  // scripted reply arrive before the caller checks anything.
  void submit(const std::string& oldPassword, const std::string& newPassword) {
    screen->oldPasswordTextField->setText(oldPassword);
    screen->newlyPasswordTextField->setText(newPassword);
    screen->action("actionOnSureBtn:")(nullptr);
    sim.advance(0.1);
  }

  // True only when the field's border is exactly kRed.
  bool oldMarked() const { return screen->oldPasswordView->layer().borderColor == kRed; }
  bool newMarked() const { return screen->newlyPasswordView->layer().borderColor == kRed; }

  // Looks the alert up by class name through the simulator. The result is null when none is shown,
  // or when the found view is not an OrvelsAlertView.
  OrvelsAlertView* alert() const {
    return dynamic_cast<OrvelsAlertView*>(sim.findByClass("OrvelsAlertView"));
  }

  // Held as a shared pointer because the callback helper is given it as the login delegate. heard
  // counts the calls the test checks after logout.
  std::shared_ptr<test_support::RecordingGame> game_ =
      std::make_shared<test_support::RecordingGame>();
  std::shared_ptr<ChangePasswordViewController> screen;

  // Last: the hand-overs go before the fixture's other members.
  test_support::HandOverScope handOverScope;
};

// Runs the fixture's placement check on both pairs of error label and icon, the current-password
// pair and the new-password pair.
TEST_F(ChangePasswordTest, EachErrorSitsBesideItsIconInEveryLanguage) {
  expectErrorBesideIcon(*screen->oldErrorLabel, *screen->oldErrorImageTop);
  expectErrorBesideIcon(*screen->errorLabel, *screen->errorImageTop);
}

// Typing goes through the simulator so the button reacts as it would to a user. "secret1" in the
// current field alone leaves the button off. Five letters in the new field still leave it off, and
// the sixth letter, "t", turns it on.
TEST_F(ChangePasswordTest, SubmitIsEnabledOnceBothPasswordsHaveSixCharacters) {
  EXPECT_FALSE(screen->sureBtn->isEnabled());
  ASSERT_TRUE(sim.tap(*screen->oldPasswordTextField));
  sim.type("secret1");
  EXPECT_FALSE(screen->sureBtn->isEnabled());
  ASSERT_TRUE(sim.tap(*screen->newlyPasswordTextField));
  sim.type("secre");
  EXPECT_FALSE(screen->sureBtn->isEnabled());
  sim.type("t");
  EXPECT_TRUE(screen->sureBtn->isEnabled());
  EXPECT_EQ(screen->titleLabel->text(), "Change Password");
  EXPECT_EQ(screen->passwordTipLabel->text(), "Your new password must be at least 6 characters.");
}

// The first row fails on the current password. The second fails only on the new one. The third has
// both too short, but only the current field is marked, which shows the current password is
// checked first and validation stops there.
TEST_F(ChangePasswordTest, ValidationChecksTheCurrentPasswordFirst) {
  struct Case {
    const char *oldPassword, *newPassword;
    bool oldError;
  };
  for (const Case& c : {Case{"12345", "secret2", true}, Case{"secret1", "12345", false},
                        Case{"12345", "123", true}}) {
    SCOPED_TRACE(std::string(c.oldPassword) + " / " + c.newPassword);
    submit(c.oldPassword, c.newPassword);
    // attempts() counts across all rows, so 0 on the last row means no row sent a request.
    EXPECT_EQ(transport->attempts(), 0u) << "nothing is sent";
    EXPECT_EQ(oldMarked(), c.oldError);
    EXPECT_EQ(newMarked(), !c.oldError);
    EXPECT_EQ(screen->oldErrorLabel->text(), c.oldError ? kTooShort : "");
    EXPECT_EQ(screen->errorLabel->text(), c.oldError ? "" : kTooShort);
    // The current field's error icon is 12 high while its error shows and 0 otherwise.
    EXPECT_EQ(screen->oldErrorImageHeight->constant(), c.oldError ? 12 : 0);
    // Two seconds clear the marks and texts, so each row starts unmarked.
    sim.advance(2.0);
    EXPECT_FALSE(oldMarked() || newMarked());
    EXPECT_EQ(screen->errorImageHeight->constant(), 0);
  }
}

// Every case marks the current field, shows no alert and keeps secret1 as the stored password.
// 40028, as a number or as text, names the current password. Any other refusal puts the server's
// message under the new field, and a transport failure puts the transport's own text there.
TEST_F(ChangePasswordTest, RefusalsAndFailuresMarkTheirFields) {
  struct Case {
    const char* name;
    ScriptedTransport::Reply reply;
    bool newMarked;
    std::string oldText, newText;
  };
  const Case cases[] = {
      {"40028", ScriptedTransport::refusal(40028, "wrong"), false, kWrongCurrent, ""},
      {"40028 as text", ScriptedTransport::refusal("40028", "wrong"), false, kWrongCurrent, ""},
      {"another refusal", ScriptedTransport::refusal(40000, "Try later"), true, "", "Try later"},
      {"transport failure", ScriptedTransport::failure(), true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row scripts a fresh single reply for the endpoint before submitting.
    transport->script("v2/auth/changePassword", {c.reply});
    submit("secret1", "secret2");
    EXPECT_TRUE(oldMarked());
    EXPECT_EQ(newMarked(), c.newMarked);
    EXPECT_EQ(screen->oldErrorLabel->text(), c.oldText);
    // The failure's wording comes from the transport, so only its presence is checked.
    if (std::string(c.name) == "transport failure") {
      EXPECT_FALSE(screen->errorLabel->text().empty());
    } else {
      EXPECT_EQ(screen->errorLabel->text(), c.newText);
    }
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(User::sharedInstance().currentUser()->pwd().value_or(""), "secret1");
    // Three seconds clear the messages and marks of this row before the next row starts.
    sim.advance(3.0);
  }
}

// A 120-character message is still whole at 2.8 s and is gone at 3.0 s. Short messages in the
// validation test are already cleared by 2.0 s.
TEST_F(ChangePasswordTest, ALongMessageStaysThreeSeconds) {
  transport->script("v2/auth/changePassword",
                    {ScriptedTransport::refusal(40000, std::string(120, 'x'))});
  submit("secret1", "secret2");
  sim.advance(2.8);
  EXPECT_EQ(screen->errorLabel->text().size(), 120u);
  sim.advance(0.2);
  EXPECT_EQ(screen->errorLabel->text(), "");
}

// A 40007 refusal brings up only the forced-logout alert. Neither field is marked and no error
// text is shown.
TEST_F(ChangePasswordTest, AnEndedSessionShowsOnlyTheForcedLogoutAlert) {
  transport->script("v2/auth/changePassword", {ScriptedTransport::refusal(40007, "expired")});
  submit("secret1", "secret2");
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->tag(), kForcedLogoutAlertTag);
  EXPECT_FALSE(oldMarked() || newMarked());
  EXPECT_EQ(screen->errorLabel->text(), "");
}

// A success sends both passwords as MD5 strings and the uid as plain text. It stores the new
// password on the current and last user before OK, and shows the password-changed alert without
// logging out. Only the tap on OK logs out, once.
TEST_F(ChangePasswordTest, SuccessStoresTheNewPasswordAndOkLogsOut) {
  transport->script("v2/auth/changePassword", {ScriptedTransport::accepted()});
  Posted logouts(kConstLogout);
  submit("secret1", "secret2");

  const platform::Dictionary params = requestParameters(transport->requests().back());
  EXPECT_EQ(platform::describe(params.get("oldPassword")), md5String("secret1"));
  EXPECT_EQ(platform::describe(params.get("newPassword")), md5String("secret2"));
  EXPECT_EQ(platform::describe(params.get("uid")), "1001");

  User& store = User::sharedInstance();
  EXPECT_EQ(store.currentUser()->pwd().value_or(""), "secret2") << "before OK";
  // lastUser is the copy the test message calls the keychain copy; it must change along with the
  // current user.
  EXPECT_EQ(store.lastUser()->pwd().value_or(""), "secret2") << "the keychain copy";
  EXPECT_EQ(store.currentUser()->uid().value_or(""), "1001") << "still the same account";
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->tag(), kOrvelsAlertTagPasswordChanged);
  EXPECT_EQ(alert()->tipTextView()->text(), "password changed!\nPlease login again!");
  EXPECT_EQ(logouts.count, 0);

  // Dropping the fixture's own reference leaves the window as the screen's only holder. The
  // expired weak pointer at the end then shows that closing the window released the screen.
  std::weak_ptr<ChangePasswordViewController> weak = screen;
  screen.reset();
  ASSERT_TRUE(sim.tap(*alert()->confirmBtn()));
  // Runs queued work until idle so the logout posted by OK, and the closing of the window, have
  // finished before the checks.
  sim.runUntilIdle();
  EXPECT_EQ(logouts.count, 1);
  EXPECT_EQ(game_->heard.count("userLogout"), 1u);
  EXPECT_FALSE(store.isLogined());
  EXPECT_TRUE(store.isLogoutByUser());
  EXPECT_FALSE(overlayShown());
  EXPECT_TRUE(weak.expired()) << "the screen went with the window";
}

// On the root of the overlay's stack, back closes the whole overlay instead of popping.
TEST_F(ChangePasswordTest, BackOnTheRootClosesTheWindow) {
  ASSERT_TRUE(sim.tap(*screen->backBtn));
  EXPECT_FALSE(overlayShown());
}

// The new-password eye reveals only its own field; the current field stays secure.
TEST_F(ChangePasswordTest, EachEyeShowsItsOwnField) {
  screen->action("actionOnShowNewPasswordBtn:")(screen->showNewPasswordBtn.get());
  EXPECT_FALSE(screen->newlyPasswordTextField->isSecureTextEntry());
  EXPECT_TRUE(screen->oldPasswordTextField->isSecureTextEntry());
}

}  // namespace
}  // namespace sdk::account_test
