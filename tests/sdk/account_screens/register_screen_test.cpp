// The registration and e-mail binding screen through the simulator on the
// manual clock, with the scripted transport: the follow-up of each type and
// what the game hears, where each error shows by mode, the send-code
// countdown (its start, the alerts that stop it, a screen opened or popped
// while it runs, the two independent slots), the stored address, and close.
#include <gtest/gtest.h>

#include "account_screen_fixture.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "sdk/account_screens/user_center_register_view_controller.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/core/support/text_codec.h"
#include "sdk/include/virnel_login_callback.h"
#include "sdk/ui/orvels_alert_view.h"
#include "sdk/ui/orvels_ui_hand_overs.h"
#include "sdk/ui/time_count_manager.h"
#include "tests/support/hand_over_scope.h"
#include "tests/support/recording_game.h"

namespace sdk::account_test {
namespace {

// Typed into the form and also returned in the scripted accepted replies.
constexpr const char* kEmail = "guest@example.com";
// Uid of the guest that showBind makes current. The bind request must carry it and the game must
// hear it.
constexpr const char* kGuestUid = "5005";
constexpr const char* kEmailTaken =
    "Hmm, you already bind this email to Velmora! Let's try another one!";
constexpr const char* kWrongCode = "Alas! Your verification code is incorrect. Let's try again!";
constexpr const char* kFormat = "Please use the correct email format!";
constexpr const char* kNoConnection = "(ErrorCode:-1004)Could not connect to the server.";
// Border colour the screen gives a field box it marks as wrong. marked compares against it
// exactly.
const ui::Color kRed = ui::Color::rgb255(205, 33, 63);

// Stand-ins named as the screens the follow-ups look for in the stack.
class UserCenterMoreViewController : public ui::ViewController {};
class UserCenterBindViewController : public ui::ViewController {};
// Keeps the type from its ScreenRequest so the bind follow-up test can check it was opened with
// type 1.
class AccountUserCenterViewController : public ui::ViewController {
 public:
  explicit AccountUserCenterViewController(long long type) : type(type) {}
  long long type;
};

// A game that also hears the player cancel the login.
class Game : public test_support::RecordingGame, public VirnelUserCancelLoginCallback {
 public:
  // Adds the cancel-login callback to the recorded names so CloseByMode can see it.
  void userCancelLogin() override { heard.add("userCancelLogin"); }
};

class RegisterScreenTest : public AccountScreenTest {
 protected:
  // The screen pre-fills from "registerAccount", and back or close store into it. Clearing it
  // keeps one test's value out of the next.
  void SetUp() override {
    AccountScreenTest::SetUp();
    TolvennCallbackHelper::sharedInstance().setLoginDelegate(game);
    platform::UserDefaults::standard().removeObject("registerAccount");
    SdkScreens::shared().registerScreen(
        "AccountUserCenterViewController", [](const ScreenRequest& request) {
          return std::make_shared<AccountUserCenterViewController>(request.type);
        });
  }
  void TearDown() override {
    // Both countdown slots are cancelled, because a countdown still running carries into the next
    // screen (AScreenOpenedDuringTheCountdownShowsItAtTheNextTick relies on that).
    for (auto slot : {TimeCountManager::kRegister, TimeCountManager::kBindRegister}) {
      TimeCountManager::shareManager().cancelTimeCountWithType(slot);
    }
    OrvelsWindow::sharedInstance().dissmissWindow();  // the next test shows its own
    sim.runUntilIdle();
  }

  // Empty account or password leaves that extra parameter unset. This is how
  // BindModeShowsWhatTheBindingScreenPassed opens a bind screen with an empty form.
  static std::shared_ptr<UserCenterRegisterViewController> make(long long type,
                                                                const std::string& account = "",
                                                                const std::string& password = "") {
    ScreenRequest request;
    request.type = type;
    if (!account.empty()) request.extraParams.set("account", account);
    if (!password.empty()) request.extraParams.set("password", password);
    return std::dynamic_pointer_cast<UserCenterRegisterViewController>(
        SdkScreens::shared().make("UserCenterRegisterViewController", request));
  }

  // Registering: the screen alone in the window.
  std::shared_ptr<UserCenterRegisterViewController> showRegister() {
    // Type 0 is the registering mode; the binding tests use types 1 to 4 through showBind.
    auto screen = make(0);
    OrvelsWindow::sharedInstance().showWithRootViewController(screen);
    settle();
    return screen;
  }

