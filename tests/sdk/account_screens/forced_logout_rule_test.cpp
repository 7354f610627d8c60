// The forced logout (40007) as one rule across every place that can receive
// it: each caller against three sessions - a login the game was told of, the
// guest behind the login-time binding tip (logged in, not yet announced) and
// nobody logged in. For each: whether the forced-logout alert shows, the uid
// before and after its OK, the "CONST_LOGOUT" posts, the game's userLogout
// calls and whether a running countdown goes on. Register mode, the e-mail
// login and the automatic login never show it.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account_screen_fixture.h"
#include "platform/storekit/sk_payment_queue.h"
#include "platform/ui/simulator/view_query.h"
#include "platform/widgets/progress_hud.h"
#include "sdk/account_screens/account_delete_view_controller.h"
#include "sdk/account_screens/bind_account_second_view_controller.h"
#include "sdk/account_screens/bind_account_view_controller.h"
#include "sdk/account_screens/change_password_view_controller.h"
#include "sdk/account_screens/login_view_controller.h"
#include "sdk/account_screens/user_center_bind_view_controller.h"
#include "sdk/account_screens/user_center_register_view_controller.h"
#include "sdk/core/config/product_parame.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/core/session/game_role_info.h"
#include "sdk/purchases/iap_purchase_flow.h"
#include "sdk/ui/orvels_alert_view.h"
#include "sdk/ui/orvels_ui_hand_overs.h"
#include "sdk/ui/time_count_manager.h"
#include "tests/support/hand_over_scope.h"
#include "tests/support/recording_game.h"

namespace sdk::account_test {
namespace {

// The address stored on every session by enter() and typed into the step-1 and login screens, so
// each scripted refusal answers a request for a known account.
constexpr const char* kEmail = "player@example.com";
constexpr const char* kUid = "7001";
// The message every row's refusal carries; a shown alert must read it followed by "\nPlease login
// again!".
constexpr const char* kEnded = "Signed in elsewhere";

// The enumerators double as indexes into Caller::shows and kSessionNames, so all three must stay
// in the same order.
enum Session { kAnnounced, kTypeOneRoad, kNobody };
constexpr std::array<Session, 3> kSessions{kAnnounced, kTypeOneRoad, kNobody};
const char* const kSessionNames[] = {"announced login", "type-1 road", "nobody logged in"};

class ForcedLogoutRuleTest;

// One place that receives a 40007: what it does to get it, and what the rule
// says it does with it.
struct Caller {
  // Goes into the SCOPED_TRACE together with the session name, so a failing assertion names its
  // row.
  const char* name;
  // The test scripts a 40007 refusal for this path only, so any other request the row sends gets
  // the transport's default answer.
  const char* path;  // the request the 40007 answers
  // Receives the running fixture by reference, because the table is static and built once, while
  // each row must drive the current test's simulator and transport.
  std::function<void(ForcedLogoutRuleTest&, Session)> run;
  // Indexed by Session: for example {true, true, false} expects the alert for the announced login
  // and the type-1 road, and none when nobody is logged in.
  std::array<bool, 3> shows;  // the alert, per session
  // When true, the uid must already be empty while the alert shows; otherwise it must still equal
  // the uid read before the caller ran.
  bool clearsUidAtOnce = false;
  // When set, timeIsCounting on this slot must be true both while the alert shows and after its
  // OK.
  std::optional<std::int64_t> countdown;  // the slot of a countdown it starts
};

// Runs every row in one process, so reset() has to clear all the state a row leaves behind before
// the next one starts.
class ForcedLogoutRuleTest : public AccountScreenTest {
 protected:
  void SetUp() override {
    // Runs the shared account fixture first, so the simulator, the transport and the overlay
    // window exist before this fixture adds to them.
    AccountScreenTest::SetUp();
    // The store sells the shipped products (the order creation row).
    std::filesystem::copy_file(
        std::filesystem::path(std::getenv("SDK_SOURCE_DIR")) / "resources" /
            "StoreKitConfiguration.plist",
        platform::Sandbox::directory() / "HostApp.app" / "StoreKitConfiguration.plist",
        std::filesystem::copy_options::overwrite_existing);
    // Gives the order-creation row a payment queue that holds nothing from earlier tests.
    platform::storekit::SKPaymentQueue::resetDefaultQueueForTesting();
    HandOverSet set = orvelsUiHandOvers();
    set.purchases = std::make_shared<IAPPurchaseFlow>();
    // Installs the UI hand-overs with an IAPPurchaseFlow as the purchase hand-over, so
    // PelnorManager's order creation goes through it to v2/auth/createOrder.
    handOverScope.install(set);
    // With game_ as the login delegate, the userLogout calls that follow an OK are recorded in
    // game_->heard, which the rule checks.
    TolvennCallbackHelper::sharedInstance().setLoginDelegate(game_);
  }
  // Clears alerts, countdowns, the overlay, the transport and the user, so the next test starts
  // quiet as well.
  void TearDown() override { reset(); }

