// The binding screen of the user centre through the simulator on the manual
// clock, with the scripted transport: the road each "bindval" takes, the
// direct binding's follow-up by type and what the game hears, where each
// refusal shows, the forced logout by type, validation, close, switch
// account, register and forgot password by type, back, typing and the
// submit button. The screens it opens are recording stand-ins.
#include <gtest/gtest.h>

#include "account_screen_fixture.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "sdk/account_screens/user_center_bind_view_controller.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/core/support/text_codec.h"
#include "sdk/ui/orvels_alert_view.h"
#include "sdk/ui/orvels_ui_hand_overs.h"
#include "tests/support/hand_over_scope.h"
#include "tests/support/recording_game.h"

namespace sdk::account_test {
namespace {

using Bind = sdk::UserCenterBindViewController;

// The address typed in most rows, which the check and bindMaster requests must carry.
constexpr const char* kEmail = "player@example.com";
constexpr const char* kPassword = "secret1";
// The uid of the guest each test starts with; kMasterUid is the uid of the account that takes it.
constexpr const char* kGuestUid = "7007";
constexpr const char* kMasterUid = "8008";
// The fixed text shown when bindMaster is refused with code 40001 or "40002", replacing the
// service's own message.
constexpr const char* kWrongAccount =
    "Oops, this email or password is incorrect! Let's try another one!";
// The text a transport failure of either request shows inline.
constexpr const char* kNoConnection = "(ErrorCode:-1004)Could not connect to the server.";
// The border colour marked() looks for on a field's box when it is flagged.
const ui::Color kRed = ui::Color::rgb255(205, 33, 63);

// A screen the binding screen opens or finds in its stack, by name.
class StandIn : public ui::ViewController {
 public:
  // Records the request's type and its "account" and "password" extras; an extra that is absent or
  // not a string reads as "-", so tests can tell that nothing was handed on.
  StandIn(std::string name, const ScreenRequest& request = {})
      : name(std::move(name)), type(request.type) {
    const auto text = [&request](const char* key) {
      const platform::Value* value = request.extraParams.get(key);
      return value && value->isString() ? *value->asString() : std::string("-");
    };
    account = text("account");
    password = text("password");
  }
  std::string className() const override { return name; }
  std::string name;
  long long type;
  std::string account, password;
};

// The account reply of a direct binding: the e-mail account that took the
// guest.
platform::Dictionary masterPayload() {
  // A user with uid kMasterUid that is not a guest, wrapped with its own auth token.
  platform::Dictionary user{{"uid", kMasterUid},
                            {"username", kEmail},
                            {"isGuest", false},
                            {"openType", 1},
                            {"token", "tok-master"}};
  return platform::Dictionary{{"user_data", user}, {"auth_token", "session-master"}};
}

class UserCenterBindTest : public AccountScreenTest {
 protected:
  void SetUp() override {
    AccountScreenTest::SetUp();
    TolvennCallbackHelper::sharedInstance().setLoginDelegate(game);
    for (const char* name : {"UserCenterRegisterViewController", "AccountBindedTipViewController",
                             "AccountUserCenterViewController", "BindAccountViewController"}) {
      SdkScreens::shared().registerScreen(name, [name](const ScreenRequest& request) {
        return std::make_shared<StandIn>(name, request);
      });
    }
    auto guest = std::make_shared<CurUserModel>();
    guest->setUid(std::string(kGuestUid));
    guest->setAuthToken(std::string("session-guest"));
    guest->setIsGuest(true);
    User::sharedInstance().updateCurrentUser(guest);
  }
  void TearDown() override {
    // Closing the window releases the stacked screens between tests.
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
  }

  // The binding screen of `type` over `below` (bottom first), as its openers
  // push it.
  std::shared_ptr<Bind> showBind(long long type, const std::vector<std::string>& below = {
                                                     "UserCenterViewController"}) {
    // below[0] becomes the window's root, so `below` must not be empty; the rest is pushed in
    // order, then the binding screen. For example {"UserCenterMoreViewController",
    // "UserCenterViewController"} stacks More, the centre and then the binding screen.
    OrvelsWindow::sharedInstance().showWithRootViewController(std::make_shared<StandIn>(below[0]));
    sim.runUntilIdle();
    sim.advance(OrvelsWindow::kFadeInDuration);
    for (std::size_t i = 1; i < below.size(); ++i) {
      navigation()->pushViewController(std::make_shared<StandIn>(below[i]), false);
    }
    ScreenRequest request;
    request.type = type;
    auto screen = std::dynamic_pointer_cast<Bind>(
        SdkScreens::shared().make("UserCenterBindViewController", request));
    navigation()->pushViewController(screen, false);
    sim.runUntilIdle();
    return screen;
  }

