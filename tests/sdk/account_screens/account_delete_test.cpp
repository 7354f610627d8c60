// The account-deletion screen on the scripted transport: the page road (an
// address given, or fetched from the gateway) pushes the web page and sends
// nothing; the direct road sends "v2/auth/rmUser" and, 2 s after the
// service accepted, logs the player out (recent list, keychain copy,
// window, "CONST_LOGOUT") whether or not the screen is still there; fetch
// failures, refusals, the ended session and closing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "account_screen_fixture.h"
#include "platform/foundation/io_queue.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/text/text_view.h"
#include "sdk/account_screens/account_delete_view_controller.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/ui/orvels_alert_view.h"
#include "sdk/ui/orvels_ui_hand_overs.h"
#include "sdk/ui/view_tools.h"
#include "tests/support/hand_over_scope.h"
#include "tests/support/recording_game.h"

namespace sdk::account_test {
namespace {

// The account SetUp logs in, which inRecentList looks for once a deletion has run.
constexpr const char* kEmail = "player@example.com";

// The web page screen as the deletion screen opens it: by name, with the
// address as the request's text.
class WebPageStandIn : public ui::ViewController {
 public:
  // SetUp registers this under the web page screen's name, so a push by the deletion screen makes
  // one of these carrying the request's text, and pushedPage can read it back.
  explicit WebPageStandIn(std::string address) : address(std::move(address)) {}
  std::string address;
};

// Wraps a dictionary as the scripted transport's JSON reply, which arrives after `delay` seconds
// of the simulator's clock; AnEmptyAddressIsFetchedFirst uses a 1.0 s delay to see the form hidden
// meanwhile.
ScriptedTransport::Reply gatewayReply(platform::Dictionary body, double delay = 0) {
  return ScriptedTransport::json(platform::Value(std::move(body)), delay);
}

class AccountDeleteTest : public AccountScreenTest {
 protected:
  void SetUp() override {
    AccountScreenTest::SetUp();
    handOverScope.install(orvelsUiHandOvers());
    // The login callbacks go to game_, whose `heard` record lets tests count "userLogout" and
    // "gameLogoutComplete".
    TolvennCallbackHelper::sharedInstance().setLoginDelegate(game_);
    SdkScreens::shared().registerScreen("UserCenterMoreViewController",
                                        [](const ScreenRequest& request) {
                                          return std::make_shared<WebPageStandIn>(request.text);
                                        });
    // Each test starts with a current user and a recent-list entry, so a deletion has a record to
    // remove.
    logIn("1001", kEmail);
  }
  // Dismissing the window and logging out leaves the shared window and user singletons empty for
  // the next test.
  void TearDown() override {
    OrvelsWindow::sharedInstance().dissmissWindow();
    User::sharedInstance().logoutCurUser();
  }

  // Makes the user both current and a recent-list entry, and clears the logout-by-user flag, so
  // TwoSecondsAfterTheDeletionThePlayerIsLoggedOut can see the deletion set it.
  static void logIn(const std::string& uid, const std::string& email) {
    auto user = std::make_shared<CurUserModel>();
    user->setUid(uid);
    user->setAccount(email);
    user->setAuthToken("session-" + uid);
    user->setIsGuest(false);
    User::sharedInstance().updateCurrentUser(user);
    User::sharedInstance().addUserToUserList(user);
    User::sharedInstance().setIsLogoutByUser(false);
  }

  // The tip content is the deletion page's address; an empty one makes the screen fetch it from
  // "user-center" first.
  std::shared_ptr<AccountDeleteViewController> open(const std::string& tipContent) {
    ScreenRequest request;
    request.text = tipContent;
    auto screen = std::dynamic_pointer_cast<AccountDeleteViewController>(
        SdkScreens::shared().make("AccountDeleteViewController", request));
    OrvelsWindow::sharedInstance().showWithRootViewController(screen);
    // Waiting out the fade-in lets the window take touches before a test acts on it.
    sim.advance(OrvelsWindow::kFadeInDuration);
    return screen;
  }

  // Calls the sure button's action directly with a null sender. The 0.1 s then lets a reply with
  // no delay arrive and be handled.
  void confirm(AccountDeleteViewController& screen) {
    screen.action("actionOnSureBtn:")(nullptr);
    sim.advance(0.1);
  }

  WebPageStandIn* pushedPage(AccountDeleteViewController& screen) const {
    auto* navigation = screen.navigationController();
    if (!navigation || navigation->viewControllers().size() != 2) return nullptr;
    return dynamic_cast<WebPageStandIn*>(navigation->viewControllers().back().get());
  }

  // Searches the simulator's views by class name; it is null while no alert is shown.
  OrvelsAlertView* alert() const {
    return dynamic_cast<OrvelsAlertView*>(sim.findByClass("OrvelsAlertView"));
  }
  // An empty string when there is no alert, so a comparison fails with a value rather than
  // dereferencing null.
  std::string alertText() const { return alert() ? alert()->tipTextView()->text() : ""; }