  // Binding for a guest who is logged in: the web page, the binding screen
  // and this screen on the stack.
  std::shared_ptr<UserCenterRegisterViewController> showBind(long long type,
                                                             const std::string& account = "",
                                                             const std::string& password = "") {
    // A current guest user with kGuestUid and a session token. The bind request's uid and the
    // game's loginUid or bindUid lines come from it.
    auto guest = std::make_shared<CurUserModel>();
    guest->setUid(std::string(kGuestUid));
    guest->setAuthToken(std::string("session-guest"));
    guest->setIsGuest(true);
    User::sharedInstance().updateCurrentUser(guest);
    OrvelsWindow::sharedInstance().showWithRootViewController(
        std::make_shared<UserCenterMoreViewController>());
    settle();
    // Pushed without animation so the stack is ready at once. The follow-up, back and close checks
    // look for these class names below the register screen.
    navigation()->pushViewController(std::make_shared<UserCenterBindViewController>(), false);
    auto screen = make(type, account, password);
    navigation()->pushViewController(screen, false);
    settle();
    return screen;
  }

  // A fresh scripted transport. Loops that script the same path in each row call it so one row's
  // replies and request log don't reach the next.
  void resetTransport() {
    transport = std::make_shared<ScriptedTransport>();
    OrvelsNetManager::sharedInstance().setTransport(transport);
  }

  void settle() {
    sim.runUntilIdle();
    sim.advance(OrvelsWindow::kFadeInDuration);
  }

  static ui::NavigationController* navigation() {
    ui::Window* window = OrvelsWindow::sharedInstance().loginWindow();
    // Null when no login window is shown, for example after dissmissWindow.
    return window ? dynamic_cast<ui::NavigationController*>(window->rootViewController()) : nullptr;
  }

  static void fill(UserCenterRegisterViewController& screen, const std::string& email,
                   const std::string& password, const std::string& code) {
    screen.accountTextField->setText(email);
    screen.passwordTextField->setText(password);
    screen.codeTextField->setText(code);
    // Only the account field's change is reported. That is enough to enable the send-code buttons,
    // which stay disabled while the e-mail field is empty.
    screen.actionOnTextFieldChanged(screen.accountTextField.get());
  }

  void submit(UserCenterRegisterViewController& screen) {
    screen.action("actionOnSureBtn:")(nullptr);
    // 0.1 s lets the scripted reply be handled on the manual clock, while staying well short of
    // the 2 s after which errors clear and follow-ups fire.
    sim.advance(0.1);
  }

  void sendCode(UserCenterRegisterViewController& screen) {
    screen.action("actionOnCodeBtn:")(nullptr);
    sim.advance(0.1);
  }

  OrvelsAlertView* alert() const {
    return dynamic_cast<OrvelsAlertView*>(sim.findByClass("OrvelsAlertView"));
  }

  // A field box counts as marked only when its layer border is exactly kRed.
  static bool marked(const ui::View& box) { return box.layer().borderColor == kRed; }

