// The guest-binding tip and the registered-e-mail tip through the simulator:
// what continue, close and bind do by type and what the game hears, the
// banner line following the carousel, the geometry of carousels and page
// controls, the after-order tip and its switch, and the re-login rules.
#include <gtest/gtest.h>

#include "account_screen_fixture.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/scene/application.h"
#include "sdk/account_screens/account_binded_tip_view_controller.h"
#include "sdk/account_screens/guest_tip_view_controller.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/include/virnel_login_kit.h"
#include "sdk/ui/view_tools.h"
#include "tests/support/recording_game.h"

namespace sdk::account_test {
namespace {

// The binding screen as the tip opens it: by name, with a type.
class UserCenterBindViewController : public ui::ViewController {
 public:
  // The binding type the tip requested, read back by
  // BindOpensTheBindingScreenWithTheTypeOfTheRoad.
  explicit UserCenterBindViewController(long long type) : type(type) {}
  long long type;
};

// Makes the game the login delegate and replaces the binding screen by name with a local class, so
// the tip's requested type can be read. The after-order tip starts switched off.
class GuestTipTest : public AccountScreenTest {
 protected:
  void SetUp() override {
    AccountScreenTest::SetUp();
    TolvennCallbackHelper::sharedInstance().setLoginDelegate(game);
    // Registering by this name means the tip's bind action builds the local
    // UserCenterBindViewController with the requested type.
    SdkScreens::shared().registerScreen(
        "UserCenterBindViewController", [](const ScreenRequest& request) {
          return std::make_shared<UserCenterBindViewController>(request.type);
        });
    OrvelProduct::sharedInstance().setGuestBindAfterOrder(false);
  }
  void TearDown() override {
    OrvelsWindow::sharedInstance().dissmissWindow();  // the next test shows its own
    sim.runUntilIdle();
  }

  // A guest logged in, as after the guest login's reply.
  static void logInGuest(const std::string& uid = "7007") {
    auto guest = std::make_shared<CurUserModel>();
    guest->setUid(uid);
    // The token is derived from the uid, e.g. "7007" gives "session-7007".
    guest->setAuthToken(std::string("session-" + uid));
    guest->setIsGuest(true);
    User::sharedInstance().updateCurrentUser(guest);
  }

  // Shows the tip as the window's root with the given type and waits out the fade-in.
  std::shared_ptr<GuestTipViewController> showTip(long long type) {
    ScreenRequest request;
    request.type = type;
    auto tip = std::dynamic_pointer_cast<GuestTipViewController>(
        SdkScreens::shared().make("GuestTipViewController", request));
    OrvelsWindow::sharedInstance().showWithRootViewController(tip);
    sim.runUntilIdle();
    sim.advance(OrvelsWindow::kFadeInDuration);
    return tip;
  }

  // Null when no login window exists or its root is not a navigation controller.
  static ui::NavigationController* navigation() {
    ui::Window* window = OrvelsWindow::sharedInstance().loginWindow();
    return window ? dynamic_cast<ui::NavigationController*>(window->rootViewController()) : nullptr;
  }

