// The guest user centre through the simulator on the manual clock: it sends
// no request; the geometry of carousels, tip line and page dots in portrait
// and landscape; the tip line following the page; the binding screen's type
// by the centre's; close by type; switch account; and the binding step the
// core reaches through its hand-over, which shows nothing. The screens the
// centre opens are recording stand-ins.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/simulator/simulator.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/core/session/user.h"
#include "sdk/ui/float_button_control.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/view_tools.h"
#include "sdk/user_center/guest_center_binding.h"
#include "sdk/user_center/user_center_view_controller.h"
#include "tests/support/game_stand_in.h"
#include "tests/support/hand_over_scope.h"
#include "tests/support/recording_game.h"
#include "tests/support/scripted_transport.h"
#include "user_center_test_support.h"

namespace sdk {
namespace {

namespace ui = platform::ui;
using test_support::ScriptedTransport;
using C = UserCenterViewController;

using user_center_test::RecordingFloatButton;

// A screen by name, with the type it was opened with.
class StandIn : public ui::ViewController {
 public:
  // className returns the given name, so tests can tell which screen sits on top without building
  // the real one. type keeps the request type it was opened with.
  StandIn(std::string name, long long type) : name(std::move(name)), type(type) {}
  std::string className() const override { return name; }
  std::string name;
  long long type;
};

ui::Simulator::Options simulatorOptions(ui::InterfaceOrientation orientation) {
  ui::Simulator::Options options;
  options.supportedOrientations = ui::OrientationMask::All;
  options.orientation = orientation;
  return options;
}

class GuestUserCenterTest : public ::testing::Test {
 protected:
  // Takes the device and orientation as parameters so the landscape fixture can reuse SetUp and
  // show on a notch phone held sideways.
  explicit GuestUserCenterTest(
      ui::SimulatedDevice device = ui::SimulatedDevice::iPhone8(),
      ui::InterfaceOrientation orientation = ui::InterfaceOrientation::Portrait)
      : sim(std::move(device), simulatorOptions(orientation)) {}

  void SetUp() override {
    user_center_test::useShippedResources();
    OrvelProduct::sharedInstance().setProjectInterfaceOrientation(kOrientationMaskAll);
    ASSERT_TRUE(sim.launch(game));
    sim.runUntilIdle();
    OrvelsNetManager::sharedInstance().setTransport(transport);
    registerGuestUserCenterScreen();
    // Replaces the real binding screen. Each open appends its request type to opened and returns a
    // StandIn of that name.
    SdkScreens::shared().registerScreen(
        "UserCenterBindViewController", [this](const ScreenRequest& request) {
          opened.push_back(request.type);
          return std::make_shared<StandIn>("UserCenterBindViewController", request.type);
        });
    // The float button is a recorder whose calls list the close and switch-account tests inspect.
    // TearDown sets it back to null.
    ViewTools::sharedInstance().setFloatButton(floatButton);
    TolvennCallbackHelper::sharedInstance().setLoginDelegate(heard);
    User::sharedInstance().updateCurrentUser(user_center_test::guestSession());
  }
  void TearDown() override {
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
    ViewTools::sharedInstance().setFloatButton(nullptr);
  }

  // The centre of `type` over the screens named in `below` (bottom first).
  std::shared_ptr<C> show(long long type = 0, const std::vector<std::string>& below = {}) {
    // The request's type selects the centre's road: 0 is a centre opened alone, 1 is the road
    // whose binding screen gets type 4.
    ScreenRequest request;
    request.type = type;
    auto centre =
        std::dynamic_pointer_cast<C>(SdkScreens::shared().make(C::kInterfaceName, request));
    // With no names below, the centre is the root. Otherwise a StandIn named by below.front() is
    // the root and the centre is pushed onto it without animation; any further names are not used.
    if (below.empty()) {
      OrvelsWindow::sharedInstance().showWithRootViewController(centre);
    } else {
      OrvelsWindow::sharedInstance().showWithRootViewController(
          std::make_shared<StandIn>(below.front(), 0));
      // Runs idle first so the window and its navigation stack exist before navigation() is read
      // for the push.
      sim.runUntilIdle();
      navigation()->pushViewController(centre, false);
    }
    sim.runUntilIdle();
    sim.advance(OrvelsWindow::kFadeInDuration);
    return centre;
  }

