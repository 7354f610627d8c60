// The floating button on the manual clock: placement (edges, bottom, notch
// rules), the slide at +3 s and the fade at +6 s, taps on a half-hidden and
// on a visible button, drops after a drag or a throw, the image by side, the
// user's hide, the logged-out player, the wait while an SDK stack is shown,
// rotation, and the whole road from a login with the menu flag to the user
// centre through the coordinator.
#include "sdk/ui/float_button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "overlay_test_support.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/core/session/user.h"
#include "sdk/ui/orvels_ui_hand_overs.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/ui/view_tools.h"
#include "tests/support/hand_over_scope.h"

namespace sdk {
namespace {

using namespace ui_test;

// Delegate that only counts the taps the button passes on, so a test can tell a tap that reaches
// the delegate from one that only brings a half-hidden button back.
class CountingDelegate : public FloatButtonDelegate {
 public:
  void userDidClickedFloatBtn() override { ++taps; }
  int taps = 0;
};

// Installs a current user with a fixed uid and token; start calls it before making the button,
// since a logged-out player gets no placement (see NothingIsPlacedWhileLoggedOut).
void logIn() {
  auto user = std::make_shared<CurUserModel>();
  user->setUid("90001");
  user->setToken("token-90001");
  User::sharedInstance().updateCurrentUser(user);
}

// Clears the shared current user; TearDown calls it so the next test's start begins from a
// logged-out state before its own logIn.
void logOut() {
  User::sharedInstance().logoutCurUser();
}

// A simulator on `device` held in `orientation`, with a logged-in player and
// a fresh button made after the device settled.
class FloatButtonTest : public ::testing::Test {
 protected:
  // Rebuilds the scene for one case: it removes any earlier button, drops the old simulator before
  // launching a new one, rotates when asked and runs until idle, so the button is made for the
  // settled device. PlacementTable calls it once per row.
  void start(ui::SimulatedDevice device = ui::SimulatedDevice::iPhone8(),
             ui::DeviceOrientation orientation = ui::DeviceOrientation::Portrait) {
    allowEveryOrientation();
    // Resets the product's login-shown flag, which the road test reads to tell that the user
    // centre was opened.
    OrvelProduct::sharedInstance().setHasShowLogin(false);
    if (button) button->removeFromSuperview();
    button.reset();
    sim.reset();  // one simulator at a time
    game = std::make_shared<Game>();
    sim = std::make_unique<ui::Simulator>(device, anyOrientation());
    ASSERT_TRUE(sim->launch(game));
    OrvelsWindow::sharedInstance();
    // Portrait is the launch orientation, so only the other orientations need a rotation.
    if (orientation != ui::DeviceOrientation::Portrait) sim->rotate(orientation);
    sim->runUntilIdle();
    logIn();
    button = FloatButton::make();
    button->setButtonDelegate(delegate);
  }

  // Also called by hand between PlacementTable rows; removing the button there keeps one row's
  // button off the next row's window.
  void TearDown() override {
    logOut();
    if (button) button->removeFromSuperview();
    button.reset();
  }

  ui::Rect frame() const { return button->frame(); }
  // Placed means on the game's own window and not hidden; a button on another window, or one
  // hidden by a timer step, does not count.
  bool placed() const { return button->window() == game->window() && !button->isHidden(); }