  // An entry without an account compares as "", so it never matches an email.
  static bool inRecentList(const std::string& email) {
    for (const auto& entry : User::sharedInstance().userList()) {
      if (entry->account().value_or("") == email) return true;
    }
    return false;
  }

  std::shared_ptr<test_support::RecordingGame> game_ =
      std::make_shared<test_support::RecordingGame>();

  // Last: the hand-overs go before the fixture's other members.
  test_support::HandOverScope handOverScope;
};

// ---- the page road ------------------------------------------------------------------

TEST_F(AccountDeleteTest, AGivenAddressOpensTheDeletionPage) {
  struct Case {
    const char *given, *opened;
  };
  for (const Case& c : {Case{"pages.example.com/delete", "https://pages.example.com/delete"},
                        Case{"http://pages.example.com/delete", "http://pages.example.com/delete"},
                        Case{"https://pages.example.com/d", "https://pages.example.com/d"}}) {
    SCOPED_TRACE(c.given);
    auto screen = open(c.given);
    EXPECT_FALSE(screen->mainView->isHidden());
    // An address given in the request means the screen makes no "user-center" fetch.
    EXPECT_EQ(transport->attempts(), 0u) << "no fetch";
    confirm(*screen);
    ASSERT_NE(pushedPage(*screen), nullptr);
    EXPECT_EQ(pushedPage(*screen)->address, c.opened);
    EXPECT_EQ(transport->attempts(), 0u) << "the page deletes, the screen sends nothing";
    // Each row opens on a fresh window, so the stack holds only this row's screens.
    OrvelsWindow::sharedInstance().dissmissWindow();
  }
}

TEST_F(AccountDeleteTest, TheConfirmationHighlightsTheAccountName) {
  auto screen = open("pages.example.com/delete");
  const auto& text = screen->tipLabel->attributedText();
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->string().find("\n\nIf so,"), std::string::npos);
  const ui::Range16 mark = text->rangeOfString("Velmora Account");
  ASSERT_NE(mark.location, ui::Range16::npos);
  EXPECT_EQ(text->attributesAtIndex(mark.location).foregroundColor,
            ui::Color::rgb255(226, 174, 41));
  // Only the first character's kerning is checked.
  EXPECT_EQ(text->attributesAtIndex(0).kern, -0.08);
  EXPECT_EQ(screen->titleLabel->text(), "Delete Account");
}

TEST_F(AccountDeleteTest, AnEmptyAddressIsFetchedFirst) {
  transport->scriptContaining(
      "user-center",
      {gatewayReply(
          {{"success", true}, {"data", platform::Dictionary{{"deleteURL", "x.test/del"}}}}, 1.0)});
  auto screen = open("");
  EXPECT_TRUE(screen->mainView->isHidden()) << "hidden while the address is fetched";
  sim.advance(1.0);
  EXPECT_FALSE(screen->mainView->isHidden());
  EXPECT_EQ(screen->tipContent(), "x.test/del");
  confirm(*screen);
  ASSERT_NE(pushedPage(*screen), nullptr);
  EXPECT_EQ(pushedPage(*screen)->address, "https://x.test/del");
  EXPECT_EQ(transport->attempts("v2/auth/rmUser"), 0u);
}

// A failed fetch keeps the form hidden and shows a "Tips" alert. The text is the reply's
// errors.message when present, otherwise "data error"; the latter covers a "data" that is a string
// rather than a dictionary.
TEST_F(AccountDeleteTest, FetchFailuresKeepTheFormHidden) {
  struct Case {
    const char* name;
    ScriptedTransport::Reply reply;
    std::string message;
  };
  const Case cases[] = {
      {"success false", gatewayReply({{"success", false}}), "data error"},
      {"with a message",
       gatewayReply({{"success", false}, {"errors", platform::Dictionary{{"message", "Nope"}}}}),
       "Nope"},
      {"data not an object", gatewayReply({{"success", true}, {"data", "x.test/del"}}),
       "data error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    transport->scriptContaining("user-center", {c.reply});
    auto screen = open("");
    sim.advance(0.1);
    EXPECT_TRUE(screen->mainView->isHidden());
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->titleLab()->text(), "Tips");
    EXPECT_EQ(alertText(), c.message);
    // Removing the alert means the next row's alert() finds only the alert that row raised.
    alert()->removeFromSuperview();
    OrvelsWindow::sharedInstance().dissmissWindow();
  }
  // With nothing scripted the request fails in the transport, and an alert still appears; its text
  // is not checked.
  auto screen = open("");  // nothing scripted: a transport failure
  sim.advance(0.1);
  EXPECT_TRUE(screen->mainView->isHidden());
  EXPECT_NE(alert(), nullptr);
}

// ---- the direct road -------------------------------------------------------------------

class DirectDeletionTest : public AccountDeleteTest {
 protected:
  // The fetch succeeds, but its empty "data" holds no deleteURL, so the tip content stays empty
  // and confirming takes the direct road.
  std::shared_ptr<AccountDeleteViewController> openWithoutPage() {
    transport->scriptContaining(
        "user-center", {gatewayReply({{"success", true}, {"data", platform::Dictionary{}}})});
    auto screen = open("");
    sim.advance(0.1);
    return screen;
  }
};

TEST_F(DirectDeletionTest, TwoSecondsAfterTheDeletionThePlayerIsLoggedOut) {
  transport->script("v2/auth/rmUser", {ScriptedTransport::accepted()});
  Posted logouts(kConstLogout);
  auto screen = openWithoutPage();
  ASSERT_TRUE(screen->tipContent().empty());
  confirm(*screen);
  // The request's parameters carry the logged-in uid and a tStatus of 1.
  const platform::Dictionary params = requestParameters(transport->requests().back());
  EXPECT_EQ(platform::describe(params.get("uid")), "1001");
  EXPECT_EQ(platform::describe(params.get("tStatus")), "1");
  EXPECT_NE(sim.findByText("write off success !"), nullptr);
  EXPECT_FALSE(screen->view().isUserInteractionEnabled()) << "nothing reacts any more";

  // Counting confirm's 0.1 s, at 1.8 s the logout is still pending and the record is still there.
  // The next 0.2 s passes the 2 s mark.
  sim.advance(1.8);
  EXPECT_TRUE(overlayShown());
  EXPECT_TRUE(inRecentList(kEmail));
  sim.advance(0.2);
  EXPECT_FALSE(overlayShown());
  EXPECT_FALSE(inRecentList(kEmail));
  EXPECT_FALSE(User::sharedInstance().isLogined());
  EXPECT_TRUE(User::sharedInstance().isLogoutByUser());
  EXPECT_EQ(logouts.count, 1);
  EXPECT_EQ(game_->heard.count("userLogout"), 1u);
  // Flushing the I/O queue finishes the keychain write, so restoreTheLastUser reads what the
  // logout left.
  platform::IoQueue::shared().flush();
  User::sharedInstance().restoreTheLastUser();
  EXPECT_FALSE(User::sharedInstance().lastUser()->uid().has_value()) << "keychain copy emptied";
}

// The screen is released and the window closed before the 2 s are up. The expired weak pointer
// shows nothing keeps the screen alive, yet the logout still runs.
TEST_F(DirectDeletionTest, TheLogoutFollowsEvenWhenTheScreenHasGone) {
  transport->script("v2/auth/rmUser", {ScriptedTransport::accepted()});
  Posted logouts(kConstLogout);
  auto screen = openWithoutPage();
  confirm(*screen);
  std::weak_ptr<AccountDeleteViewController> weak = screen;
  screen.reset();
  OrvelsWindow::sharedInstance().dissmissWindow();  // the game closed the window
  ASSERT_TRUE(weak.expired());
  sim.advance(2.0);
  EXPECT_FALSE(inRecentList(kEmail));
  EXPECT_FALSE(User::sharedInstance().isLogined());
  EXPECT_EQ(logouts.count, 1);
  EXPECT_EQ(game_->heard.count("userLogout"), 1u);
}

// Logging in "2002" within the 2 s changes the current uid. The deletion then removes only the
// deleted account's record, keeps the new session and posts no logout.
TEST_F(DirectDeletionTest, AnotherAccountLoggedInMeanwhileStaysLoggedIn) {
  transport->script("v2/auth/rmUser", {ScriptedTransport::accepted()});
  Posted logouts(kConstLogout);
  auto screen = openWithoutPage();
  confirm(*screen);
  logIn("2002", "other@example.com");
  sim.advance(2.0);
  EXPECT_FALSE(inRecentList(kEmail)) << "the deleted account's record goes";
  EXPECT_TRUE(inRecentList("other@example.com"));
  EXPECT_TRUE(User::sharedInstance().isLogined());
  EXPECT_EQ(User::sharedInstance().currentUser()->uid().value_or(""), "2002");
  EXPECT_EQ(logouts.count, 0);
}

// In each row the player logs out halfway through the 2 s wait. The game's own logout posts no
// "CONST_LOGOUT" but completes once. The other logout posts "CONST_LOGOUT" once. In both rows the
// deletion adds nothing the game hears.
TEST_F(DirectDeletionTest, AGameLogoutDuringTheTwoSecondsIsTheOnlyOneTheGameHears) {
  // The session that ended meanwhile still carries the deleted account's
  // name: only its uid tells that the deleted account is no longer the one
  // logged in.
  struct Row {
    const char* what;
    std::function<void()> logOut;
    int logoutsPosted;  // "CONST_LOGOUT", all of them the game's own logout's
    std::size_t logoutComplete;
  };
  const Row rows[] = {
      {"the game's own logout", [] { PelnorManager::logout(); }, 0, 1},
      {"a logout the game hears",
       [] {
         User::sharedInstance().setIsLogoutByUser(true);
         User::sharedInstance().logoutCurUser();
         platform::NotificationCenter::defaultCenter().post(kConstLogout);
       },
       1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The previous row ended logged out, so each row logs in again and clears what the game heard.
    logIn("1001", kEmail);
    game_->heard.clear();
    transport->script("v2/auth/rmUser", {ScriptedTransport::accepted()});
    Posted logouts(kConstLogout);
    auto screen = openWithoutPage();
    confirm(*screen);
    // Halfway into the 2 s wait, so the row's logout lands before the deletion's timer fires.
    sim.advance(1.0);
    r.logOut();
    ASSERT_FALSE(User::sharedInstance().currentUser()->uid().has_value());
    ASSERT_EQ(User::sharedInstance().currentUser()->account().value_or(""), kEmail);
    sim.advance(1.0);
    EXPECT_EQ(logouts.count, r.logoutsPosted) << "the deletion announces no second logout";
    // The game hears "userLogout" exactly as many times as "CONST_LOGOUT" was posted.
    EXPECT_EQ(game_->heard.count("userLogout"), static_cast<std::size_t>(r.logoutsPosted));
    EXPECT_EQ(game_->heard.count("gameLogoutComplete"), r.logoutComplete);
    EXPECT_FALSE(inRecentList(kEmail)) << "the deleted account's record goes all the same";
    OrvelsWindow::sharedInstance().dissmissWindow();
  }
}

// A refusal with code 40000 closes the window, because the screen is its root, and shows the
// service's message. The player stays logged in. The 3 s wait goes past the 2 s logout delay,
// proving no deferred logout was scheduled.
TEST_F(DirectDeletionTest, ARefusalClosesTheScreenAndTells) {
  transport->script("v2/auth/rmUser", {ScriptedTransport::refusal(40000, "Not now")});
  auto screen = openWithoutPage();
  confirm(*screen);
  EXPECT_FALSE(overlayShown()) << "the root screen closes the window";
  EXPECT_EQ(alertText(), "Not now");
  EXPECT_TRUE(User::sharedInstance().isLogined());
  sim.advance(3);
  EXPECT_TRUE(inRecentList(kEmail));
}

// Code 40007 instead raises the forced-logout alert, tagged kForcedLogoutAlertTag, with "\nPlease
// login again!" appended to the service's message.
TEST_F(DirectDeletionTest, AnEndedSessionShowsTheForcedLogoutAlert) {
  transport->script("v2/auth/rmUser", {ScriptedTransport::refusal(40007, "Session ended")});
  auto screen = openWithoutPage();
  confirm(*screen);
  EXPECT_FALSE(overlayShown());
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->tag(), kForcedLogoutAlertTag);
  EXPECT_EQ(alertText(), "Session ended\nPlease login again!");
}

// ---- closing and opening -----------------------------------------------------------------

TEST_F(AccountDeleteTest, CancelOnTheRootClosesTheWindowAndOverAnotherScreenPops) {
  auto screen = open("pages.example.com/delete");
  ASSERT_TRUE(sim.tap(*screen->cancelBtn));
  EXPECT_FALSE(overlayShown());

  // The same screen pushed over another root is popped rather than closing the window, leaving the
  // base screen alone in the stack.
  auto base = std::make_shared<ui::ViewController>();
  OrvelsWindow::sharedInstance().showWithRootViewController(base);
  sim.advance(OrvelsWindow::kFadeInDuration);
  ScreenRequest request;
  request.text = "pages.example.com/delete";
  auto pushed = SdkScreens::shared().make("AccountDeleteViewController", request);
  base->navigationController()->pushViewController(pushed, false);
  sim.runUntilIdle();
  pushed->action("actionOnCloseBtn:")(nullptr);
  EXPECT_TRUE(overlayShown());
  EXPECT_EQ(base->navigationController()->viewControllers().size(), 1u);
}

// The coordinator opens the screen with no address, so exactly one "user-center" fetch goes out
// and the window shows within 0.4 s.
TEST_F(AccountDeleteTest, TheCoordinatorOpensItToFetchTheAddress) {
  transport->scriptContaining("user-center", {gatewayReply({{"success", true}})});
  ViewTools::sharedInstance().showAccountDeletionView();
  sim.advance(0.4);
  EXPECT_TRUE(overlayShown());
  EXPECT_EQ(transport->attempts("user-center"), 1u);
}

}  // namespace
}  // namespace sdk::account_test