  std::shared_ptr<test_support::RecordingGame> game =
      std::make_shared<test_support::RecordingGame>();
};

// Type 0 reports the guest login once, whichever button is pressed. Type 1 reports nothing. Both
// close the overlay and release the tip.
TEST_F(GuestTipTest, ContinueAndCloseCompleteOnlyTheGuestLogin) {
  struct Row {
    long long type;
    const char* action;
    std::vector<std::string> heard;
  };
  const Row rows[] = {{0, "actionOnContinueBtn:", {"loginUid 7007 type=0"}},
                      {0, "actionOnCloseBtn:", {"loginUid 7007 type=0"}},
                      {1, "actionOnContinueBtn:", {}},
                      {1, "actionOnCloseBtn:", {}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + row.action);
    logInGuest();
    game->heard.clear();
    // Counts kConstLogin posts during this row. The count must equal the number of lines the game
    // heard.
    Posted logins(kConstLogin);
    std::weak_ptr<GuestTipViewController> weak;
    {
      auto tip = showTip(row.type);
      weak = tip;
      tip->action(row.action)(nullptr);
    }
    sim.runUntilIdle();
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(logins.count, static_cast<int>(row.heard.size()));
    EXPECT_EQ(game->heard.names(), row.heard);
  }
}

// Type 0 and type 1 differ in title, landscape constraint constants and which landscape views are
// hidden. Type 1 puts its text in the top tip label and leaves the plain tip label empty.
TEST_F(GuestTipTest, TheTipsTextsFollowItsType) {
  auto tip = showTip(0);
  EXPECT_EQ(tip->titleLabel->text(), "Notification");
  EXPECT_EQ(tip->landscapeBindBtnTop->constant(), 132);
  EXPECT_EQ(tip->landscapeCycleViewTop->constant(), 72);
  EXPECT_EQ(tip->landscapeContinueBtnTop->constant(), 20);
  EXPECT_FALSE(tip->landscapeMoreView->isHidden());
  EXPECT_EQ(tip->bindBtn->currentTitle(), "Bind Your Account");
  EXPECT_EQ(tip->continueLabel->text(), "Continue with Guest Account");
  OrvelsWindow::sharedInstance().dissmissWindow();
  sim.runUntilIdle();

  auto after = showTip(1);
  EXPECT_EQ(after->titleLabel->text(), "Thank you for your purchase");
  EXPECT_EQ(after->landscapeTipLabel->text(), "");
  EXPECT_NE(after->landscapeTopTipLabel->text().find("Guest Account"), std::string::npos);
  EXPECT_EQ(after->landscapeBindBtnTop->constant(), 147);
  EXPECT_EQ(after->landscapeCycleViewTop->constant(), 91);
  EXPECT_EQ(after->landscapeContinueBtnTop->constant(), 34);
  EXPECT_TRUE(after->landscapeMoreView->isHidden());
  EXPECT_TRUE(after->landscapeLogoView->isHidden());
}

TEST_F(GuestTipTest, MarksAreHighlightedWhereTheTranslationHasThem) {
  // "missing" does not occur in the text and is ignored. Index 2 falls inside "secure" and takes
  // the mark color, while index 0 ("a") keeps the plain color.
  const ui::AttributedString marked =
      GuestTipViewController::markTipContent("a secure purchase", {"secure", "missing"});
  EXPECT_EQ(marked.string(), "a secure purchase");
  EXPECT_EQ(marked.attributesAtIndex(2).foregroundColor, ui::Color::rgb255(226, 174, 41));
  EXPECT_EQ(marked.attributesAtIndex(0).foregroundColor, ui::Color::rgb255(194, 194, 194));
}

TEST_F(GuestTipTest, BindOpensTheBindingScreenWithTheTypeOfTheRoad) {
  // Tip type 0 opens binding type 1, and tip type 1 opens binding type 2. The overlay stays
  // because the binding screen is pushed inside it.
  for (const auto& [tipType, bindType] : {std::pair{0LL, 1LL}, std::pair{1LL, 2LL}}) {
    logInGuest();
    auto tip = showTip(tipType);
    ASSERT_TRUE(sim.tap(*tip->bindBtn));
    auto* bind = dynamic_cast<UserCenterBindViewController*>(navigation()->topViewController());
    ASSERT_NE(bind, nullptr);
    EXPECT_EQ(bind->type, bindType);
    EXPECT_TRUE(overlayShown());
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
  }
}

TEST_F(GuestTipTest, TheLineUnderEachCarouselNamesTheBannerShown) {
  auto tip = showTip(0);
  ASSERT_NE(tip->cycleView(), nullptr);
  tip->cycleView()->bannerView().scrollToIndex(2);  // a swipe
  // Half a second lets the scroll animation end before the line and the page dots are read.
  sim.advance(0.5);
  EXPECT_EQ(tip->bottomTipLabel->text(), "Save Your Game Progress");
  EXPECT_EQ(tip->pageContro()->currentPage(), 2);
  tip->landscapeCycleView()->bannerView().scrollToIndex(3);
  sim.advance(0.5);
  EXPECT_EQ(tip->landscapeBottomTipLabel->text(), "Access on Any Device");
  EXPECT_EQ(tip->landscapePageContro()->currentPage(), 3);

  // Selecting a page moves both carousels, and the portrait line follows.
  tip->didSelectPage(1);
  sim.advance(0.5);
  EXPECT_EQ(tip->cycleView()->currentIndex(), 1);
  EXPECT_EQ(tip->landscapeCycleView()->currentIndex(), 1);
  EXPECT_EQ(tip->bottomTipLabel->text(), "One Account For All Games");
}

// The portrait carousel is of type 2 (a square page area with an arrow on
// either side), the landscape one of type 4 (a 160-wide page area); both
// hold the four banners and show arrows.
TEST_F(GuestTipTest, TheCarouselsAreTheBannerCarouselsOfTypes2And4) {
  auto tip = showTip(0);
  ASSERT_NE(tip->cycleView(), nullptr);
  ASSERT_NE(tip->landscapeCycleView(), nullptr);
  UserCenterCycleView& portrait = *tip->cycleView();
  UserCenterCycleView& landscape = *tip->landscapeCycleView();
  EXPECT_EQ(portrait.type(), 2);
  EXPECT_EQ(landscape.type(), 4);
  EXPECT_EQ(portrait.imageArr().size(), 4u);
  EXPECT_EQ(landscape.imageArr().size(), 4u);
  EXPECT_EQ(portrait.imageArr().front(), "IconGuestUserCenterBanner1@2x.png");

  const double w = portrait.bounds().width();
  const double h = portrait.bounds().height();
  // The square page area is centered horizontally. For example, w=343 and h=175 put it at x=84 and
  // the right arrow at x=279.
  EXPECT_EQ(portrait.bannerView().frame(), (platform::ui::Rect{(w - h) / 2, 0, h, h}));
  EXPECT_EQ(portrait.leftBtn().frame(), (platform::ui::Rect{16, h / 2 - 24, 48, 48}));
  EXPECT_EQ(portrait.rightBtn().frame(),
            (platform::ui::Rect{(w + h) / 2 + 20, h / 2 - 24, 48, 48}));
  EXPECT_NE(portrait.leftBtn().imageForState(platform::ui::ControlState::Normal), nullptr);

  const double lw = landscape.bounds().width();
  const double lh = landscape.bounds().height();
  // The arrow margin is 24 above a 292-wide carousel and 10 otherwise. For example, 295.5 gives 24
  // and a right arrow at 295.5−24−48 = 223.5.
  const double m = lw > 292 ? 24 : 10;
  EXPECT_EQ(landscape.bannerView().frame(), (platform::ui::Rect{lw / 2 - 80, 0, 160, lh}));
  EXPECT_EQ(landscape.leftBtn().frame(), (platform::ui::Rect{m, lh / 2 - 24, 48, 48}));
  EXPECT_EQ(landscape.rightBtn().frame(), (platform::ui::Rect{lw - m - 48, lh / 2 - 24, 48, 48}));

  // The right arrow moves to the next banner, and the line follows.
  tip->cycleView()->actionOnRightBtn(nullptr);
  sim.advance(0.5);
  EXPECT_EQ(tip->cycleView()->currentIndex(), 1);
  EXPECT_EQ(tip->bottomTipLabel->text(), "One Account For All Games");
}

TEST_F(GuestTipTest, GeometryOfCarouselsAndPageControls) {
  auto tip = showTip(0);
  EXPECT_EQ(tip->guestCycleViewHeight->constant(), 175);
  EXPECT_EQ(tip->bottomTipLabelTop->constant(), 191);
  ASSERT_NE(tip->pageContro(), nullptr);
  ASSERT_NE(tip->pageContro()->superview(), nullptr);
  EXPECT_EQ(tip->pageContro()->frame().width(), 64);
  EXPECT_EQ(tip->pageContro()->frame().minX(), 139.5);
  // The portrait dots sit 88 above the bind button's bottom edge.
  EXPECT_EQ(tip->pageContro()->frame().minY(), tip->bindBtn->frame().maxY() - 88);
  EXPECT_EQ(tip->landscapePageContro()->frame().minY(), 280);
  EXPECT_EQ(tip->landscapeCycleViewWidth->constant(), 295.5) << "long side 667";

  struct Row {
    double longSide, width;
  };
  // Long sides of 812 and 1024 both give 352, so the width stops growing past 812. 736 gives 330,
  // and 667 gives the 295.5 checked on the shown tip.
  for (const Row& row : {Row{812, 352}, Row{1024, 352}, Row{736, 330}, Row{667, 295.5}}) {
    EXPECT_EQ(GuestTipViewController::landscapeCycleWidth(row.longSide), row.width) << row.longSide;
  }
  // For a 375-wide screen with four pages, this gives 139.5, the same x as the shown tip's page
  // control.
  EXPECT_EQ(GuestTipViewController::portraitPageControlX(375, 4), 139.5);
}

TEST_F(GuestTipTest, ALandscapeTipTallerThanItsRoomMovesTheCarouselColumnDown) {
  auto tip = showTip(0);
  ASSERT_NE(tip->landscapePageContro(), nullptr);
  // The room constraint stays 0 while the tip fits, leaving at least 4 points between tip and
  // carousel background.
  EXPECT_EQ(tip->landscapeTipRoom->constant(), 0) << "two English lines fit";
  EXPECT_LE(tip->landscapeTipLabel->frame().maxY() + 4, tip->landscapecycleBgView->frame().minY());

  // A tip a line taller than the room (as a taller font makes it).
  tip->landscapeTipLabel->setAttributedText(GuestTipViewController::markTipContent(
      "You are playing as GUEST. Let us bind your account now to keep your progress safe!",
      {"GUEST"}));
  sim.runUntilIdle();
  // The room equals how far the taller tip reaches past its space. The carousel background and the
  // dots both shift down by it, while the carousel's own top constant stays 72.
  const double room = tip->landscapeTipRoom->constant();
  EXPECT_GT(room, 0);
  EXPECT_EQ(tip->landscapeCycleViewTop->constant(), 72) << "the carousel's own top stays";
  EXPECT_EQ(tip->landscapecycleBgView->frame().minY(), tip->landscapeTipLabel->frame().maxY() + 4);
  EXPECT_EQ(tip->landscapecycleBgView->frame().minY(), 72 + room);
  EXPECT_EQ(tip->landscapePageContro()->frame().minY(), 280 + room) << "the dots follow";
  EXPECT_GE(tip->landscapePageContro()->frame().minY(),
            tip->landscapeBottomTipLabel->frame().maxY());
  // The shifted dots must stay below the landscape bottom line and inside the main view's height.
  EXPECT_LE(tip->landscapePageContro()->frame().maxY(), tip->landscapeMainView->bounds().height());

  // Back to a short tip: the room goes again.
  tip->landscapeTipLabel->setText("Bind!");
  sim.runUntilIdle();
  EXPECT_EQ(tip->landscapeTipRoom->constant(), 0);
  EXPECT_EQ(tip->landscapePageContro()->frame().minY(), 280);
}

TEST_F(GuestTipTest, MoreOpensTheMakersSite) {
  // Only https is openable, and the last opened URL is checked.
  ui::Application::sharedApplication().setOpenableSchemes({"https"});
  auto tip = showTip(0);
  tip->action("actionOnMoreBtn:")(nullptr);
  sim.runUntilIdle();
  const auto opened = ui::Application::sharedApplication().openedURLs();
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened.back(), "https://www.velmora.com");
}

// The after-order tip appears only for a guest with its own switch on; the login-tip switch makes
// no difference. When shown, it is type 1, the only controller in its stack, closes on tap, and
// posts no login.
TEST_F(GuestTipTest, TheAfterOrderTipFollowsItsOwnSwitchOnly) {
  struct Row {
    bool guest, afterOrderOff, loginTipOff, shown;
  };
  const Row rows[] = {{true, false, false, true},
                      {true, false, true, true},
                      {true, true, false, false},
                      {false, false, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.guest) + std::to_string(row.afterOrderOff) +
                 std::to_string(row.loginTipOff));
    if (row.guest) {
      logInGuest();
    } else {
      auto account = std::make_shared<CurUserModel>();
      account->setUid(std::string("8008"));
      account->setIsGuest(false);
      User::sharedInstance().updateCurrentUser(account);
    }
    // These switches are set through static calls and outlive each row, so every row sets both.
    VirnelLoginKit::guestBindTipDisableAfterOrder(row.afterOrderOff);
    VirnelLoginKit::guestBingTipDisable(row.loginTipOff);
    Posted logins(kConstLogin);
    ViewTools::sharedInstance().showGuestBindTipView();
    sim.runUntilIdle();
    sim.advance(OrvelsWindow::kFadeInDuration);
    EXPECT_EQ(overlayShown(), row.shown);
    if (row.shown) {
      auto* tip = dynamic_cast<GuestTipViewController*>(navigation()->topViewController());
      ASSERT_NE(tip, nullptr);
      EXPECT_EQ(tip->type(), 1);
      EXPECT_EQ(navigation()->viewControllers().size(), 1u) << "the root of its own stack";
      ASSERT_TRUE(sim.tap(*tip->closeBtn));
      EXPECT_FALSE(overlayShown());
    }
    EXPECT_EQ(logins.count, 0);
  }
  // Both switches are reset so later tests start with the tips enabled.
  VirnelLoginKit::guestBindTipDisableAfterOrder(false);
  VirnelLoginKit::guestBingTipDisable(false);
}