  static ui::NavigationController* navigation() {
    ui::Window* window = OrvelsWindow::sharedInstance().loginWindow();
    return window ? dynamic_cast<ui::NavigationController*>(window->rootViewController()) : nullptr;
  }
  static StandIn* top() {
    return navigation() ? dynamic_cast<StandIn*>(navigation()->topViewController()) : nullptr;
  }

  static void fill(Bind& screen, const std::string& email, const std::string& password) {
    screen.accountTextField->setText(email);
    // The change handler runs after each setText; it enables the submit button and mirrors the
    // text into the portrait fields, as checked further down.
    screen.actionOnTextFieldChanged(screen.accountTextField.get());
    screen.passwordTextField->setText(password);
    screen.actionOnTextFieldChanged(screen.passwordTextField.get());
  }

  void submit(Bind& screen) {
    screen.action("actionOnBindBtn:")(nullptr);
    // 0.1 s of clock lets replies scripted with no delay arrive; a reply scripted with 5.0 s is
    // still pending after this.
    sim.advance(0.1);
  }

  void resetTransport() {
    // A fresh transport drops scripted replies and recorded requests, so each row's attempts and
    // requests() start from zero.
    transport = std::make_shared<ScriptedTransport>();
    OrvelsNetManager::sharedInstance().setTransport(transport);
  }

  OrvelsAlertView* alert() const {
    return dynamic_cast<OrvelsAlertView*>(sim.findByClass("OrvelsAlertView"));
  }

  static bool marked(const ui::View& box) { return box.layer().borderColor == kRed; }