  std::unique_ptr<ui::Simulator> sim;
  std::shared_ptr<Game> game = std::make_shared<Game>();
  std::shared_ptr<FloatButton> button;
  std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
};

// ---- placement ------------------------------------------------------------------

struct PlacementCase {
  const char* name;
  ui::SimulatedDevice device;
  ui::DeviceOrientation orientation;
  bool left;
  double y;
  // Origin of the 44 x 44.5 frame after showWithIsLeft.
  double x0, y0;  // expected origin
  // Lock value the button is expected to choose for this device and orientation.
  std::int32_t lock;
};

TEST_F(FloatButtonTest, PlacementTable) {
  using D = ui::DeviceOrientation;
  const auto phone = ui::SimulatedDevice::iPhone8();  // 375 x 667
  const auto notch = ui::SimulatedDevice::iPhoneX();  // 375 x 812
  // Edge rows keep a 3-pt margin: right origin 375 - 44 - 3 = 328, landscape 667 - 44 - 3 = 620,
  // notch landscape 812 - 44 - 3 = 765. A y of 630 on the 667-pt phone is pulled up to 612.5 = 667
  // - 44.5 - 10. On the 812-pt notch phone 760 becomes 737.5 = 812 - 44.5 - 30, and 10 is pushed
  // down to 40.
  const PlacementCase cases[] = {
      {"left edge", phone, D::Portrait, true, 100, 3, 100, 0},
      {"right edge", phone, D::Portrait, false, 100, 328, 100, 0},
      {"near the bottom", phone, D::Portrait, true, 630, 3, 612.5, 0},
      {"landscape phone", phone, D::LandscapeLeft, false, 100, 620, 100, 0},
      {"notch upright, near the top", notch, D::Portrait, true, 10, 3, 40, 3},
      {"notch upright, near the bottom", notch, D::Portrait, true, 760, 3, 737.5, 3},
      {"notch, home side right", notch, D::LandscapeLeft, true, 100, 765, 100, 2},
      {"notch, home side left", notch, D::LandscapeRight, false, 100, 3, 100, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.device, c.orientation);
    button->showWithIsLeft(c.left, c.y);
    EXPECT_TRUE(placed());
    EXPECT_EQ(frame(), ui::Rect(c.x0, c.y0, 44, 44.5));
    EXPECT_EQ(button->lockOrientation(), c.lock);
    EXPECT_DOUBLE_EQ(button->alpha(), 1.0);
    TearDown();
  }
}

TEST_F(FloatButtonTest, ANonPositiveHeightOnlyRemovesTheButton) {
  start();
  button->showWithIsLeft(true, 100);
  ASSERT_TRUE(placed());
  // Zero and negative heights both take the removal path; advancing ten seconds checks that no
  // timer or retry puts the button back.
  for (double y : {0.0, -5.0}) {
    button->showWithIsLeft(true, y);
    EXPECT_EQ(button->superview(), nullptr) << y;
    sim->advance(10);
    EXPECT_EQ(button->superview(), nullptr) << y;
  }
}

TEST_F(FloatButtonTest, NothingIsPlacedWhileLoggedOut) {
  start();
  logOut();
  button->showWithIsLeft(true, 100);
  EXPECT_EQ(button->superview(), nullptr);
}

// ---- timers and taps -------------------------------------------------------------

TEST_F(FloatButtonTest, SlidesHalfOutOfSightThenFades) {
  start();
  button->showWithIsLeft(true, 40);
  // Just under the 3-s slide timer, the button still sits at its 3-pt margin.
  sim->advance(2.9);
  EXPECT_FALSE(button->isHalfHidden());
  EXPECT_DOUBLE_EQ(frame().minX(), 3);
  sim->advance(0.3);  // +3.2: the 0.2-s slide has ended
  EXPECT_TRUE(button->isHalfHidden());
  // -22 is half of the 44-pt width, so the left half is off screen.
  EXPECT_DOUBLE_EQ(frame().minX(), -22);
  EXPECT_DOUBLE_EQ(button->alpha(), 1.0);
  sim->advance(3.0);  // +6.2
  // Three seconds later the second timer step has faded the half-hidden button to 0.6.
  EXPECT_DOUBLE_EQ(button->alpha(), 0.6);
}

TEST_F(FloatButtonTest, ARightButtonSlidesRight) {
  start();
  button->showWithIsLeft(false, 40);
  sim->advance(3.2);
  // A right button ends at 375 - 22 = 353, with its right half past the screen edge.
  EXPECT_DOUBLE_EQ(frame().minX(), 375 - 22);
}

TEST_F(FloatButtonTest, ATapOnTheHalfHiddenButtonOnlyBringsItBack) {
  start();
  button->showWithIsLeft(true, 40);
  // At +6.4 both the slide and the fade have run.
  sim->advance(6.4);
  ASSERT_TRUE(button->isHalfHidden());
  ASSERT_TRUE(sim->tap(*button));
  EXPECT_EQ(delegate->taps, 0);
  EXPECT_FALSE(button->isHalfHidden());
  EXPECT_DOUBLE_EQ(button->alpha(), 1.0);
  EXPECT_DOUBLE_EQ(frame().minX(), 3);
  // Twenty seconds pass with no slide, so the restoring tap left no slide timer behind.
  sim->advance(20);
  EXPECT_FALSE(button->isHalfHidden()) << "no timer after the tap";
  EXPECT_DOUBLE_EQ(frame().minX(), 3);

  // Once the button is fully visible, a tap goes through to the delegate.
  ASSERT_TRUE(sim->tap(*button));
  EXPECT_EQ(delegate->taps, 1);
}

TEST_F(FloatButtonTest, ATapOnTheVisibleButtonStopsTheSlide) {
  start();
  button->showWithIsLeft(true, 40);
  sim->advance(1);
  // The tap at +1 comes before the 3-s slide; ten seconds later the button is still fully shown.
  ASSERT_TRUE(sim->tap(*button));
  EXPECT_EQ(delegate->taps, 1);
  sim->advance(10);
  EXPECT_FALSE(button->isHalfHidden());
}

TEST_F(FloatButtonTest, TheUsersHideHoldsUntilTheNextPlacement) {
  start();
  button->showWithIsLeft(true, 40);
  // Unlike dismissTopBtn, the user's hide is not undone by showTopBtn; only a fresh showWithIsLeft
  // clears hiddenByUser back to 0.
  button->dismissTopBtnByUser();
  EXPECT_TRUE(button->isHidden());
  button->showTopBtn();
  sim->advance(5);
  EXPECT_TRUE(button->isHidden());
  button->showWithIsLeft(true, 40);
  EXPECT_TRUE(placed());
  EXPECT_DOUBLE_EQ(button->hiddenByUser(), 0);
}

TEST_F(FloatButtonTest, ShowTopBtnShowsAnSdkHiddenButtonAndSlidesItLater) {
  start();
  button->showWithIsLeft(true, 40);
  // An SDK hide keeps the position, so showTopBtn brings the button back at x 3 and the 3-s slide
  // starts again.
  button->dismissTopBtn();
  sim->advance(1);
  button->showTopBtn();
  EXPECT_TRUE(placed());
  EXPECT_DOUBLE_EQ(frame().minX(), 3) << "where it was";
  sim->advance(3.2);
  EXPECT_TRUE(button->isHalfHidden());
}

TEST_F(FloatButtonTest, AfterALogoutTheTimerStepsHideTheButton) {
  start();
  button->showWithIsLeft(true, 40);
  // After a logout, the next timer step at +3 hides the button instead of sliding it, and
  // showTopBtn then does nothing.
  logOut();
  sim->advance(3.0);
  EXPECT_TRUE(button->isHidden());
  button->showTopBtn();
  EXPECT_TRUE(button->isHidden()) << "nothing while logged out";
}

// ---- dragging -----------------------------------------------------------------------

TEST_F(FloatButtonTest, DropPointTable) {
  // The table calls newCenterByDragWithVelocity directly, with no placement. Centres add the 22-pt
  // half width to the 3-pt margin, so the edges are x 25 and 375 - 25 = 350.
  start();  // 375 x 667
  struct Case {
    const char* name;
    std::int32_t lock;
    ui::Point velocity, center, expected;
  };
  // Fast horizontal throws pick the side thrown to, and slow ones the nearer half, with the exact
  // middle 187.5 counted as left. Unlocked, the top clamp is y 28 and the bottom 667 - 28 = 639.
  // Locks 1 and 2 pin the side and use 33, so their bottom is 667 - 33 = 634.
  const Case cases[] = {
      {"thrown right from the left half", 0, {1200, 0}, {100, 300}, {350, 300}},
      {"thrown left from the right half", 0, {-1200, 0}, {300, 300}, {25, 300}},
      {"slow, nearer side", 0, {500, 0}, {200, 300}, {350, 300}},
      {"slow, middle counts as left", 0, {0, 0}, {187.5, 300}, {25, 300}},
      {"near the top", 0, {0, 0}, {100, 20}, {25, 28}},
      {"thrown to the bottom", 0, {0, 500}, {100, 600}, {25, 639}},
      {"lock 1 stays left", 1, {1200, 0}, {300, 300}, {25, 300}},
      {"lock 1 near the top", 1, {0, 0}, {100, 20}, {25, 33}},
      {"lock 2 stays right, bottom", 2, {-1200, 900}, {100, 600}, {350, 634}},
      {"lock 4 keeps its height", 4, {0, 0}, {100, 500}, {25, 58}},
  };
  for (const auto& c : cases) {
    // Each row sets the lock by hand, overriding what placement would choose.
    button->setLockOrientation(c.lock);
    EXPECT_EQ(button->newCenterByDragWithVelocity(c.velocity, c.center), c.expected) << c.name;
  }
}

TEST_F(FloatButtonTest, AnUprightNotchPhoneKeepsClearOfTheTop) {
  start(ui::SimulatedDevice::iPhoneX());
  button->showWithIsLeft(true, 100);
  // The upright notch phone chose the portrait lock, and its top clamp is 55 rather than the
  // unlocked 28.
  ASSERT_EQ(button->lockOrientation(), FloatButton::kLockPortrait);
  EXPECT_EQ(button->newCenterByDragWithVelocity({0, 0}, {100, 20}), ui::Point(25, 55));
}

TEST_F(FloatButtonTest, ALandscapeNotchPhoneKeepsTheButtonRight) {
  start(ui::SimulatedDevice::iPhoneX(), ui::DeviceOrientation::LandscapeLeft);  // 812 x 375
  button->showWithIsLeft(true, 100);
  // With the home side right, a throw to the left and down still lands at the right edge, x 812 -
  // 25, and at the 33-pt bottom clamp, 375 - 33.
  EXPECT_EQ(button->newCenterByDragWithVelocity({-1500, 2000}, {100, 300}),
            ui::Point(812 - 25, 375 - 33));
}

TEST_F(FloatButtonTest, ADragMovesTheButtonAndTheImageFollowsTheSide) {
  start();
  button->showWithIsLeft(true, 200);
  EXPECT_EQ(button->imageName(), "floatimgNor.png");
  std::vector<std::string> images;
  // Records the image name on each centre change, so the switch is seen while the drag is still
  // under way and not only after the drop.
  auto watch = button->observeCenter([&](ui::Point) { images.push_back(button->imageName()); });
  // The drag starts on the button's centre (3 + 22, 200 + 22) and ends right of the 187.5 middle,
  // so the drop snaps to x 350.
  const auto result = sim->drag({{25, 222}, {150, 300}, {200, 300}, {260, 300}}, 0.3, {{0, 0}});
  ASSERT_TRUE(result.panned);
  EXPECT_NE(std::find(images.begin(), images.end(), "floatimgRight.png"), images.end())
      << "switched while crossing the middle";
  EXPECT_EQ(button->center(), ui::Point(350, 300)) << "dropped at the right edge";
  EXPECT_EQ(button->imageName(), "floatimgRight.png");
  EXPECT_FALSE(button->isHalfHidden());
  // The drop restarts the 3-s slide timer, now toward the right edge.
  sim->advance(3.2);
  EXPECT_TRUE(button->isHalfHidden()) << "the slide timer runs again after the drop";
  EXPECT_DOUBLE_EQ(frame().minX(), 375 - 22);
}

// ---- waiting for the SDK's window, rotation ----------------------------------------------

TEST_F(FloatButtonTest, WaitsWhileAnSdkStackIsShown) {
  start();
  // While the SDK stack is shown, showWithIsLeft leaves a pending placement instead of placing the
  // button, and that placement is tried again later.
  OrvelsWindow::sharedInstance().showWithRootViewController(std::make_shared<ButtonScreen>());
  sim->advance(0.3);
  button->showWithIsLeft(true, 40);
  EXPECT_EQ(button->superview(), nullptr);
  EXPECT_TRUE(button->placementPending());
  sim->advance(2.0);
  EXPECT_EQ(button->superview(), nullptr) << "still shown: tried again later";
  // Once the stack goes away, the next retry, within two seconds, places the button.
  OrvelsWindow::sharedInstance().dissmissWindow();
  sim->advance(2.0);
  ASSERT_NE(button->window(), nullptr);
  EXPECT_NE(button->window(), OrvelsWindow::sharedInstance().loginWindow())
      << "on the game's window, not the stack's";
  EXPECT_FALSE(button->isHidden());
  EXPECT_FALSE(button->placementPending());
}

TEST_F(FloatButtonTest, TheUsersHideCancelsAWaitingPlacement) {
  start();
  OrvelsWindow::sharedInstance().showWithRootViewController(std::make_shared<ButtonScreen>());
  button->showWithIsLeft(true, 40);
  // A user's hide while waiting drops the pending placement, so nothing appears after the stack is
  // dismissed.
  button->dismissTopBtnByUser();
  OrvelsWindow::sharedInstance().dissmissWindow();
  sim->advance(10);
  EXPECT_EQ(button->superview(), nullptr);
}

TEST_F(FloatButtonTest, ANewPlacementReplacesAWaitingOne) {
  start();
  OrvelsWindow::sharedInstance().showWithRootViewController(std::make_shared<ButtonScreen>());
  button->showWithIsLeft(true, 40);
  sim->advance(1);
  button->showWithIsLeft(false, 300);
  OrvelsWindow::sharedInstance().dissmissWindow();
  sim->advance(1.5);
  EXPECT_EQ(button->superview(), nullptr) << "the first retry was dropped";
  sim->advance(0.5);
  // The frame comes from the second call: the right edge at x 328 and y 300, placed two seconds
  // after that call.
  EXPECT_EQ(frame(), ui::Rect(328, 300, 44, 44.5));
}

TEST_F(FloatButtonTest, RotationPlacesTheButtonAtTheLeftAgain) {
  start();
  button->showWithIsLeft(false, 300);
  // Rotating moves a shown right button to the left side at y 40 and records the new orientation.
  sim->rotate(ui::DeviceOrientation::LandscapeLeft);
  EXPECT_EQ(frame(), ui::Rect(3, 40, 44, 44.5));
  EXPECT_EQ(button->bfDeviceOrientation(), 3);
  button->dismissTopBtn();
  // Rotating while the button is hidden leaves the recorded orientation as it was.
  sim->rotate(ui::DeviceOrientation::Portrait);
  EXPECT_EQ(button->bfDeviceOrientation(), 3) << "a hidden button stays as it is";
}

// ---- the coordinator's road ------------------------------------------------------------

class FloatButtonRoadTest : public FloatButtonTest {
 protected:
  // Installs the UI hand-overs with ViewTools as the screen source and registers the user-centre
  // screen name with a ButtonScreen factory, so the tap path can open that screen in the
  // simulator.
  void SetUp() override {
    HandOverSet set = orvelsUiHandOvers();
    set.screens = ViewTools::sharedPointer();
    handOverScope.install(set);
    // Creates the callback helper's shared instance before any test posts the login notification.
    TolvennCallbackHelper::sharedInstance();
    SdkScreens::shared().registerScreen(
        "AccountUserCenterViewController",
        [](const ScreenRequest&) { return std::make_shared<ButtonScreen>(); });
  }
  // Clears the float button and the menu flag from the shared ViewTools and dismisses the SDK
  // window, so this shared state does not carry into the next test.
  void TearDown() override {
    FloatButtonTest::TearDown();
    ViewTools::sharedInstance().setFloatButton(nullptr);
    ViewTools::sharedInstance().setIsMuDisPlay(false);
    OrvelsWindow::sharedInstance().dissmissWindow();
  }