  std::shared_ptr<Game> game = std::make_shared<Game>();
};

// ---- follow-ups ---------------------------------------------------------------------

TEST_F(RegisterScreenTest, TheBindFollowUpByType) {
  struct Row {
    long long type;
    int logins, binds, refreshes;
    bool windowGone;
    std::string top;  // class of the top screen while the window stays
    std::vector<std::string> heard;
  };
  // Type 1 logs the guest in and the game hears loginUid with type 1. Type 2 binds and closes the
  // window. Type 3 binds and opens the user centre with type 1. Type 4 binds, posts
  // refreshDataAfterBind and goes back to UserCenterMoreViewController. No type puts the account
  // in the recent list.
  const Row rows[] = {
      {1, 1, 0, 0, true, "", {"loginUid 5005 type=1"}},
      {2, 0, 1, 0, true, "", {"bindUid 5005 1"}},
      {3, 0, 1, 0, false, "AccountUserCenterViewController", {"bindUid 5005 1"}},
      {4, 0, 1, 1, false, "UserCenterMoreViewController", {"bindUid 5005 1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    transport->script(
        "v2/auth/bindMail",
        {ScriptedTransport::accepted(ScriptedTransport::emailAccount(kGuestUid, kEmail))});
    // Made in each row, so each row counts only its own notifications.
    Posted logins(kConstLogin), binds(kConstBind), refreshes("refreshDataAfterBind");
    game->heard.clear();
    auto screen = showBind(row.type);
    fill(*screen, kEmail, "secret1", "123456");
    submit(*screen);
    EXPECT_NE(sim.findByText("Bind successfully"), nullptr);
    EXPECT_EQ(transport->attempts("v2/auth/bindMail"), 1u);
    // The last recorded request is the bindMail call, and its uid parameter must be the guest's.
    const platform::Dictionary params = requestParameters(transport->requests().back());
    EXPECT_EQ(platform::describe(params.get("uid")), kGuestUid);
    // Timed in two steps. submit already advanced 0.1 s, so at 1.9 s nothing has been posted, and
    // by 2.1 s the follow-up has fired.
    sim.advance(1.8);
    EXPECT_EQ(logins.count + binds.count, 0);
    sim.advance(0.2);
    EXPECT_EQ(logins.count, row.logins);
    EXPECT_EQ(binds.count, row.binds);
    EXPECT_EQ(refreshes.count, row.refreshes);
    EXPECT_EQ(!overlayShown(), row.windowGone);
    EXPECT_EQ(game->heard.names(), row.heard);
    // When the window stays, the top screen is checked and the window is dismissed by hand, so the
    // next row's showBind starts with no window.
    if (!row.windowGone) {
      ASSERT_NE(navigation(), nullptr);
      EXPECT_EQ(navigation()->topViewController()->className(), row.top);
      if (auto* centre =
              dynamic_cast<AccountUserCenterViewController*>(navigation()->topViewController())) {
        EXPECT_EQ(centre->type, 1);
      }
      OrvelsWindow::sharedInstance().dissmissWindow();
      sim.runUntilIdle();
    }
    EXPECT_TRUE(User::sharedInstance().userList().empty()) << "binding leaves the recent list";
    resetTransport();
  }
}

TEST_F(RegisterScreenTest, ARegistrationLogsTheAccountInAndPutsItFirstInTheRecentList) {
  transport->script("v2/user/registerUser",
                    {ScriptedTransport::accepted(ScriptedTransport::emailAccount("6006", kEmail))});
  auto& defaults = platform::UserDefaults::standard();
  // Both stored addresses are set before the screen is shown, so the test sees the pre-fill and
  // then that a successful registration removes both keys.
  defaults.setObject("registerAccount", platform::Value(kEmail));
  defaults.setObject("continueloginaccount", platform::Value("old@example.com"));
  Posted logins(kConstLogin), binds(kConstBind);
  // Holding only a weak pointer outside the block drops the test's reference. weak.expired() after
  // the 2 s follow-up then shows the screen itself was released with the window.
  std::weak_ptr<UserCenterRegisterViewController> weak;
  {
    auto screen = showRegister();
    weak = screen;
    EXPECT_EQ(screen->accountTextField->text(), kEmail) << "prefilled from the stored address";
    fill(*screen, kEmail, "secret1", "123456");
    submit(*screen);
  }
  const platform::Dictionary params = requestParameters(transport->requests().back());
  EXPECT_EQ(platform::describe(params.get("username")), kEmail);
  // The password goes out as md5String of the typed text, while the recent list below keeps the
  // plain "secret1" for that entry.
  EXPECT_EQ(platform::describe(params.get("password")), md5String("secret1"));
  EXPECT_EQ(platform::describe(params.get("vcode")), "123456");
  EXPECT_NE(sim.findByText("Successfully!"), nullptr);
  EXPECT_FALSE(defaults.objectForKey("registerAccount"));
  EXPECT_FALSE(defaults.objectForKey("continueloginaccount"));
  const auto recent = User::sharedInstance().userList();
  ASSERT_FALSE(recent.empty());
  EXPECT_EQ(recent.front()->account().value_or(""), kEmail);
  EXPECT_EQ(recent.front()->pwd().value_or(""), "secret1");
  // The success follow-up also waits 2 s. Only then is the window gone and the login posted once,
  // with no bind.
  sim.advance(2.0);
  EXPECT_FALSE(overlayShown());
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(logins.count, 1);
  EXPECT_EQ(binds.count, 0);
  EXPECT_EQ(game->heard.names(), std::vector<std::string>{"loginUid 6006 type=1"});
}

// ---- errors -------------------------------------------------------------------------

TEST_F(RegisterScreenTest, WhereEachRefusalShowsByMode) {
  // The values 0, 1 and 2 index the lines array below in this order.
  enum Line { General, Account, Code };
  struct Row {
    bool registering;
    ScriptedTransport::Reply reply;
    Line line;
    std::string text;
    bool onlyEmailMarked, onlyCodeMarked;
  };
  // 40045 (address taken) goes to the account line when registering but the general line when
  // binding, and marks only the e-mail box. 40011 goes to the code line in both modes and marks
  // only the code box. Other refusals and a transport failure put their message on the code line
  // with both boxes marked.
  const Row rows[] = {
      {true, ScriptedTransport::refusal(40045, "taken"), Account, kEmailTaken, true, false},
      {false, ScriptedTransport::refusal(40045, "taken"), General, kEmailTaken, true, false},
      {true, ScriptedTransport::refusal(40011, "wrong"), Code, kWrongCode, false, true},
      {false, ScriptedTransport::refusal(40011, "wrong"), Code, kWrongCode, false, true},
      {true, ScriptedTransport::refusal(40000, "Busy now"), Code, "Busy now", false, false},
      {false, ScriptedTransport::refusal(40000, "Busy now"), Code, "Busy now", false, false},
      {true, ScriptedTransport::refusal(40007, "Session over"), Code, "Session over", false, false},
      {true, ScriptedTransport::failure(), Code, kNoConnection, false, false},
      {false, ScriptedTransport::failure(), Code, kNoConnection, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE((row.registering ? "register " : "bind ") + row.text);
    transport->script(row.registering ? "v2/user/registerUser" : "v2/auth/bindMail", {row.reply});
    auto screen = row.registering ? showRegister() : showBind(2);
    fill(*screen, kEmail, "secret1", "123456");
    submit(*screen);
    // Each error line exists as a landscape label and a portrait label, and both must hold the
    // same text.
    const std::pair<ui::Label*, ui::Label*> lines[] = {
        {screen->errorLabel.get(), screen->portraitErrorLabel.get()},
        {screen->accountErrorLabel.get(), screen->portraitAccountErrorLabel.get()},
        {screen->codeErrorLabel.get(), screen->portraitCodeErrorLabel.get()}};
    for (int i = 0; i < 3; ++i) {
      // Comparing i with row.line relies on the enum's values matching the array's order.
      const std::string expected = i == row.line ? row.text : "";
      EXPECT_EQ(lines[i].first->text(), expected) << i;
      EXPECT_EQ(lines[i].second->text(), expected) << i;
    }
    // Each flag names the one box that alone is marked. With both false, both boxes must be
    // marked.
    EXPECT_TRUE(marked(*screen->portraitAccountView) == !row.onlyCodeMarked);
    EXPECT_TRUE(marked(*screen->codeView) == !row.onlyEmailMarked);
    // Refusals of the register or bind request show inline only, never as an alert, and the window
    // stays.
    EXPECT_EQ(alert(), nullptr);
    EXPECT_TRUE(overlayShown());
    // Two seconds later the error line empties and the landscape account box loses its mark.
    sim.advance(2.0);
    EXPECT_EQ(lines[row.line].first->text(), "");
    EXPECT_FALSE(marked(*screen->accountView));
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
  }
}

// A 120-character message on the code line still clears at 2 s, like a short one.
TEST_F(RegisterScreenTest, ALongMessageOnTheCodeLineClearsAfterTwoSeconds) {
  const std::string message(120, 'm');
  transport->script("v2/user/registerUser", {ScriptedTransport::refusal(40000, message)});
  auto screen = showRegister();
  fill(*screen, kEmail, "secret1", "123456");
  submit(*screen);
  EXPECT_EQ(screen->codeErrorLabel->text(), message);
  sim.advance(2.0);
  EXPECT_EQ(screen->codeErrorLabel->text(), "") << "only the general line lengthens the delay";
}

TEST_F(RegisterScreenTest, EachErrorSitsBesideItsIconInEveryLanguage) {
  auto screen = showRegister();
  expectErrorBesideIcon(*screen->portraitErrorLabel, *screen->portraitErrorImageTop);
  expectErrorBesideIcon(*screen->portraitAccountErrorLabel, *screen->portraitAccountErrorImageTop);
  expectErrorBesideIcon(*screen->portraitCodeErrorLabel, *screen->portraitCodeErrorImageTop);
}

// "a@bc" fails the format check, "12345" is one character short of six, and a two-digit code gives
// the wrong-code text on the code line with the code box marked. The same screen serves every row;
// the 2 s advance clears each row's error before the next. The final check shows no row sent a
// request.
TEST_F(RegisterScreenTest, ValidationShowsTheFailingFieldAndSendsNothing) {
  struct Row {
    std::string email, password, code, text;
    bool onCodeLine;
  };
  const Row rows[] = {
      {"a@bc", "secret1", "123456", kFormat, false},
      {kEmail, "12345", "123456", "Psst... Your password must be at least 6 characters!", false},
      {kEmail, "secret1", "12", kWrongCode, true},
  };
  auto screen = showRegister();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    fill(*screen, row.email, row.password, row.code);
    submit(*screen);
    EXPECT_EQ(screen->portraitErrorLabel->text(), row.onCodeLine ? "" : row.text);
    EXPECT_EQ(screen->portraitCodeErrorLabel->text(), row.onCodeLine ? row.text : "");
    EXPECT_EQ(marked(*screen->portraitCodeView), row.onCodeLine);
    sim.advance(2.0);
  }
  EXPECT_EQ(transport->attempts(), 0u);
}

// ---- send code ------------------------------------------------------------------------

TEST_F(RegisterScreenTest, SendCodeWithABadAddressShowsTheErrorAndStartsNothing) {
  auto screen = showRegister();
  // The code buttons start disabled because the e-mail field is empty. Typing just "a" enables
  // them, and the format check runs only when the button is tapped.
  EXPECT_FALSE(screen->codeBtnView->isUserInteractionEnabled()) << "empty e-mail field";
  EXPECT_FALSE(screen->portraitCodeBtnView->isUserInteractionEnabled());
  fill(*screen, "a", "", "");
  EXPECT_TRUE(screen->codeBtnView->isUserInteractionEnabled());
  EXPECT_TRUE(screen->portraitCodeBtnView->isUserInteractionEnabled());
  ASSERT_TRUE(sim.tap(*screen->portraitCodeBtnView));
  EXPECT_EQ(screen->portraitErrorLabel->text(), kFormat);
  EXPECT_TRUE(marked(*screen->portraitAccountView));
  // A failed format check leaves the register countdown idle and sends nothing.
  EXPECT_FALSE(TimeCountManager::shareManager().timeIsCounting(TimeCountManager::kRegister));
  EXPECT_EQ(transport->attempts(), 0u);
}

TEST_F(RegisterScreenTest, SendCodeStartsTheModesCountdownAndSendsItsType) {
  struct Row {
    bool registering;
    std::int64_t slot;
    std::string sendType;
  };
  // Registering uses the kRegister slot and sends sendType "1". Binding uses kBindRegister and
  // sends "2".
  const Row rows[] = {{true, TimeCountManager::kRegister, "1"},
                      {false, TimeCountManager::kBindRegister, "2"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sendType);
    transport->script("v2/user/sendCodeByEmail", {ScriptedTransport::accepted()});
    auto screen = row.registering ? showRegister() : showBind(2);
    fill(*screen, kEmail, "", "");
    sendCode(*screen);
    EXPECT_TRUE(TimeCountManager::shareManager().timeIsCounting(row.slot));
    const platform::Dictionary params = requestParameters(transport->requests().back());
    EXPECT_EQ(platform::describe(params.get("email")), kEmail);
    EXPECT_EQ(platform::describe(params.get("sendType")), row.sendType);
    // The countdown starts at 60. It reads "60s" at once and "59s" after 1 s. After 60 s in total
    // it reads "Send Code" again, with the button re-enabled and the slot stopped.
    EXPECT_EQ(screen->codeLabel->text(), "60s");
    EXPECT_EQ(screen->portraitCodeLabel->text(), "60s");
    EXPECT_FALSE(screen->portraitCodeBtnView->isUserInteractionEnabled());
    sim.advance(1.0);
    EXPECT_EQ(screen->portraitCodeLabel->text(), "59s");
    sim.advance(59.0);
    EXPECT_EQ(screen->portraitCodeLabel->text(), "Send Code");
    EXPECT_TRUE(screen->portraitCodeBtnView->isUserInteractionEnabled());
    EXPECT_FALSE(TimeCountManager::shareManager().timeIsCounting(row.slot));
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
    // The transport is reset so the next row's request is the last one in a fresh log.
    resetTransport();
  }
}

TEST_F(RegisterScreenTest, ARefusedOrFailedCodeRequestShowsTheAlertWhoseOkStopsTheCountdown) {
  struct Row {
    bool registering;
    ScriptedTransport::Reply reply;
    std::string message;
  };
  const Row rows[] = {
      {true, ScriptedTransport::failure(), kNoConnection},
      {false, ScriptedTransport::failure(), kNoConnection},
      {true, ScriptedTransport::refusal(40000, "Too many codes"), "Too many codes"},
      {true, ScriptedTransport::refusal(40007, "Nobody here"), "Nobody here"},
      {false, ScriptedTransport::refusal(40000, "Too many codes"), "Too many codes"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    transport->script("v2/user/sendCodeByEmail", {row.reply});
    auto screen = row.registering ? showRegister() : showBind(2);
    fill(*screen, kEmail, "", "");
    sendCode(*screen);
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->tag(), kOrvelsAlertTagCodeFailure);
    EXPECT_NE(sim.findByText(row.message), nullptr);
    // About 3 s into the countdown the label reads "57s". The alert does not stop the countdown;
    // tapping its confirm button stops it and brings back "Send Code".
    sim.advance(3.0);
    EXPECT_EQ(screen->portraitCodeLabel->text(), "57s") << "the countdown runs while it shows";
    ASSERT_TRUE(sim.tap(*alert()->confirmBtn()));
    sim.runUntilIdle();
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(screen->portraitCodeLabel->text(), "Send Code");
    EXPECT_TRUE(screen->codeBtnView->isUserInteractionEnabled());
    // The alert's OK leaves the screen itself showing, which is dismissed by hand before the next
    // row.
    EXPECT_TRUE(overlayShown());
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
  }
}

TEST_F(RegisterScreenTest, ASessionEndedWhileBindingLogsOutAndTellsTheGameUnlessItNeverHeard) {
  // The forced-logout alert comes through the alerts hand-over.
  const test_support::HandOverScope handOverScope(orvelsUiHandOvers());
  struct Row {
    long long type;
    const char* path;
    int logouts;
  };
  // Type 1 is the login-time route where the game was never told of the login, so the forced
  // logout posts no logout notification. Types 2 and 3 post one. Both the send-code path and the
  // bind path are covered.
  const Row rows[] = {{1, "v2/user/sendCodeByEmail", 0},
                      {2, "v2/user/sendCodeByEmail", 1},
                      {1, "v2/auth/bindMail", 0},
                      {3, "v2/auth/bindMail", 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.path) + " type " + std::to_string(row.type));
    transport->script(row.path, {ScriptedTransport::refusal(40007, "Session over")});
    Posted logouts(kConstLogout);
    auto screen = showBind(row.type);
    // Only the login-time tip's road (type 1) comes before the game is told.
    User::sharedInstance().setIsLoginAnnounced(row.type != 1);
    fill(*screen, kEmail, "secret1", "123456");
    if (std::string(row.path) == "v2/auth/bindMail") {
      submit(*screen);
      // Unlike a 40007 while registering, a 40007 on bindMail while binding does not show on the
      // code line; it gives the forced-logout alert.
      EXPECT_EQ(screen->codeErrorLabel->text(), "") << "no inline error";
    } else {
      sendCode(*screen);
      // Two seconds after sending, the label reads "58s": the refusal does not stop the countdown.
      sim.advance(2.0);
      EXPECT_EQ(screen->portraitCodeLabel->text(), "58s") << "the countdown goes on";
    }
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->tag(), kForcedLogoutAlertTag);
    EXPECT_NE(sim.findByText("Session over\nPlease login again!"), nullptr);
    ASSERT_TRUE(sim.tap(*alert()->confirmBtn()));
    sim.runUntilIdle();
    EXPECT_FALSE(overlayShown());
    // After the alert is confirmed the window is gone and the current user has no uid.
    EXPECT_FALSE(User::sharedInstance().currentUser()->uid().has_value());
    EXPECT_EQ(logouts.count, row.logouts);
    // The bind countdown started by the send-code rows is cancelled here, so each row starts with
    // that slot idle.
    TimeCountManager::shareManager().cancelTimeCountWithType(TimeCountManager::kBindRegister);
    sim.runUntilIdle();
  }
}

// The first screen starts the register countdown and is then dismissed and released. The second
// screen, made while the slot runs, hides both code buttons until the next tick. It then shows
// "59s" with the button disabled.
TEST_F(RegisterScreenTest, AScreenOpenedDuringTheCountdownShowsItAtTheNextTick) {
  transport->script("v2/user/sendCodeByEmail", {ScriptedTransport::accepted()});
  auto first = showRegister();
  fill(*first, kEmail, "", "");
  sendCode(*first);
  OrvelsWindow::sharedInstance().dissmissWindow();
  first.reset();
  sim.runUntilIdle();

  auto screen = showRegister();
  EXPECT_TRUE(screen->codeBtnView->isHidden());
  EXPECT_TRUE(screen->portraitCodeBtnView->isHidden());
  sim.advance(1.0);
  EXPECT_FALSE(screen->portraitCodeBtnView->isHidden());
  EXPECT_FALSE(screen->portraitCodeBtnView->isUserInteractionEnabled());
  EXPECT_EQ(screen->portraitCodeLabel->text(), "59s");
}

TEST_F(RegisterScreenTest, TheRegisterAndBindCountdownsAreIndependent) {
  transport->script("v2/user/sendCodeByEmail", {ScriptedTransport::accepted()});
  // The register slot is started directly with 60 s. The bind screen ignores it: its button is
  // visible, enabled once filled, and its send starts the kBindRegister slot.
  TimeCountManager::shareManager().showCountdownSecond(60, TimeCountManager::kRegister);
  auto screen = showBind(2);
  EXPECT_FALSE(screen->portraitCodeBtnView->isHidden());
  fill(*screen, kEmail, "", "");
  EXPECT_TRUE(screen->portraitCodeBtnView->isUserInteractionEnabled());
  sendCode(*screen);
  EXPECT_EQ(transport->attempts("v2/user/sendCodeByEmail"), 1u);
  EXPECT_TRUE(TimeCountManager::shareManager().timeIsCounting(TimeCountManager::kBindRegister));
}

// Back pops the screen and the block drops the test's reference, so the screen is released while
// the countdown still runs. Ticking out the full 60 s must not reach it, and the slot must still
// stop.
TEST_F(RegisterScreenTest, AScreenPoppedMidCountdownStopsObserving) {
  transport->script("v2/user/sendCodeByEmail", {ScriptedTransport::accepted()});
  std::weak_ptr<UserCenterRegisterViewController> weak;
  {
    auto screen = showBind(2);
    weak = screen;
    fill(*screen, kEmail, "", "");
    sendCode(*screen);
    screen->action("actionOnBackBtn:")(nullptr);
  }
  sim.runUntilIdle();
  EXPECT_TRUE(weak.expired());
  sim.advance(60.0);  // AddressSanitizer watches the ticks and the end
  EXPECT_FALSE(TimeCountManager::shareManager().timeIsCounting(TimeCountManager::kBindRegister));
}

// ---- navigation and loading -------------------------------------------------------------

TEST_F(RegisterScreenTest, BackStoresTheTypedAddressUncheckedForTheNextScreen) {
  // In bind mode, back stores whatever was typed, even "abc" which fails the format check, and
  // pops to the binding screen. A register screen opened later pre-fills from that stored value.
  auto screen = showBind(2);
  fill(*screen, "abc", "", "");
  screen->action("actionOnBackBtn:")(nullptr);
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("registerAccount").value_or(""), "abc");
  EXPECT_EQ(navigation()->topViewController()->className(), "UserCenterBindViewController");
  OrvelsWindow::sharedInstance().dissmissWindow();
  sim.runUntilIdle();
  auto next = showRegister();
  EXPECT_EQ(next->portraitAccountTextField->text(), "abc");
}