 public:
  // The session the caller meets.
  static void enter(Session session) {
    // The user is stored in full for every session; kNobody logs it out again afterwards rather
    // than storing nothing.
    User& store = User::sharedInstance();
    auto user = std::make_shared<CurUserModel>();
    user->setUid(std::string(kUid));
    user->setAccount(std::string(kEmail));
    user->setAuthToken(std::string("session-7001"));
    user->setToken(std::string("tok-7001"));
    user->setPwd(std::string("secret1"));
    // Only the type-1 road is a guest, since it stands for the guest behind the login-time binding
    // tip.
    user->setIsGuest(session == kTypeOneRoad);
    store.updateCurrentUser(user);
    // Starts from false, so the test can see it turn true once the alert's OK logs the user out.
    store.setIsLogoutByUser(false);
    if (session == kNobody) store.logoutCurUser();
    // The flag that decides the announcement: kAnnounced gets it, while kTypeOneRoad is logged in
    // without it, which is why OK then posts no CONST_LOGOUT and calls no userLogout.
    store.setIsLoginAnnounced(session == kAnnounced);
  }

  // The screen as the root of the overlay.
  template <class T>
  std::shared_ptr<T> open(const std::string& name, long long type = 0,
                          const std::string& text = "") {
    ScreenRequest request;
    request.type = type;
    request.text = text;
    // The factory builds the screen from its class name, and the request's type and text reach the
    // screen through it.
    auto screen = std::dynamic_pointer_cast<T>(SdkScreens::shared().make(name, request));
    EXPECT_NE(screen, nullptr) << name;
    OrvelsWindow::sharedInstance().showWithRootViewController(screen);
    // Lets the window appear, then advances the manual clock through the fade-in, so the screen is
    // fully shown before a row triggers its action.
    sim.runUntilIdle();
    sim.advance(OrvelsWindow::kFadeInDuration);
    return screen;
  }

  // The registration screen: register mode (type 0), or binding for the
  // guest of the session (type 1 behind the login-time tip, else 2).
  std::shared_ptr<UserCenterRegisterViewController> openRegistration(bool binding,
                                                                     Session session) {
    auto screen = open<UserCenterRegisterViewController>(
        "UserCenterRegisterViewController", binding ? (session == kTypeOneRoad ? 1 : 2) : 0);
    screen->accountTextField->setText("new@example.com");
    screen->passwordTextField->setText("secret1");
    screen->codeTextField->setText("123456");
    // Reporting the change makes the screen recompute its buttons from the filled fields, as the
    // step-2 tests show for Submit.
    screen->actionOnTextFieldChanged(screen->accountTextField.get());
    return screen;
  }

  std::shared_ptr<UserCenterBindViewController> openBinding(Session session) {
    // Type 1 for the type-1 road, else 0.
    auto screen = open<UserCenterBindViewController>("UserCenterBindViewController",
                                                     session == kTypeOneRoad ? 1 : 0);
    screen->accountTextField->setText("new@example.com");
    // Each field's change is reported on its own, right after it is set.
    screen->actionOnTextFieldChanged(screen->accountTextField.get());
    screen->passwordTextField->setText("secret1");
    screen->actionOnTextFieldChanged(screen->passwordTextField.get());
    return screen;
  }

  void tapAction(platform::ui::ViewController& screen, const std::string& action) {
    // Calls the action directly rather than tapping, so a row does not depend on where the button
    // is on screen.
    screen.action(action)(nullptr);
    // 0.1 s on the manual clock is enough for a scripted reply that has no delay to arrive and be
    // handled.
    sim.advance(0.1);
  }