// ---- the registered-e-mail tip --------------------------------------------------------

TEST_F(GuestTipTest, ReLoginLogsTheGuestOutAndTellsTheGameUnlessItNeverHeard) {
  // Each type stores the taken address for the next login, logs the user out by hand and clears
  // the uid. Only type 1 keeps userLogout from the game.
  for (long long type : {0LL, 1LL, 2LL, 3LL, 4LL}) {
    SCOPED_TRACE(type);
    logInGuest();
    game->heard.clear();
    // Cleared first, so the check below sees this tap's write and not an earlier row's.
    platform::UserDefaults::standard().removeObject("continueloginaccount");
    ScreenRequest request;
    request.type = type;
    request.extraParams.set("account", "taken@example.com");
    request.extraParams.set("password", "secret1");
    auto tip = std::dynamic_pointer_cast<AccountBindedTipViewController>(
        SdkScreens::shared().make("AccountBindedTipViewController", request));
    OrvelsWindow::sharedInstance().showWithRootViewController(tip);
    sim.runUntilIdle();
    sim.advance(OrvelsWindow::kFadeInDuration);
    EXPECT_NE(tip->tipLabel->text().find("taken@example.com"), std::string::npos);
    ASSERT_TRUE(sim.tap(*tip->loginBtn));
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey("continueloginaccount").value_or(""),
              "taken@example.com");
    EXPECT_TRUE(User::sharedInstance().isLogoutByUser());
    EXPECT_FALSE(User::sharedInstance().currentUser()->uid().has_value());
    EXPECT_EQ(game->heard.count("userLogout"), type == 1 ? 0u : 1u);
  }
}