  static ui::NavigationController* navigation() {
    ui::Window* window = OrvelsWindow::sharedInstance().loginWindow();
    return window ? dynamic_cast<ui::NavigationController*>(window->rootViewController()) : nullptr;
  }
  // Whether the overlay is up is read from the product's hasShowLogin flag.
  static bool overlayShown() { return OrvelProduct::sharedInstance().hasShowLogin(); }

  ui::Simulator sim;
  std::shared_ptr<test_support::GameStandIn> game = std::make_shared<test_support::GameStandIn>();
  std::shared_ptr<test_support::RecordingGame> heard =
      std::make_shared<test_support::RecordingGame>();
  std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
  std::shared_ptr<RecordingFloatButton> floatButton = std::make_shared<RecordingFloatButton>();
  std::vector<long long> opened;  // types the binding screen was opened with
};

TEST_F(GuestUserCenterTest, PortraitGeometryOnA375PointPhone) {
  auto centre = show();
  // attempts() counts requests that reached the scripted transport, so zero means showing the
  // guest centre contacted nothing.
  EXPECT_EQ(transport->attempts(), 0u) << "the guest centre sends no request";
  EXPECT_FALSE(centre->backView->isHidden());
  EXPECT_FALSE(centre->mainView->isHidden());
  EXPECT_TRUE(centre->landscapeBackView->isHidden());
  EXPECT_TRUE(centre->noNetView->isHidden());
  ASSERT_NE(centre->guestCycleView(), nullptr);
  // The carousel fills the 375-point width of this phone. Its 215-point height is the same value
  // the height constraint holds below.
  EXPECT_EQ(centre->guestCycleView()->frame(), ui::Rect(0, 0, 375, 215));
  EXPECT_EQ(centre->guestCycleView()->superview(), centre->guestCycleBgView.get());
  EXPECT_EQ(centre->guestCycleView()->type(), 1);
  EXPECT_EQ(centre->guestCycleView()->imageArr().size(), 4u);
  EXPECT_EQ(centre->guestCycleViewHeight->constant(), 215);
  EXPECT_EQ(centre->guestTipLabelTop->constant(), 241);
  EXPECT_EQ(centre->guestCycleBgView->bounds().width(), 375);
  ASSERT_NE(centre->pageContro(), nullptr);
  const ui::Rect dots = centre->pageContro()->frame();
  // 139.5 is the value portraitPageControlX gives for a 375-point width and four pages, as the
  // next test checks directly.
  EXPECT_EQ(dots.origin.x, 139.5);
  EXPECT_EQ(dots.width(), 64);
  EXPECT_EQ(dots.height(), 8);
  // The dots sit 88 points above the bottom edge of the bind button.
  EXPECT_EQ(dots.origin.y, centre->bindBtn->frame().maxY() - 88);
  EXPECT_EQ(centre->pageContro()->numberOfPages(), 4);
  EXPECT_EQ(centre->pageContro()->currentPage(), 0);
  EXPECT_EQ(centre->guestTipLabel->text(), "Bind Account & Get Rewards");
  EXPECT_EQ(centre->guestTitleLabel->text(), "User Center");
  EXPECT_EQ(centre->bindBtn->currentTitle(), "Bind My Account!");
}

TEST_F(GuestUserCenterTest, TheLandscapeCarouselWidthFollowsTheLongSide) {
  struct Row {
    double longSide, width;
  };
  // Long sides of 812 and 1024 both give 352, while the shorter 736 and 667 give 330 and 295.5.
  for (const Row& row : {Row{812, 352}, Row{1024, 352}, Row{736, 330}, Row{667, 295.5}}) {
    EXPECT_EQ(C::landscapeCycleWidth(row.longSide), row.width) << row.longSide;
  }
  EXPECT_EQ(C::portraitPageControlX(375, 4), 139.5);
  EXPECT_EQ(C::portraitPageControlX(414, 2), 175);
}

// The same fixture on a notch phone in landscape-right, used for the landscape tree.
class GuestUserCenterLandscapeTest : public GuestUserCenterTest {
 protected:
  GuestUserCenterLandscapeTest()
      : GuestUserCenterTest(ui::SimulatedDevice::iPhoneX(),
                            ui::InterfaceOrientation::LandscapeRight) {}
};

TEST_F(GuestUserCenterLandscapeTest, LandscapeGeometryOnANotchPhone) {
  auto centre = show();
  EXPECT_FALSE(centre->landscapeBackView->isHidden());
  EXPECT_FALSE(centre->landscapeMainView->isHidden());
  EXPECT_TRUE(centre->backView->isHidden());
  EXPECT_TRUE(centre->landscapeNoNetView->isHidden());
  EXPECT_EQ(centre->landscapeCycleViewWidth->constant(), 352);
  EXPECT_EQ(centre->landscapeBgCycleView->bounds().width(), 352);
  ASSERT_NE(centre->landscapeCycleView(), nullptr);
  EXPECT_EQ(centre->landscapeCycleView()->frame(), ui::Rect(0, 0, 352, 160));
  EXPECT_EQ(centre->landscapeCycleView()->type(), 4);
  // The dots are centred under the 352-point carousel: (352 - 64) / 2 = 144 across and 222 down.
  // They are placed in landscapeMainView, not in the carousel.
  EXPECT_EQ(centre->landscapePageContro()->frame(), ui::Rect((352 - 64) / 2.0, 222, 64, 8));
  EXPECT_EQ(centre->landscapePageContro()->superview(), centre->landscapeMainView.get());
  EXPECT_EQ(centre->moreViewBottom->constant(), 54) << "the notch phone's bottom gap";
  // Back to portrait: the portrait tree.
  sim.rotate(ui::DeviceOrientation::Portrait);
  sim.runUntilIdle();
  EXPECT_TRUE(centre->landscapeBackView->isHidden());
  EXPECT_FALSE(centre->mainView->isHidden());
}

TEST_F(GuestUserCenterTest, TheTipLineFollowsThePageShown) {
  auto centre = show();
  // Scrolling and then advancing one second lets the scroll animation end, so the page index and
  // tip line settle on page 2.
  centre->guestCycleView()->scrollToTargetIndex(2);
  sim.advance(1.0);
  EXPECT_EQ(centre->guestTipLabel->text(), "Save Your Game Progress");
  EXPECT_EQ(centre->pageContro()->currentPage(), 2);
  // A dot tap moves both carousels; each line follows its own.
  centre->didSelectPage(3);
  sim.advance(1.0);
  EXPECT_EQ(centre->guestTipLabel->text(), "Access on Any Device");
  EXPECT_EQ(centre->landscapeTipLabel->text(), "Access on Any Device");
  EXPECT_EQ(centre->landscapePageContro()->currentPage(), 3);
  centre->updatePageControlIndex(5);  // past the titles: they cycle
  // With four titles, index 5 wraps to index 1.
  EXPECT_EQ(centre->guestTipLabel->text(), "One Account For All Games");
}

TEST_F(GuestUserCenterTest, BindOpensTheBindingScreenWithTheTypeOfItsRoad) {
  struct Row {
    long long type;
    std::vector<std::string> below;
    long long bindType;
  };
  // A centre of type 0 gives a binding screen of type 0. A centre of type 1 gives type 4, whether
  // it is the root or pushed over the more screen.
  const Row rows[] = {{0, {}, 0}, {1, {"UserCenterMoreViewController"}, 4}, {1, {}, 4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    // opened is cleared and the window is dismissed on each row, so each row sees only its own
    // open.
    opened.clear();
    auto centre = show(row.type, row.below);
    centre->action("actionOnBindBtn:")(nullptr);
    sim.runUntilIdle();
    EXPECT_EQ(opened, std::vector<long long>{row.bindType});
    EXPECT_EQ(navigation()->topViewController()->className(), "UserCenterBindViewController");
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
  }
  EXPECT_EQ(C::bindScreenType(0), 0);
  EXPECT_EQ(C::bindScreenType(1), 4);
}

TEST_F(GuestUserCenterTest, CloseByType) {
  struct Row {
    long long type;
    std::vector<std::string> below;
    bool windowGone, buttonShown;
  };
  // Type 0 alone closes the window and brings back the float button. Type 1 alone closes the
  // window without it. Type 1 over the more screen only pops, leaving that screen on top and the
  // window shown.
  const Row rows[] = {{0, {}, true, true},
                      {1, {}, true, false},
                      {1, {"UserCenterMoreViewController"}, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + (row.below.empty() ? " alone" : " second"));
    floatButton->calls.clear();
    // The weak pointer and the inner block drop the test's own reference, so weak.expired() shows
    // that the window and stack let go of the centre.
    std::weak_ptr<C> weak;
    {
      auto centre = show(row.type, row.below);
      weak = centre;
      centre->action("actionOnCloseBtn:")(nullptr);
      sim.runUntilIdle();
    }
    // Comparing with the row's windowGone: the window is gone exactly when overlayShown() is
    // false.
    EXPECT_EQ(!overlayShown(), row.windowGone);
    EXPECT_TRUE(weak.expired());
    const bool shown = std::find(floatButton->calls.begin(), floatButton->calls.end(),
                                 "showTopBtn") != floatButton->calls.end();
    EXPECT_EQ(shown, row.buttonShown);
    if (!row.windowGone) {
      EXPECT_EQ(navigation()->topViewController()->className(), "UserCenterMoreViewController");
    }
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
  }
}

TEST_F(GuestUserCenterTest, SwitchAccountLogsOutAndTellsTheGame) {
  int logouts = 0;
  // The token keeps the observer registered while the test runs. The observer counts logout
  // notifications.
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      kConstLogout, [&logouts](const platform::Notification&) { ++logouts; });
  show()->action("actionOnSwitchAccountBtn:")(nullptr);
  sim.runUntilIdle();
  EXPECT_EQ(logouts, 1);
  EXPECT_EQ(heard->heard.count("userLogout"), 1u);
  EXPECT_FALSE(overlayShown());
  // Switching account marks the logout as done by the user and leaves no one logged in. The float
  // button is dismissed by user rather than hidden.
  EXPECT_TRUE(User::sharedInstance().isLogoutByUser());
  EXPECT_FALSE(User::sharedInstance().isLogined());
  EXPECT_NE(std::find(floatButton->calls.begin(), floatButton->calls.end(), "dismissTopBtnByUser"),
            floatButton->calls.end());
}

TEST_F(GuestUserCenterTest, TheCoresBindingStepShowsNothing) {
  // On a centre in the window the step pushes the binding screen; the
  // manager's own centre is in no stack, so the game's call shows nothing.
  auto centre = show();
  centre->onBindEmail();
  EXPECT_EQ(opened, std::vector<long long>{0});
  EXPECT_EQ(navigation()->topViewController()->className(), "UserCenterBindViewController");
  OrvelsWindow::sharedInstance().dissmissWindow();
  sim.runUntilIdle();

  // The manager's own binding is installed through the hand-over scope for the rest of the test.
  // Its centre is never placed in the window.
  auto binding = std::make_shared<ManagerGuestCenterBinding>();
  HandOverSet set;
  set.guestCenter = binding;
  const test_support::HandOverScope handOverScope(set);
  // opened already holds one entry from the first half. Across the three types it grows only to
  // two, so exactly one call asks for the binding screen, yet no overlay appears for any type.
  for (long long type : {1LL, 0LL, 2LL}) {
    PelnorManager::bindAccountType(type);
    sim.runUntilIdle();
    EXPECT_FALSE(overlayShown()) << type;
  }
  EXPECT_EQ(binding->centerVC().navigationController(), nullptr);
  EXPECT_FALSE(binding->centerVC().isViewLoaded()) << "never on screen";
  EXPECT_EQ(opened.size(), 2u) << "only type 1 asks for the binding step";
}

}  // namespace
}  // namespace sdk
