// The tag-200 alert: its OK logs the player out (session cleared, floating
// button dismissed, window dismissed, HUDs hidden, one "CONST_LOGOUT" that
// the game hears as userLogout), after the delegate's alertDidDismiss and the
// removal; nothing is posted when nobody is logged in; a row-form alert with
// tag 200 does nothing special; and the manager's alert hand-over shows it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "overlay_test_support.h"
#include "platform/widgets/progress_hud.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/core/session/user.h"
#include "sdk/include/virnel_login_callback.h"
#include "sdk/ui/orvels_alert_view.h"
#include "sdk/ui/orvels_ui_hand_overs.h"
#include "sdk/ui/orvels_window.h"
#include "tests/support/hand_over_scope.h"
#include "tests/support/recording_hand_overs.h"

namespace sdk {
namespace {

using namespace ui_test;
using platform::widgets::ProgressHUD;

// The game's login callback object.
class GameLogin : public VirnelLoginCallback {
 public:
  // bindUid and unBindUid are left empty; only userLogout is counted, so each test can assert
  // exactly how many logouts reached the game.
  void bindUid(const std::string&, const std::string&, long long) override {}
  void unBindUid(const std::string&, const std::string&, long long) override {}
  void userLogout() override { ++logouts; }
  int logouts = 0;
};

// Records the order of what happens around the OK.
class OrderDelegate : public OrvelsAlertViewDelegate {
 public:
  void orvelsAlertView(OrvelsAlertView&, long) override { events.push_back("clicked"); }
  // The event text records what holds at the moment the delegate is told. " on screen" means the
  // alert is still attached, and " logged in" means the session is still live. The first test
  // expects both, which proves the delegate hears before the removal and the logout.
  void alertDidDismiss(OrvelsAlertView& alertView) override {
    events.push_back(std::string("didDismiss") + (alertView.superview() ? " on screen" : "") +
                     (User::sharedInstance().isLogined() ? " logged in" : ""));
  }
  std::vector<std::string> events;
};

class ForcedLogoutTest : public ::testing::Test {
 protected:
  // Setup runs in this order: launch the game, register gameLogin so userLogout reaches it,
  // install the hand-overs, then start recording. The dismissMenu calls and the CONST_LOGOUT posts
  // share one `events` vector, so their relative order is checked too.
  void SetUp() override {
    allowEveryOrientation();
    ASSERT_TRUE(sim.launch(game));
    sim.runUntilIdle();
    TolvennCallbackHelper::sharedInstance().setLoginDelegate(gameLogin);
    // The UI foundation's overlay and alerts, a recording screen coordinator.
    HandOverSet set = orvelsUiHandOvers();
    // The recording fake's screen coordinator takes the place of the real one, so its dismissMenu
    // call shows up through `fakes.calls`.
    set.screens = fakes.screens;
    handOverScope.install(set);
    fakes.calls.listener = [this](const test_support::HandOverCalls::Call& call) {
      if (call.name == "dismissMenu") events.push_back("dismissMenu");
    };
    // At post time the observer notes whether the overlay window is still shown and whether any
    // HUD remains on the game's window. A bare "CONST_LOGOUT" entry therefore proves the window
    // and the HUDs went first.
    logouts = platform::NotificationCenter::defaultCenter().addObserver(
        "CONST_LOGOUT", [this](const platform::Notification&) {
          events.push_back(std::string("CONST_LOGOUT") +
                           (OrvelProduct::sharedInstance().hasShowLogin() ? " window shown" : "") +
                           (ProgressHUD::HUDCountForView(*game->window()) > 0 ? " HUD" : ""));
        });
  }

  // The uid, the token and the announced flag are set before the ASSERT checks that isLogined
  // agrees. The second test shows the flag stays true even after the uid is cleared.
  void logIn() {
    auto user = std::make_shared<CurUserModel>();
    user->setUid("90001");
    user->setToken("token-90001");
    User::sharedInstance().updateCurrentUser(user);
    User::sharedInstance().setIsLoginAnnounced(true);  // the game was told of it
    ASSERT_TRUE(User::sharedInstance().isLogined());
  }