TEST_F(RegisterScreenTest, BindModeShowsWhatTheBindingScreenPassed) {
  // A stored address is set so the test shows that the account passed in bind mode takes its place
  // in both e-mail fields.
  platform::UserDefaults::standard().setObject("registerAccount", platform::Value("saved@x.com"));
  auto screen = showBind(3, kEmail, "secret1");
  for (auto* field : {&screen->accountTextField, &screen->portraitAccountTextField}) {
    EXPECT_EQ((*field)->text(), kEmail);
  }
  EXPECT_EQ(screen->portraitPasswordTextField->text(), "secret1");
  // With account and password passed in, the sure button starts enabled although no code has been
  // typed, and the screen shows its continue-to-register tip with a "Register" title.
  EXPECT_TRUE(screen->portraitSureBtn->isEnabled());
  EXPECT_EQ(screen->tipLabel->text(),
            "This email is not registered yet. Let's continue to register!");
  EXPECT_EQ(screen->sureBtn->currentTitle(), "Register");
  OrvelsWindow::sharedInstance().dissmissWindow();
  sim.runUntilIdle();
  // Opened without account or password, the fields stay empty and the tip changes to the binding
  // wording.
  auto empty = showBind(3);
  EXPECT_EQ(empty->portraitAccountTextField->text(), "") << "opened from its register button";
  EXPECT_EQ(empty->tipLabel->text(), "Let's register it to continue your account binding.");
}