  std::shared_ptr<test_support::RecordingGame> game =
      std::make_shared<test_support::RecordingGame>();
};

// ---- the road by bindval --------------------------------------------------------

TEST_F(UserCenterBindTest, TheCheckReplyPicksTheRoadByBindval) {
  // pushed names the screen the check's answer leads to; pushedType is the type that screen
  // receives.
  struct Row {
    long long type;
    ScriptedTransport::Reply reply;
    std::string pushed;  // "" : the direct binding goes out instead
    long long pushedType;
  };
  // bindval 1 (number or text) opens registration, with type 0 handed on as 3 and other types
  // unchanged; 3, 0, a missing key or data that is not an object open the tip with the same type;
  // 2 sends bindMaster instead.
  const Row rows[] = {
      {0, ScriptedTransport::accepted({{"bindval", 1}}), "UserCenterRegisterViewController", 3},
      {2, ScriptedTransport::accepted({{"bindval", "1"}}), "UserCenterRegisterViewController", 2},
      {4, ScriptedTransport::accepted({{"bindval", 1}}), "UserCenterRegisterViewController", 4},
      {0, ScriptedTransport::accepted({{"bindval", 3}}), "AccountBindedTipViewController", 0},
      {1, ScriptedTransport::accepted({{"bindval", 0}}), "AccountBindedTipViewController", 1},
      {2, ScriptedTransport::accepted({{"other", 1}}), "AccountBindedTipViewController", 2},
      {4, ScriptedTransport::json(platform::Dictionary{{"result", true}, {"data", "no object"}}),
       "AccountBindedTipViewController", 4},
      {0, ScriptedTransport::accepted({{"bindval", 2}}), "", 0},
      {1, ScriptedTransport::accepted({{"bindval", "2"}}), "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + " " + row.pushed);
    transport->script("v2/user/ckMaster", {row.reply});
    // The 5 s delay keeps bindMaster unanswered after submit, so the wait boxes can be seen still
    // up.
    transport->script("v2/auth/bindMaster", {ScriptedTransport::accepted(masterPayload(), 5.0)});
    auto screen = showBind(row.type);
    fill(*screen, kEmail, kPassword);
    submit(*screen);
    // The first request is always the check; when a binding follows, it is the last request and
    // carries the password as its MD5 text, not the typed one.
    const platform::Dictionary check = requestParameters(transport->requests().front());
    EXPECT_EQ(platform::describe(check.get("email")), kEmail);
    if (row.pushed.empty()) {
      EXPECT_EQ(navigation()->topViewController(), screen.get());
      ASSERT_EQ(transport->attempts("v2/auth/bindMaster"), 1u);
      const platform::Dictionary bind = requestParameters(transport->requests().back());
      EXPECT_EQ(platform::describe(bind.get("email")), kEmail);
      EXPECT_EQ(platform::describe(bind.get("password")), md5String(kPassword));
      EXPECT_NE(sim.findByText("Loading..."), nullptr) << "the wait boxes stay up";
    } else {
      ASSERT_NE(top(), nullptr);
      EXPECT_EQ(top()->name, row.pushed);
      EXPECT_EQ(top()->type, row.pushedType);
      EXPECT_EQ(top()->account, kEmail);
      EXPECT_EQ(top()->password, kPassword);
      EXPECT_EQ(transport->attempts("v2/auth/bindMaster"), 0u);
      EXPECT_EQ(sim.findByText("Loading..."), nullptr);
    }
    // Each row closes the window and swaps the transport, so the next row starts with no screen
    // and no scripted replies.
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
    resetTransport();
  }
}

TEST_F(UserCenterBindTest, BindvalIsReadThroughItsText) {
  struct Row {
    platform::Value value;
    long long bindval;
  };
  // The leading number of the value's text is taken: " 2x" gives 2, 2.7 gives 2, and "two" gives
  // 0.
  const Row rows[] = {{platform::Value(1), 1},
                      {platform::Value("1"), 1},
                      {platform::Value(" 2x"), 2},
                      {platform::Value("two"), 0},
                      {platform::Value(2.7), 2}};
  for (const Row& row : rows) {
    const platform::Value payload(platform::Dictionary{{"bindval", row.value}});
    EXPECT_EQ(Bind::bindvalOf(&payload), row.bindval) << platform::describe(&row.value);
  }
  // A payload that is not a dictionary, or null, gives 0, which leads to the tip.
  const platform::Value list(platform::Array{platform::Value(1)});
  EXPECT_EQ(Bind::bindvalOf(&list), 0);
  EXPECT_EQ(Bind::bindvalOf(nullptr), 0);
}

// ---- the direct binding -----------------------------------------------------------

TEST_F(UserCenterBindTest, ADirectBindingFollowsUpByTypeAtOnce) {
  // logins, binds and refreshes count the posted notifications; windowGone says whether the login
  // window closed; heard lists what the game is told.
  struct Row {
    long long type;
    std::vector<std::string> below;
    int logins, binds, refreshes;
    bool windowGone;
    std::string top;  // class on top while the window stays
    std::vector<std::string> heard;
  };
  const std::string bound = std::string("bindUid ") + kMasterUid + " 1";
  // Type 1 reports a login and closes the window; type 2 reports a bind and closes it; type 0
  // opens the account centre with type 1; type 4 pops back to More and posts a refresh when More
  // is below, and otherwise stays on the binding screen.
  const Row rows[] = {
      {1,
       {"GuestTipViewController"},
       1,
       0,
       0,
       true,
       "",
       {std::string("loginUid ") + kMasterUid + " type=1"}},
      {2, {"GuestTipViewController"}, 0, 1, 0, true, "", {bound}},
      {0, {"UserCenterViewController"}, 0, 1, 0, false, "AccountUserCenterViewController", {bound}},
      {4,
       {"UserCenterMoreViewController", "UserCenterViewController"},
       0,
       1,
       1,
       false,
       "UserCenterMoreViewController",
       {bound}},
      {4, {"UserCenterViewController"}, 0, 1, 0, false, "UserCenterBindViewController", {bound}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + " over " + row.below.front());
    transport->script("v2/user/ckMaster", {ScriptedTransport::accepted({{"bindval", 2}})});
    transport->script("v2/auth/bindMaster", {ScriptedTransport::accepted(masterPayload())});
    // The counters are built per row, so each starts at zero.
    Posted logins(kConstLogin), binds(kConstBind), refreshes("refreshDataAfterBind");
    game->heard.clear();
    {
      auto screen = showBind(row.type, row.below);
      fill(*screen, kEmail, kPassword);
      submit(*screen);
    }
    EXPECT_EQ(logins.count, row.logins);
    EXPECT_EQ(binds.count, row.binds);
    EXPECT_EQ(refreshes.count, row.refreshes);
    EXPECT_EQ(game->heard.names(), row.heard);
    EXPECT_EQ(!overlayShown(), row.windowGone);
    EXPECT_EQ(sim.findByText("Loading..."), nullptr);
    EXPECT_EQ(sim.findByText("Bind successfully"), nullptr) << "no success box";
    if (!row.windowGone) {
      ASSERT_NE(navigation(), nullptr);
      EXPECT_EQ(navigation()->topViewController()->className(), row.top);
      if (row.top == "AccountUserCenterViewController") {
        EXPECT_EQ(top()->type, 1);
      }
    }
    const auto current = User::sharedInstance().currentUser();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->uid().value_or(""), kMasterUid);
    // After binding, the current user is the master account without the typed password, and no
    // recent-account entry is added.
    EXPECT_FALSE(current->pwd().has_value()) << "the typed password is not kept";
    EXPECT_TRUE(User::sharedInstance().userList().empty()) << "the recent list is untouched";
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
    // The guest is restored without a token before the next row.
    User::sharedInstance().updateCurrentUser([] {
      auto guest = std::make_shared<CurUserModel>();
      guest->setUid(std::string(kGuestUid));
      guest->setIsGuest(true);
      return guest;
    }());
    resetTransport();
  }
}

// ---- refusals ---------------------------------------------------------------------

TEST_F(UserCenterBindTest, RefusalsShowInlineOnBothFieldsOfBothTrees) {
  // text is what both error labels show for the failing request.
  struct Row {
    ScriptedTransport::Reply check, bind;
    std::string text;
  };
  const auto road = ScriptedTransport::accepted({{"bindval", 2}});
  // A failure of either request shows kNoConnection; a check refusal shows the service's message;
  // bindMaster refusals 40001 and "40002" show kWrongAccount, and other codes show the service's
  // message.
  const Row rows[] = {
      {ScriptedTransport::failure(), road, kNoConnection},
      {ScriptedTransport::refusal(40001, "Unknown address"), road, "Unknown address"},
      {road, ScriptedTransport::refusal(40001, "Unknown address"), kWrongAccount},
      {road, ScriptedTransport::refusal("40002", "Wrong password"), kWrongAccount},
      {road, ScriptedTransport::refusal(40003, "Busy now"), "Busy now"},
      {road, ScriptedTransport::failure(), kNoConnection},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    transport->script("v2/user/ckMaster", {row.check});
    transport->script("v2/auth/bindMaster", {row.bind});
    auto screen = showBind(0);
    fill(*screen, kEmail, kPassword);
    submit(*screen);
    // Both the landscape and the portrait trees show the same refusal, and all four field boxes
    // are marked.
    EXPECT_EQ(screen->errorLabel->text(), row.text);
    EXPECT_EQ(screen->portraitErrorLabel->text(), row.text);
    for (ui::View* box : {screen->accountView.get(), screen->passwordView.get(),
                          screen->portraitAccountView.get(), screen->portraitPasswordView.get()}) {
      EXPECT_TRUE(marked(*box));
    }
    EXPECT_EQ(sim.findByText("Loading..."), nullptr);
    EXPECT_EQ(navigation()->topViewController(), screen.get());
    EXPECT_EQ(screen->accountTextField->text(), kEmail) << "the typed texts stay";
    // After 2 s the error text is cleared and the marks are removed.
    sim.advance(2.0);
    EXPECT_EQ(screen->portraitErrorLabel->text(), "");
    EXPECT_FALSE(marked(*screen->portraitPasswordView));
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
    resetTransport();
  }
}

TEST_F(UserCenterBindTest, ABindingAcceptedWithoutAnAccountKeepsTheGuest) {
  // The service accepted bindMaster but named no account to log in with:
  // nothing is bound, the guest stays logged in and nobody is told.
  const platform::Dictionary replies[] = {
      platform::Dictionary{},
      platform::Dictionary{{"user_data", platform::Dictionary{}}},
      platform::Dictionary{
          {"user_data", platform::Dictionary{{"username", kEmail}, {"isGuest", false}}}},
      platform::Dictionary{{"user_data", "not an object"}},
  };
  // Each reply lacks a usable user_data with a uid, so the guest's uid, guest flag and token must
  // all survive.
  for (const platform::Dictionary& data : replies) {
    SCOPED_TRACE(platform::Value(data).description());
    transport->script("v2/user/ckMaster", {ScriptedTransport::accepted({{"bindval", 2}})});
    transport->script("v2/auth/bindMaster", {ScriptedTransport::accepted(data)});
    Posted logins(kConstLogin);
    Posted binds(kConstBind);
    auto screen = showBind(1);
    fill(*screen, kEmail, kPassword);
    submit(*screen);
    EXPECT_EQ(transport->attempts("v2/auth/bindMaster"), 1u);
    EXPECT_EQ(User::sharedInstance().currentUser()->uid().value_or(""), kGuestUid);
    EXPECT_TRUE(User::sharedInstance().currentUser()->isGuest().value_or(false));
    EXPECT_EQ(User::sharedInstance().currentUser()->authToken().value_or(""), "session-guest");
    EXPECT_EQ(logins.count, 0);
    EXPECT_EQ(binds.count, 0);
    EXPECT_TRUE(overlayShown()) << "the window stays";
    EXPECT_EQ(navigation()->topViewController(), screen.get());
    EXPECT_FALSE(screen->portraitErrorLabel->text().empty()) << "the player is told";
    EXPECT_EQ(sim.findByText("Loading..."), nullptr);
    // Letting the error display run its course keeps its timer from reaching the next row.
    sim.advance(3.0);
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
    resetTransport();
  }
}

TEST_F(UserCenterBindTest, AnAddressThatFailsTheCheckMarksOnlyTheEmailAndSendsNothing) {
  auto screen = showBind(0);
  // Each address fails the format check on submit; only the e-mail boxes are marked, and no
  // request is sent, as attempts() == 0 confirms at the end.
  for (const char* email : {"a@bc", "player@", "no-at.example.com"}) {
    SCOPED_TRACE(email);
    fill(*screen, email, kPassword);
    submit(*screen);
    EXPECT_EQ(screen->portraitErrorLabel->text(), "Please use the correct email format!");
    EXPECT_TRUE(marked(*screen->accountView));
    EXPECT_TRUE(marked(*screen->portraitAccountView));
    EXPECT_FALSE(marked(*screen->passwordView));
    sim.advance(2.0);
  }
  EXPECT_EQ(transport->attempts(), 0u);
}

TEST_F(UserCenterBindTest, ASessionEndedLogsOutAndTellsTheGameUnlessItNeverHeardOfTheLogin) {
  // The forced-logout alert comes through the alerts hand-over.
  const test_support::HandOverScope handOverScope(orvelsUiHandOvers());
  // The login-time tip's road (type 1) comes before the game hears of the
  // guest's login; the guest centre and the purchase tip come after.
  struct Row {
    long long type;
    bool onBind;  // the refusal answers bindMaster (else ckMaster)
    int logouts;
  };
  // Type 1 runs before the game has heard of the login (setIsLoginAnnounced(false)), so its forced
  // logout is neither posted nor reported; types 0 and 2 are announced and report it once.
  const Row rows[] = {{1, false, 0}, {1, true, 0}, {0, false, 1}, {2, true, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + (row.onBind ? " bindMaster" : " ckMaster"));
    User::sharedInstance().setIsLoginAnnounced(row.type != 1);
    // Code 40007 is the refusal that raises the forced-logout alert, showing the service's message
    // plus "Please login again!" and leaving the inline error empty.
    const auto ended = ScriptedTransport::refusal(40007, "Session over");
    // With onBind set, the check passes with bindval 2, so the refusal comes from bindMaster
    // instead.
    transport->script("v2/user/ckMaster",
                      {row.onBind ? ScriptedTransport::accepted({{"bindval", 2}}) : ended});
    transport->script("v2/auth/bindMaster", {ended});
    Posted logouts(kConstLogout);
    game->heard.clear();
    auto screen = showBind(row.type);
    fill(*screen, kEmail, kPassword);
    submit(*screen);
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->tag(), kForcedLogoutAlertTag);
    EXPECT_EQ(alert()->tipTextView()->text(), "Session over\nPlease login again!");
    EXPECT_EQ(screen->portraitErrorLabel->text(), "");
    // Confirming the alert closes the login window and leaves no current user with a uid.
    ASSERT_TRUE(sim.tap(*alert()->confirmBtn()));
    sim.runUntilIdle();
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(logouts.count, row.logouts);
    EXPECT_EQ(game->heard.count("userLogout"), static_cast<std::size_t>(row.logouts));
    EXPECT_FALSE(User::sharedInstance().currentUser() &&
                 User::sharedInstance().currentUser()->uid().has_value());
    auto guest = std::make_shared<CurUserModel>();
    guest->setUid(std::string(kGuestUid));
    guest->setIsGuest(true);
    User::sharedInstance().updateCurrentUser(guest);
    resetTransport();
  }
}

// ---- close, switch, back ----------------------------------------------------------

TEST_F(UserCenterBindTest, CloseByType) {
  // windowGone and heard depend on the type, and for type 4 also on what lies below the binding
  // screen.
  struct Row {
    long long type;
    std::vector<std::string> below;
    bool windowGone;
    std::vector<std::string> heard;
  };
  // Closing on type 1 completes the guest's login (reported as type 0 and posted); types 0 and 2
  // close silently; type 4 stays in the window.
  const Row rows[] = {
      {0, {"UserCenterViewController"}, true, {}},
      {1, {"GuestTipViewController"}, true, {std::string("loginUid ") + kGuestUid + " type=0"}},
      {2, {"GuestTipViewController"}, true, {}},
      {4, {"UserCenterMoreViewController", "UserCenterViewController"}, false, {}},
      {4, {"UserCenterViewController"}, false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + " over " + row.below.front());
    Posted logins(kConstLogin);
    game->heard.clear();
    // The weak pointer shows whether the navigation stack still holds the binding screen after
    // close.
    std::weak_ptr<Bind> weak;
    {
      auto screen = showBind(row.type, row.below);
      weak = screen;
      screen->action("actionOnCloseBtn:")(nullptr);
      sim.runUntilIdle();
    }
    EXPECT_EQ(!overlayShown(), row.windowGone);
    EXPECT_EQ(game->heard.names(), row.heard);
    EXPECT_EQ(logins.count, row.type == 1 ? 1 : 0);
    if (!row.windowGone) {
      // Type 4 over More pops back to More and releases the binding screen; with only the centre
      // below, the binding screen stays on top.
      const std::string expected =
          row.below.size() > 1 ? row.below.front() : "UserCenterBindViewController";
      EXPECT_EQ(navigation()->topViewController()->className(), expected);
      EXPECT_EQ(weak.expired(), row.below.size() > 1);
    } else {
      EXPECT_TRUE(weak.expired());
    }
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
  }
}

TEST_F(UserCenterBindTest, SwitchAccountLogsOutAndTellsTheGameExceptOnTheLoginTipsRoad) {
  // Every type marks the logout as made by the user and ends the login; only type 1 posts and
  // reports nothing.
  for (long long type : {0LL, 1LL, 2LL, 4LL}) {
    SCOPED_TRACE(type);
    auto guest = std::make_shared<CurUserModel>();
    guest->setUid(std::string(kGuestUid));
    guest->setIsGuest(true);
    User::sharedInstance().updateCurrentUser(guest);
    User::sharedInstance().setIsLogoutByUser(false);
    Posted logouts(kConstLogout);
    game->heard.clear();
    showBind(type)->action("actionOnSwitchAccountBtn:")(nullptr);
    sim.runUntilIdle();
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(User::sharedInstance().isLogoutByUser());
    EXPECT_FALSE(User::sharedInstance().isLogined());
    EXPECT_EQ(logouts.count, type == 1 ? 0 : 1);
    EXPECT_EQ(game->heard.count("userLogout"), type == 1 ? 0u : 1u);
  }
}

TEST_F(UserCenterBindTest, RegisterAndForgotPasswordHandOnTheType) {
  struct Row {
    long long type, handedOn;
  };
  // Type 0 is handed on as 3 and the others unchanged, for both register and forgot password.
  const Row rows[] = {{0, 3}, {1, 1}, {2, 2}, {4, 4}};
  for (const Row& row : rows) {
    for (const char* action : {"actionOnRegisterBtn:", "actionOnForgetPasswordBtn:"}) {
      SCOPED_TRACE(std::to_string(row.type) + " " + action);
      auto screen = showBind(row.type);
      fill(*screen, kEmail, kPassword);
      screen->action(action)(nullptr);
      ASSERT_NE(top(), nullptr);
      EXPECT_EQ(top()->name, std::string(action) == "actionOnRegisterBtn:"
                                 ? "UserCenterRegisterViewController"
                                 : "BindAccountViewController");
      EXPECT_EQ(top()->type, row.handedOn);
      EXPECT_EQ(top()->account, "-") << "nothing typed is handed on";
      OrvelsWindow::sharedInstance().dissmissWindow();
      sim.runUntilIdle();
    }
  }
}

TEST_F(UserCenterBindTest, BackPopsToTheOpener) {
  std::weak_ptr<Bind> weak;
  {
    auto screen = showBind(0);
    weak = screen;
    screen->action("actionOnBackBtn:")(nullptr);
    sim.runUntilIdle();
  }
  // Back pops the binding screen and releases it while the window stays, leaving the opener on
  // top.
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(overlayShown());
  EXPECT_EQ(navigation()->topViewController()->className(), "UserCenterViewController");
}

// ---- the form ---------------------------------------------------------------------

TEST_F(UserCenterBindTest, TheSubmitButtonWaitsForAnAddressAndSixCharacters) {
  auto screen = showBind(0);
  EXPECT_FALSE(screen->bindBtn->isEnabled());
  EXPECT_FALSE(screen->portraitBindBtn->isEnabled());
  // The button needs a non-empty account and a password of at least six characters; "x" counts as
  // an account here because the address format is checked only on submit.
  fill(*screen, "x", "12345");
  EXPECT_FALSE(screen->portraitBindBtn->isEnabled());
  fill(*screen, "x", "123456");
  EXPECT_TRUE(screen->bindBtn->isEnabled());
  EXPECT_TRUE(screen->portraitBindBtn->isEnabled());
  EXPECT_EQ(screen->portraitAccountTextField->text(), "x") << "mirrored";
  EXPECT_EQ(screen->bindBtn->currentTitle(), "Bind & Claim Rewards!");
  // The landscape button keeps its title and a border 1 wide.
  EXPECT_EQ(screen->bindBtn->layer().borderWidth, 1);
}

TEST_F(UserCenterBindTest, OnlyTheLandscapePasswordFieldTakesASingleSpace) {
  auto screen = showBind(0);
  const std::pair<ui::TextField*, bool> rows[] = {{screen->accountTextField.get(), false},
                                                  {screen->portraitAccountTextField.get(), false},
                                                  {screen->passwordTextField.get(), true},
                                                  {screen->portraitPasswordTextField.get(), false}};
  // A single space at the start is refused by three fields and taken only by the landscape
  // password field, while a letter is taken by all four.
  for (const auto& [field, accepted] : rows) {
    EXPECT_EQ(screen->textField(*field, {0, 0}, " "), accepted);
    EXPECT_TRUE(screen->textField(*field, {0, 0}, "a"));
  }
  screen->accountTextField->setText(std::string(50, 'a'));
  // At 50 characters an insertion at the end is refused, but replacing one character is still
  // allowed.
  EXPECT_FALSE(screen->textField(*screen->accountTextField, {50, 0}, "a")) << "the cap is 50";
  EXPECT_TRUE(screen->textField(*screen->accountTextField, {0, 1}, "b"));
}

TEST_F(UserCenterBindTest, TheBrandingFollowsTheStyleSwitch) {
  for (bool hide : {false, true}) {
    SCOPED_TRACE(hide);
    // The "isBrandingHide" resource hides both logos and empties the portrait "more" label, while
    // the titles stay the same.
    installResources(platform::Dictionary{{"isBrandingHide", hide}});
    auto screen = showBind(0);
    EXPECT_EQ(screen->velmoraLogo->isHidden(), hide);
    EXPECT_EQ(screen->velmoraLogo2->isHidden(), hide);
    EXPECT_EQ(screen->portraitMoreLabel->text().empty(), hide);
    EXPECT_EQ(screen->guestTipLabel->text(), "Bind Your Account!");
    EXPECT_EQ(screen->portraitTitleLabel->text(), "Bind Account");
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
  }
}

}  // namespace
}  // namespace sdk::account_test