  // A stack is shown, a purchase HUD lies on the game's window.
  void showStackAndHUD() {
    // Simulated time advances 0.3 s after the stack is shown, before anything queries the overlay.
    // The HUD goes on the game's window, not the overlay's, so later counts show whether the
    // logout reached the game's window.
    OrvelsWindow::sharedInstance().showWithRootViewController(std::make_shared<ButtonScreen>());
    sim.advance(0.3);
    ProgressHUD::showHUDAddedTo(*game->window(), false);
  }

  // The tag selects the forced-logout behaviour. runUntilIdle makes sure the alert is attached to
  // the key window before any test taps it.
  ui::Ref<OrvelsAlertView> showForcedLogoutAlert() {
    auto alert =
        OrvelsAlertView::initWithTitle("Message", "Session expired\nPlease login again!", "OK");
    alert->setTag(kForcedLogoutAlertTag);
    alert->OnKeyWindowshow();
    sim.runUntilIdle();
    return alert;
  }

  ui::Simulator sim{ui::SimulatedDevice::iPhone8(), anyOrientation()};
  std::shared_ptr<Game> game = std::make_shared<Game>();
  std::shared_ptr<GameLogin> gameLogin = std::make_shared<GameLogin>();
  std::vector<std::string> events;
  platform::NotificationCenter::Token logouts;
  test_support::RecordingHandOvers fakes;