// Registering: close removes the window, the game hears userCancelLogin and nothing is stored.
// Binding: close goes back to the binding screen, stores the typed address, and the game hears no
// second cancel.
TEST_F(RegisterScreenTest, CloseByMode) {
  {
    auto screen = showRegister();
    screen->portraitAccountTextField->setText("typed@x.com");
    screen->actionOnTextFieldChanged(screen->portraitAccountTextField.get());
    ASSERT_TRUE(sim.tap(*screen->closeBtn));
  }
  EXPECT_FALSE(overlayShown());
  EXPECT_EQ(game->heard.names(), std::vector<std::string>{"userCancelLogin"});
  EXPECT_FALSE(platform::UserDefaults::standard().objectForKey("registerAccount"))
      << "registering saves nothing on close";

  auto screen = showBind(2);
  fill(*screen, "typed@x.com", "", "");
  ASSERT_TRUE(sim.tap(*screen->closeBtn));
  EXPECT_TRUE(overlayShown());
  EXPECT_EQ(navigation()->topViewController()->className(), "UserCenterBindViewController");
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("registerAccount").value_or(""),
            "typed@x.com");
  EXPECT_EQ(game->heard.count("userCancelLogin"), 1u);
}

TEST_F(RegisterScreenTest, TheLandscapeBoxFitsTheScreen) {
  // The expected values: 400 of content on a 320 screen gives 310, and 300 on a 320 screen gives
  // 300. Tall content is cut to fit, and short content keeps its height.
  EXPECT_EQ(UserCenterRegisterViewController::landscapeBoxHeight(400, 320), 310);
  EXPECT_EQ(UserCenterRegisterViewController::landscapeBoxHeight(300, 320), 300);
  auto screen = showRegister();
  // Content height is the two tip labels measured at width 294 plus a fixed 319.
  const double tips = UserCenterRegisterViewController::calculateSizeWithFont(
                          screen->tipLabel->font(), screen->tipLabel->text(), 294) +
                      UserCenterRegisterViewController::calculateSizeWithFont(
                          screen->codeTipLabel->font(), screen->codeTipLabel->text(), 294);
  EXPECT_DOUBLE_EQ(screen->contentHeight(), tips + 319);
  sim.rotate(ui::DeviceOrientation::LandscapeLeft);
  sim.runUntilIdle();
  EXPECT_FALSE(screen->mainView->isHidden());
  EXPECT_TRUE(screen->portraitMainView->isHidden());
  // After rotation the landscape tree shows, and its box height constraint comes from the content
  // height against the 375-point landscape screen height.
  EXPECT_EQ(screen->backViewHeight->constant(),
            UserCenterRegisterViewController::landscapeBoxHeight(screen->contentHeight(), 375));
}