  // Every alert on screen with the forced-logout tag.
  static std::vector<OrvelsAlertView*> forcedAlerts() {
    std::vector<OrvelsAlertView*> found;
    for (OrvelsAlertView* alert : ui::findViewsOfType<OrvelsAlertView>()) {
      // Filtering by tag keeps other alerts, such as a tag-100 code failure, out of the count.
      if (alert->tag() == kForcedLogoutAlertTag) found.push_back(alert);
    }
    return found;
  }

  // Back to a quiet state between rows.
  void reset() {
    // Removes every alert, not only the forced-logout one, since a row that expects no alert may
    // still leave another kind behind.
    for (OrvelsAlertView* alert : ui::findViewsOfType<OrvelsAlertView>()) {
      alert->removeFromSuperview();
    }
    // Cancels slots 0 to 3, so a countdown started by one row cannot make timeIsCounting true for
    // the next row checking the same slot.
    for (std::int64_t slot = 0; slot < 4; ++slot) {
      TimeCountManager::shareManager().cancelTimeCountWithType(slot);
    }
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
    // Advances three seconds so that delayed work left by the last row, such as timed error lines,
    // runs out before the next row.
    sim.advance(3);
    // A fresh transport drops any scripts still queued, such as the binding row's ckMaster reply,
    // so only the next row's refusal is scripted.
    transport = std::make_shared<ScriptedTransport>();
    OrvelsNetManager::sharedInstance().setTransport(transport);
    User::sharedInstance().logoutCurUser();
    // Empties the recorded calls, so the userLogout count starts at zero for each row.
    game_->heard.clear();
  }

  // Every caller; defined below, with the fixture's access.
  static const std::vector<Caller>& callers();

  std::shared_ptr<test_support::RecordingGame> game_ =
      std::make_shared<test_support::RecordingGame>();