  // Last: the hand-overs go before the fixture's other members.
  test_support::HandOverScope handOverScope;
};

TEST_F(ForcedLogoutTest, OkLogsTheLoggedInPlayerOutInOrder) {
  logIn();
  showStackAndHUD();
  auto delegate = std::make_shared<OrderDelegate>();
  auto alert = showForcedLogoutAlert();
  alert->setDelegate(delegate);
  // With a stack shown, the key window is the overlay's login window. Dismissing that window as
  // part of the logout could carry the alert away, so the test also checks the alert is detached.
  ASSERT_EQ(alert->window(), OrvelsWindow::sharedInstance().loginWindow());

  ASSERT_TRUE(sim.tap(*alert->confirmBtn()));
  sim.runUntilIdle();

  EXPECT_EQ(delegate->events, std::vector<std::string>{"didDismiss on screen logged in"})
      << "the delegate first, while the alert is on screen and the player logged in";
  EXPECT_EQ(alert->superview(), nullptr);
  User& user = User::sharedInstance();
  EXPECT_TRUE(user.isLogoutByUser());
  EXPECT_FALSE(user.isLogined());
  // currentUser() is still non-null after the logout; only its uid is cleared.
  EXPECT_FALSE(user.currentUser()->uid().has_value()) << "session cleared";
  EXPECT_EQ(events, (std::vector<std::string>{"dismissMenu", "CONST_LOGOUT"}))
      << "floating button dismissed, then one CONST_LOGOUT after the window and the HUDs";
  EXPECT_FALSE(OrvelProduct::sharedInstance().hasShowLogin());
  // Once the overlay is dismissed, the game's window is key again.
  EXPECT_TRUE(game->window()->isKeyWindow());
  EXPECT_EQ(ProgressHUD::HUDCountForView(*game->window()), 0);
  EXPECT_EQ(gameLogin->logouts, 1) << "the game hears userLogout";
}

TEST_F(ForcedLogoutTest, TheServiceEndedSessionStillCountsAsLoggedIn) {
  // The manager clears the uid when the service answers 40007 and then shows
  // the alert: the login flag still says a player is logged in.
  logIn();
  User::sharedInstance().currentUser()->setUid(std::nullopt);
  auto alert = showForcedLogoutAlert();
  ASSERT_TRUE(sim.tap(*alert->confirmBtn()));
  // There is no runUntilIdle after the tap here, so the whole logout runs synchronously inside the
  // tap.
  EXPECT_EQ(events, (std::vector<std::string>{"dismissMenu", "CONST_LOGOUT"}));
  EXPECT_EQ(gameLogin->logouts, 1);
}

// With nobody logged in, the tear-down still happens: dismissMenu is recorded, the window closes
// and the HUD goes. Only the CONST_LOGOUT post and userLogout are skipped.
TEST_F(ForcedLogoutTest, NobodyLoggedInDismissesWithoutPostingALogout) {
  showStackAndHUD();
  auto alert = showForcedLogoutAlert();
  ASSERT_TRUE(sim.tap(*alert->confirmBtn()));
  sim.runUntilIdle();
  EXPECT_EQ(alert->superview(), nullptr);
  EXPECT_FALSE(OrvelProduct::sharedInstance().hasShowLogin()) << "the window is dismissed";
  EXPECT_EQ(ProgressHUD::HUDCountForView(*game->window()), 0);
  EXPECT_EQ(events, std::vector<std::string>{"dismissMenu"}) << "no CONST_LOGOUT";
  EXPECT_EQ(gameLogin->logouts, 0) << "no logout without a login";
}

// A one-button alert with another tag and a row-form alert with tag 200 are tapped in turn. An
// empty event log means not even dismissMenu ran. The remaining HUD and the still-shown window
// confirm nothing was torn down.
TEST_F(ForcedLogoutTest, OtherTagsAndTheRowFormDoNotLogOut) {
  logIn();
  showStackAndHUD();
  auto plain = OrvelsAlertView::initWithTitle("Message", "text", "OK");
  plain->setTag(kOrvelsAlertTagPasswordChanged);
  plain->OnKeyWindowshow();
  auto row = OrvelsAlertView::initWithTitle("Message", "text", {}, {"OK"});
  row->setTag(kForcedLogoutAlertTag);
  row->OnKeyWindowshow();
  sim.runUntilIdle();
  ASSERT_TRUE(sim.tap(*row->confirmBtn()));
  ASSERT_TRUE(sim.tap(*plain->confirmBtn()));
  EXPECT_EQ(row->superview(), nullptr);
  EXPECT_EQ(plain->superview(), nullptr);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(User::sharedInstance().isLogined());
  EXPECT_TRUE(OrvelProduct::sharedInstance().hasShowLogin());
  EXPECT_EQ(ProgressHUD::HUDCountForView(*game->window()), 1);
}

// The manager's hand-over takes a title, a message, a button title and a tag. With no stack shown,
// the alert lands on the game's window. The literal 200 pins the value of kForcedLogoutAlertTag.
TEST_F(ForcedLogoutTest, TheManagersAlertHandOverShowsTheThemedAlert) {
  logIn();
  HandOvers::alerts().showAlert(
      {"Message", "Session expired\nPlease login again!", "OK", kForcedLogoutAlertTag});
  sim.runUntilIdle();
  auto alerts = ui::findViewsOfType<OrvelsAlertView>();
  ASSERT_EQ(alerts.size(), 1u);
  OrvelsAlertView& alert = *alerts[0];
  EXPECT_EQ(alert.superview(), game->window()) << "on the current window";
  EXPECT_EQ(alert.tag(), 200);
  EXPECT_EQ(alert.titleLab()->text(), "Message");
  EXPECT_EQ(alert.tipTextView()->text(), "Session expired\nPlease login again!");
  EXPECT_EQ(alert.confirmBtn()->currentTitle(), "OK");
  ASSERT_TRUE(sim.tap(*alert.confirmBtn()));
  EXPECT_EQ(events, (std::vector<std::string>{"dismissMenu", "CONST_LOGOUT"}));
  EXPECT_EQ(gameLogin->logouts, 1);
}

// hideAllHUDs clears the current window, which is the overlay's login window while a stack is
// shown. definesPresentationContext sets the flag on that window's root view controller.
TEST_F(ForcedLogoutTest, TheOtherHandOversReachTheOverlayAndTheHUDs) {
  OrvelsWindow::sharedInstance().showWithRootViewController(std::make_shared<ButtonScreen>());
  sim.advance(0.3);
  ui::Window* screenWindow = OrvelsWindow::sharedInstance().loginWindow();
  ProgressHUD::showHUDAddedTo(*screenWindow, false);
  HandOvers::alerts().hideAllHUDs();
  EXPECT_EQ(ProgressHUD::HUDCountForView(*screenWindow), 0) << "the current window's HUDs";
  HandOvers::overlay().definesPresentationContext();
  EXPECT_TRUE(screenWindow->rootViewController()->definesPresentationContext());
  HandOvers::overlay().dissmissWindow();
  EXPECT_FALSE(OrvelProduct::sharedInstance().hasShowLogin());
}

}  // namespace
}  // namespace sdk