TEST_F(RegisterScreenTest, TheKeyboardClearanceByTreeAndField) {
  struct Row {
    bool landscape;
    bool codeField;
    double centreY;  // view height / 2 - (clearance - free), keyboard 300
  };
  // In portrait the view is 667 high, so its centre is 333.5. With a 300 keyboard the view rises
  // by 260 minus 33.5, which is 226.5, to a centre of 107 for either field. In landscape (375
  // high, centre 187.5) it rises by 40 for the account field (centre 147.5) and by 180 for the
  // code field (centre 7.5).
  const Row rows[] = {{false, false, 333.5 - (260 - 33.5)},
                      {false, true, 333.5 - (260 - 33.5)},
                      {true, false, 187.5 - 40},
                      {true, true, 187.5 - 180}};
  sim.setKeyboardHeight(300);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.landscape) + std::to_string(row.codeField));
    auto screen = showRegister();
    if (row.landscape) sim.rotate(ui::DeviceOrientation::LandscapeLeft);
    sim.runUntilIdle();
    ui::TextField& field =
        row.landscape
            ? (row.codeField ? *screen->codeTextField : *screen->accountTextField)
            : (row.codeField ? *screen->portraitCodeTextField : *screen->portraitAccountTextField);
    ASSERT_TRUE(sim.tap(field));
    // 0.6 s lets the keyboard move finish. The same wait after endEditing lets the view return
    // before the rotation back and the dismissal.
    sim.advance(0.6);
    EXPECT_DOUBLE_EQ(screen->view().center().y, row.centreY);
    screen->view().endEditing(true);
    sim.advance(0.6);
    sim.rotate(ui::DeviceOrientation::Portrait);
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
  }
}

}  // namespace
}  // namespace sdk::account_test