  // Last: the hand-overs go before the fixture's other members.
  test_support::HandOverScope handOverScope;
};

// The table is built on the first call and reused for the rest of the process.
const std::vector<Caller>& ForcedLogoutRuleTest::callers() {
  using T = ForcedLogoutRuleTest;
  static const std::vector<Caller> table = {
      {"role report",
       "v2/auth/setGameRoleInfo",
       [](T&, Session) { PelnorManager::setRoleInfo(GameRoleInfo()); },
       {true, true, false},  // nobody logged in: nothing is sent
       true,
       std::nullopt},
      {"order creation",
       "v2/auth/createOrder",
       [](T&, Session) {
         auto param = std::make_shared<ProductParame>();
         // One of the products the StoreKit configuration copied in SetUp sells.
         param->productId = "velmora.sdktest.ios.pack1";
         PelnorManager::createIAPOrderWithParam(param);
       },
       {true, true, false},
       false,
       std::nullopt},  // nobody logged in: refused before ordering
      {"registration, bind mode: send code",
       "v2/user/sendCodeByEmail",
       [](T& t, Session s) { t.tapAction(*t.openRegistration(true, s), "actionOnCodeBtn:"); },
       {true, true, true},
       false,
       TimeCountManager::kBindRegister},
      {"registration, bind mode: bind",
       "v2/auth/bindMail",
       [](T& t, Session s) { t.tapAction(*t.openRegistration(true, s), "actionOnSureBtn:"); },
       {true, true, true},
       false,
       std::nullopt},
      {"forgot password, step 1",
       "v2/user/ckMaster",
       [](T& t, Session) {
         // Type 0 and no text: the forgot-password step 1 as it opens from the login screen.
         auto step = t.open<BindAccountViewController>("BindAccountViewController");
         step->accountTextField->setText(kEmail);
         t.tapAction(*step, "actionOnNextBtn:");
       },
       {true, true, false},
       false,
       std::nullopt},
      {"forgot password, step 2: send code",
       "v2/user/sendCodeByEmail",
       [](T& t, Session) {
         auto step =
             t.open<BindAccountSecondViewController>("BindAccountSecondViewController", 0, kEmail);
         t.tapAction(*step, "actionOnCodeBtn:");
       },
       {true, true, false},
       false,
       0},
      {"forgot password, step 2: reset",
       "v2/user/findPassByEmail",
       [](T& t, Session) {
         auto step =
             t.open<BindAccountSecondViewController>("BindAccountSecondViewController", 0, kEmail);
         step->codeTextField->setText("123456");
         step->passwordTextField->setText("newpass1");
         // Reporting the change lets Submit enable, so actionOnSureBtn reaches findPassByEmail.
         step->action("actionOnTextFieldChanged:")(step->passwordTextField.get());
         t.tapAction(*step, "actionOnSureBtn:");
       },
       {true, true, false},
       false,
       std::nullopt},
      {"binding screen: check",
       "v2/user/ckMaster",
       [](T& t, Session s) { t.tapAction(*t.openBinding(s), "actionOnBindBtn:"); },
       {true, true, true},
       false,
       std::nullopt},
      {"binding screen: bind",
       "v2/auth/bindMaster",
       [](T& t, Session s) {
         // A passing check with bindval 2 lets the binding screen go on to v2/auth/bindMaster, the
         // request this row refuses.
         t.transport->script("v2/user/ckMaster", {ScriptedTransport::accepted({{"bindval", 2}})});
         t.tapAction(*t.openBinding(s), "actionOnBindBtn:");
       },
       {true, true, true},
       false,
       std::nullopt},
      {"change password",
       "v2/auth/changePassword",
       [](T& t, Session) {
         auto screen = t.open<ChangePasswordViewController>("ChangePasswordViewController");
         screen->oldPasswordTextField->setText("secret1");
         screen->newlyPasswordTextField->setText("secret2");
         t.tapAction(*screen, "actionOnSureBtn:");
       },
       {true, true, true},
       false,
       std::nullopt},
      {"account deletion",
       "v2/auth/rmUser",
       [](T& t, Session) {
         // Answers every request whose path contains "user-center" with success and an empty data
         // dictionary, so the deletion screen's own request succeeds and only rmUser is refused.
         t.transport->scriptContaining(
             "user-center", {ScriptedTransport::json(platform::Value(platform::Dictionary{
                                {"success", true}, {"data", platform::Dictionary{}}}))});
         auto screen = t.open<AccountDeleteViewController>("AccountDeleteViewController");
         // Lets that reply be handled before the confirm is tapped.
         t.sim.advance(0.1);
         t.tapAction(*screen, "actionOnSureBtn:");
       },
       {true, true, true},
       false,
       std::nullopt},
      // Never.
      {"registration, register mode: send code",
       "v2/user/sendCodeByEmail",
       [](T& t, Session s) { t.tapAction(*t.openRegistration(false, s), "actionOnCodeBtn:"); },
       {false, false, false},
       false,
       TimeCountManager::kRegister},
      {"registration, register mode: register",
       "v2/user/registerUser",
       [](T& t, Session s) { t.tapAction(*t.openRegistration(false, s), "actionOnSureBtn:"); },
       {false, false, false},
       false,
       std::nullopt},
      {"e-mail login",
       "v2/user/loginByName",
       [](T& t, Session) {
         auto screen = t.open<LoginViewController>("LoginViewController");
         screen->accountTextField->setText(kEmail);
         screen->passwordTextField->setText("secret1");
         // Reports the change so the login button enables before it is tapped.
         screen->actionOnTextFieldChanged(screen->accountTextField.get());
         t.tapAction(*screen, "actionOnLoginBtn:");
       },
       {false, false, false},
       false,
       std::nullopt},
      {"automatic login",
       "v2/user/autoLogin",
       [](T& t, Session) {
         // Stores a remembered user and clears the logged-out-by-user flag; together these make
         // opening the login screen send v2/user/autoLogin.
         setLastUser("7002", "last@example.com", "0123456789", "secret1");
         User::sharedInstance().setIsLogoutByUser(false);
         t.open<LoginViewController>("LoginViewController");
         // Advances 3.2 s before the checks, so the autoLogin request the login screen sends has
         // been answered.
         t.sim.advance(3.2);
       },
       {false, false, false},
       false,
       std::nullopt},
  };
  return table;
}

TEST_F(ForcedLogoutRuleTest, EveryCallerInEverySession) {
  for (const Caller& caller : callers()) {
    for (const Session session : kSessions) {
      SCOPED_TRACE(std::string(caller.name) + ", " + kSessionNames[session]);
      // Resets before each row rather than after, so the first row of the first caller also starts
      // from a fresh transport.
      reset();
      // Scripted after reset, since reset replaces the transport.
      transport->script(caller.path, {ScriptedTransport::refusal(40007, kEnded)});
      enter(session);
      // For kNobody this is the uid of the logged-out user, which the rows that show no alert
      // compare against afterwards.
      const std::optional<std::string> uidAtStart = User::sharedInstance().currentUser()->uid();
      // Posted counts CONST_LOGOUT posts from here on, so the logout done inside enter() is not
      // counted.
      Posted logouts(kConstLogout);
      Posted purchaseFailures("CONST_IAP_FAIL");

      caller.run(*this, session);
      // Half a second covers the refusal and the alert it brings up.
      sim.advance(0.5);

      const bool shows = caller.shows[session];
      const auto alerts = forcedAlerts();
      // An ASSERT inside the loops ends the whole test on the first row whose alert count is
      // wrong.
      ASSERT_EQ(alerts.size(), shows ? 1u : 0u);
      if (caller.countdown) {
        EXPECT_TRUE(TimeCountManager::shareManager().timeIsCounting(*caller.countdown))
            << "the countdown goes on while the alert shows";
      }
      // Only order creation with a user logged in reaches the store, so only those rows check the
      // purchase-failure post and the HUD.
      if (std::string(caller.path) == "v2/auth/createOrder" && session != kNobody) {
        EXPECT_EQ(purchaseFailures.count, 1) << "the game still hears purchaseFail";
        // The progress HUD over the game's window must be gone as well.
        EXPECT_EQ(platform::widgets::ProgressHUD::HUDCountForView(*game->window()), 0);
      }
      if (!shows) {
        // No alert means the session is untouched: the uid stays as it was and no logout is
        // posted.
        EXPECT_EQ(User::sharedInstance().currentUser()->uid(), uidAtStart) << "nothing ended";
        EXPECT_EQ(logouts.count, 0);
        continue;
      }
      OrvelsAlertView& alert = *alerts.front();
      EXPECT_EQ(alert.tipTextView()->text(), std::string(kEnded) + "\nPlease login again!");
      EXPECT_EQ(alert.titleLab()->text(), "Message");
      // The role report alone expects nullopt here; every other caller keeps the uid until OK.
      EXPECT_EQ(User::sharedInstance().currentUser()->uid(),
                caller.clearsUidAtOnce ? std::nullopt : uidAtStart)
          << "only the role report clears the uid before OK";
      EXPECT_EQ(logouts.count, 0) << "nothing is announced before OK";

      // Taps the confirm button on screen, the way a player would end the session.
      ASSERT_TRUE(sim.tap(*alert.confirmBtn()));
      sim.runUntilIdle();
      // After OK, in every session that showed the alert, the user is logged out, marked as logged
      // out by the user, and the overlay is gone.
      EXPECT_FALSE(User::sharedInstance().currentUser()->uid().has_value());
      EXPECT_FALSE(User::sharedInstance().isLogined());
      EXPECT_TRUE(User::sharedInstance().isLogoutByUser());
      EXPECT_FALSE(overlayShown());
      // Worked example: kAnnounced expects one CONST_LOGOUT and one userLogout; kTypeOneRoad
      // expects none, though a user was logged in until OK.
      const int announced = session == kAnnounced ? 1 : 0;
      EXPECT_EQ(logouts.count, announced) << "a logout only for a login the game heard of";
      EXPECT_EQ(game_->heard.count("userLogout"), static_cast<std::size_t>(announced));
      // The alert's OK does not stop a countdown the caller started either.
      if (caller.countdown) {
        EXPECT_TRUE(TimeCountManager::shareManager().timeIsCounting(*caller.countdown))
            << "the countdown goes on after OK";
      }
    }
  }
}

// The session flag behind the rule: set where the game is told of a login,
// cleared by every logout of the session.
TEST_F(ForcedLogoutRuleTest, TheAnnouncementIsSetByTheLoginNoticeAndClearedAtLogout) {
  User& store = User::sharedInstance();
  // The type-1 road is logged in but not announced, so the flag starts false.
  enter(kTypeOneRoad);
  EXPECT_FALSE(store.isLoginAnnounced());
  // Posting CONST_LOGIN is what marks the login as announced; the store sets nothing by itself.
  platform::NotificationCenter::defaultCenter().post(kConstLogin);
  EXPECT_TRUE(store.isLoginAnnounced());
  // Logging the user out clears the flag again.
  store.logoutCurUser();
  EXPECT_FALSE(store.isLoginAnnounced());
  platform::NotificationCenter::defaultCenter().post(kConstLogout);  // stops the online report
}

}  // namespace
}  // namespace sdk::account_test