  // Last: the hand-overs go before the fixture's other members.
  test_support::HandOverScope handOverScope;
};

TEST_F(FloatButtonRoadTest, FromALoginWithTheMenuFlagToTheUserCentre) {
  start();
  // ViewTools holds the button and the menu flag that the login path uses.
  ViewTools::sharedInstance().setFloatButton(button);
  ViewTools::sharedInstance().setIsMuDisPlay(true);
  // The login notification places the button between 2.0 and 2.1 seconds later, at the default
  // left spot (3, 40).
  platform::NotificationCenter::defaultCenter().post(kConstLogin);
  sim->advance(2.0);
  EXPECT_EQ(button->superview(), nullptr);
  sim->advance(0.1);
  ASSERT_TRUE(placed());
  EXPECT_EQ(frame(), ui::Rect(3, 40, 44, 44.5));
  sim->advance(3.2);
  EXPECT_TRUE(button->isHalfHidden());
  sim->advance(3.2);  // the fade has ended: the button takes touches again
  EXPECT_DOUBLE_EQ(button->alpha(), 0.6);

  ASSERT_TRUE(sim->tap(*button));  // back into view
  // The first tap only restores the half-hidden button, so the user centre has not been opened
  // yet.
  EXPECT_FALSE(OrvelProduct::sharedInstance().hasShowLogin());
  EXPECT_FALSE(button->isHalfHidden());
  sim->advance(0.2);               // touches come back when it is in view
  ASSERT_TRUE(sim->tap(*button));  // the user centre
  // The second tap opens the user centre: the login-shown flag is set and the button hides.
  EXPECT_TRUE(OrvelProduct::sharedInstance().hasShowLogin());
  EXPECT_TRUE(button->isHidden());
}

}  // namespace
}  // namespace sdk