// The tip is pushed over a binding screen of type 1. Change Email returns to that screen inside
// the same overlay, with no logout sent to the game.
TEST_F(GuestTipTest, ChangeEmailGoesBackToTheBindingScreen) {
  logInGuest();
  OrvelsWindow::sharedInstance().showWithRootViewController(
      std::make_shared<UserCenterBindViewController>(1));
  sim.runUntilIdle();
  ScreenRequest request;
  request.type = 1;
  request.extraParams.set("account", "taken@example.com");
  navigation()->pushViewController(
      SdkScreens::shared().make("AccountBindedTipViewController", request), false);
  sim.runUntilIdle();
  sim.advance(OrvelsWindow::kFadeInDuration);
  auto* tip = dynamic_cast<AccountBindedTipViewController*>(navigation()->topViewController());
  ASSERT_NE(tip, nullptr);
  // The expected title has two spaces, matching the string the tip shows.
  EXPECT_EQ(tip->bindBtn->currentTitle(), "Change  Email");
  ASSERT_TRUE(sim.tap(*tip->bindBtn));
  EXPECT_NE(dynamic_cast<UserCenterBindViewController*>(navigation()->topViewController()),
            nullptr);
  EXPECT_TRUE(overlayShown());
  EXPECT_EQ(game->heard.count("userLogout"), 0u);
}

}  // namespace
}  // namespace sdk::account_test
