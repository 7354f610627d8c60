// The overlay window: one stack at a time one level above the game's window,
// the fade-in and the touch rules, the dismissal (key window, touches,
// status bar, released screens, the 2.0 s hook, the inner notification) and
// the scene attachment that reads the newer window.
#include <gtest/gtest.h>

#include "overlay_test_support.h"
#include "platform/ui/scene/window_scene.h"
#include "platform/ui/simulator/view_query.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/ui/orvels_ui_hand_overs.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/the_navi_controller.h"

namespace sdk {
namespace {

using namespace ui_test;

class OverlayWindowTest : public ::testing::Test {
 protected:
  // The project mask is set before the launch so the SDK's navigation root accepts every
  // orientation; the key-window check is a precondition for the tests that expect the dismissal to
  // hand key state back to the game window.
  void SetUp() override {
    allowEveryOrientation();
    ASSERT_TRUE(sim.launch(game));
    sim.runUntilIdle();
    ASSERT_EQ(sim.app().keyWindow(), game->window());
  }

  // Shows a fresh button screen and returns it.
  std::shared_ptr<ButtonScreen> showScreen() {
    // runUntilIdle lets the queued work of the show finish, so callers can read the stack window
    // and its root at once.
    auto screen = std::make_shared<ButtonScreen>(ui::Rect{20, 100, 200, 60});
    overlay().showWithRootViewController(screen);
    sim.runUntilIdle();
    return screen;
  }

  static OrvelsWindow& overlay() { return OrvelsWindow::sharedInstance(); }
  // The product's login flag is what these tests read as "the overlay is shown": a show sets it
  // and each dismissal clears it.
  static bool shown() { return OrvelProduct::sharedInstance().hasShowLogin(); }

  ui::Simulator sim{ui::SimulatedDevice::iPhone8(), anyOrientation()};
  std::shared_ptr<Game> game = std::make_shared<Game>();
};

TEST_F(OverlayWindowTest, ShowPutsTheStackOneLevelAboveTheGameWithoutABar) {
  EXPECT_EQ(overlay().originalWindow(), game->window());
  EXPECT_TRUE(overlay().isHidden()) << "the instance itself is never shown";
  EXPECT_EQ(overlay().loginWindow(), nullptr);

  auto screen = showScreen();
  ui::Window* window = overlay().loginWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(shown());
  // With the game window at level L the stack window sits at L + 1; with no game window the level
  // counts as 0, giving 1.
  EXPECT_EQ(window->windowLevel(), game->window()->windowLevel() + 1);
  EXPECT_EQ(window->frame(), ui::Rect(0, 0, 375, 667));
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_FALSE(window->isHidden());
  EXPECT_FALSE(game->window()->isHidden()) << "the game stays visible below";
  // The root must be TheNaviController with its bar hidden and a clear background, so the game
  // stays visible around the pushed screen.
  auto* navigation = dynamic_cast<TheNaviController*>(window->rootViewController());
  ASSERT_NE(navigation, nullptr);
  EXPECT_TRUE(navigation->isNavigationBarHidden());
  EXPECT_EQ(navigation->topViewController(), screen.get());
  EXPECT_TRUE(navigation->view().backgroundColor().isClear());
  EXPECT_EQ(overlay().getCurrentWindow(), window) << "alerts and HUDs go above the screens";
  EXPECT_EQ(overlay().getCurrentViewController(), "");
}

TEST_F(OverlayWindowTest, FadesInOverPointThreeSeconds) {
  showScreen();
  ui::Window* window = overlay().loginWindow();
  // The model value is already 1 while a single alpha animation from 0, lasting 0.3 s, runs; after
  // advancing 0.3 s none remains.
  EXPECT_EQ(window->alpha(), 1) << "the model takes the end value at once";
  const auto animations = window->runningAnimations();
  ASSERT_EQ(animations.size(), 1u);
  EXPECT_EQ(animations[0].property, "alpha");
  EXPECT_EQ(std::get<double>(animations[0].from), 0);
  EXPECT_DOUBLE_EQ(animations[0].duration, 0.3);
  sim.advance(0.3);
  EXPECT_TRUE(window->runningAnimations().empty());
}

TEST_F(OverlayWindowTest, TouchesReachTheStackFromPointThreeAndNeverTheGame) {
  const ui::Point gameButton = game->screen->button->frame().center();
  auto screen = showScreen();
  const ui::Point screenButton = screen->button->frame().center();

  // A row per moment: (seconds since the show, stack button reached).
  struct Row {
    double at;
    bool stackTakesTouches;
  };
  double now = 0;
  // Rows: at 0 and 0.29 s the stack ignores taps, from 0.3 s on it takes them, and at every row
  // the game's button gets none.
  for (const Row row : {Row{0, false}, Row{0.29, false}, Row{0.3, true}, Row{5, true}}) {
    // Advancing by the difference keeps each row's time relative to the show: 0, 0.29, then 0.01
    // more to reach 0.3, then 4.7 to reach 5.
    sim.advance(row.at - now);
    now = row.at;
    // Taps accumulate on the same screen across rows, so each row compares the change, not the
    // total.
    const int before = screen->taps;
    sim.tap(screenButton);
    EXPECT_EQ(screen->taps - before, row.stackTakesTouches ? 1 : 0) << "at " << row.at << " s";
    sim.tap(gameButton);
    EXPECT_EQ(game->screen->taps, 0) << "the game's window takes no touch at " << row.at << " s";
  }

  // After the dismissal the game's tap count goes from 0 to 1, so its window takes touches again.
  overlay().dissmissWindow();
  sim.runUntilIdle();
  sim.tap(gameButton);
  EXPECT_EQ(game->screen->taps, 1) << "the dismissal gives the game its touches back";
}

TEST_F(OverlayWindowTest, ASecondShowIsIgnoredUntilTheDismissal) {
  auto first = showScreen();
  auto second = std::make_shared<ButtonScreen>();
  // The weak pointer expiring proves the ignored controller is not kept anywhere once the call
  // returns.
  std::weak_ptr<ButtonScreen> secondGone = second;
  ui::Window* window = overlay().loginWindow();
  overlay().showWithRootViewController(std::move(second));
  sim.runUntilIdle();
  EXPECT_TRUE(shown());
  EXPECT_EQ(overlay().loginWindow(), window) << "no new window";
  auto* navigation = dynamic_cast<TheNaviController*>(window->rootViewController());
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
  EXPECT_EQ(navigation->topViewController(), first.get());
  EXPECT_TRUE(secondGone.expired()) << "the ignored controller is discarded";

  // A dismissal re-enables shows: the third screen becomes the top of a visible stack.
  overlay().dissmissWindow();
  auto third = showScreen();
  EXPECT_TRUE(shown());
  ASSERT_NE(overlay().loginWindow(), nullptr);
  EXPECT_FALSE(overlay().loginWindow()->isHidden());
  EXPECT_EQ(dynamic_cast<TheNaviController*>(overlay().loginWindow()->rootViewController())
                ->topViewController(),
            third.get());
}

TEST_F(OverlayWindowTest, DismissalRestoresTheGameAndReleasesTheScreens) {
  std::weak_ptr<ButtonScreen> screenGone;
  {
    // The screen is held only inside this scope, so after it the overlay's stack is its sole owner
    // and its expiry shows the dismissal released it.
    auto screen = showScreen();
    screenGone = screen;
  }
  // Advancing past 0.3 s ends the fade before the state is read; while shown the status bar is
  // hidden and the game window refuses touches.
  sim.advance(0.3);
  ui::Window* window = overlay().loginWindow();
  EXPECT_TRUE(sim.app().isStatusBarHidden());
  EXPECT_FALSE(game->window()->isUserInteractionEnabled());

  overlay().dissmissWindow();
  EXPECT_FALSE(shown());
  EXPECT_TRUE(screenGone.expired()) << "the stack's screens are destroyed with the dismissal";
  // The window object is kept for later shows, but hidden, at alpha 0, with no root and no
  // fade-out animation.
  EXPECT_EQ(overlay().loginWindow(), window) << "kept, hidden and empty";
  EXPECT_TRUE(window->isHidden());
  EXPECT_EQ(window->alpha(), 0);
  EXPECT_TRUE(window->runningAnimations().empty()) << "no fade-out";
  EXPECT_EQ(window->rootViewController(), nullptr);
  EXPECT_TRUE(window->isUserInteractionEnabled());
  EXPECT_TRUE(game->window()->isKeyWindow());
  EXPECT_TRUE(game->window()->isUserInteractionEnabled());
  EXPECT_FALSE(sim.app().isStatusBarHidden()) << "shown before the show, shown again";
  EXPECT_EQ(overlay().getCurrentWindow(), game->window());
}

TEST_F(OverlayWindowTest, TheStatusBarTakesTheStateSavedAtTheLastShow) {
  // A row per case: the state before the show, the state after the dismissal.
  for (const bool hiddenBefore : {true, false}) {
    sim.app().setStatusBarHidden(hiddenBefore);
    showScreen();
    EXPECT_TRUE(sim.app().isStatusBarHidden());
    EXPECT_EQ(overlay().statusBarOriginalStatus(), hiddenBefore);
    overlay().dissmissWindow();
    EXPECT_EQ(sim.app().isStatusBarHidden(), hiddenBefore);
  }
}

TEST_F(OverlayWindowTest, ADismissalWithoutAStackRunsEveryStep) {
  // The game lost key state and touches (another window took over) and the
  // status bar was hidden by the game: no show happened, so "shown" is the
  // saved state.
  auto other = ui::Window::make({0, 0, 375, 667});
  other->makeKeyAndVisible();
  game->window()->setUserInteractionEnabled(false);
  sim.app().setStatusBarHidden(true);
  // The test expects the original window to be the key window at the instance's first use, here
  // the other window.
  OrvelsWindow& instance = overlay();
  EXPECT_EQ(instance.originalWindow(), other.get()) << "the key window at first use";

  // The first use made the other window the original; make the game key to
  // see that the dismissal makes the original key again.
  game->window()->makeKeyAndVisible();
  // With no stack, the dismissal still makes the original window key and touchable and shows the
  // status bar, the saved state when no show happened; no login window is created.
  instance.dissmissWindow();
  EXPECT_FALSE(shown());
  EXPECT_TRUE(other->isKeyWindow());
  EXPECT_TRUE(other->isUserInteractionEnabled());
  EXPECT_FALSE(sim.app().isStatusBarHidden());
  EXPECT_EQ(instance.loginWindow(), nullptr);
}

TEST_F(OverlayWindowTest, TheGameRootHearsTheUpdatesTwoSecondsAfterTheDismissal) {
  showScreen();
  overlay().dissmissWindow();
  ui::ViewController* root = game->window()->rootViewController();
  // Nothing is requested at 1.99 s; at exactly 2.0 s the game root gets one home-indicator and one
  // screen-edges update request.
  sim.advance(1.99);
  EXPECT_EQ(root->homeIndicatorUpdateRequests(), 0);
  EXPECT_EQ(root->screenEdgesUpdateRequests(), 0);
  sim.advance(0.01);
  EXPECT_EQ(root->homeIndicatorUpdateRequests(), 1);
  EXPECT_EQ(root->screenEdgesUpdateRequests(), 1);
}

TEST_F(OverlayWindowTest, ADismissalWithADictionaryPostsTheInnerNotification) {
  Posted posted({"CONST_INNER"});
  // An empty dictionary posts nothing; the second names the notification under kNotificationSdkKey
  // and carries its payload under kNotificationKeyMsg, posted with a null object and the payload
  // as userInfo.
  overlay().dissmissWindow({});
  overlay().dissmissWindow(
      {{kNotificationSdkKey, "CONST_INNER"},
       {kNotificationKeyMsg, platform::Dictionary{{"KeyCode", "0"}, {"KeyMsg", "done"}}}});
  ASSERT_EQ(posted.received.size(), 1u) << "an empty dictionary posts nothing";
  EXPECT_TRUE(posted.received[0].object.isNull());
  EXPECT_EQ(posted.received[0].userInfo,
            (platform::Dictionary{{"KeyCode", "0"}, {"KeyMsg", "done"}}));
}

TEST_F(OverlayWindowTest, TheSceneAttachmentReadsTheNewerWindow) {
  ui::WindowScene* scene = sim.app().connectedScenes().front();
  OrvelsWindow& instance = overlay();  // created now
  // No scene at 0.09 s and the foreground scene at 0.1 s after creation.
  sim.advance(0.09);
  EXPECT_EQ(instance.windowScene(), nullptr);
  sim.advance(0.01);
  EXPECT_EQ(instance.windowScene(), scene) << "the instance attaches itself 0.1 s after creation";

  showScreen();
  sim.advance(0.05);
  EXPECT_EQ(overlay().loginWindow()->windowScene(), nullptr);
  overlay().dissmissWindow();
  // The first show's attachment fires 0.1 s after it; by then it reads the newer login window,
  // which is the one attached.
  showScreen();  // a newer window, 0.05 s after the first show
  ui::Window* newer = overlay().loginWindow();
  EXPECT_EQ(newer->windowScene(), nullptr);
  sim.advance(0.05);
  EXPECT_EQ(newer->windowScene(), scene) << "the first show's attachment attached the newer window";
}

TEST_F(OverlayWindowTest, NoSceneIsAttachedWhenNoneIsForegroundActive) {
  // With the only scene in the background, no scene is attached to the stack window even after 0.2
  // s.
  sim.app().connectedScenes().front()->setActivationState(ui::SceneActivationState::Background);
  showScreen();
  sim.advance(0.2);
  EXPECT_EQ(overlay().loginWindow()->windowScene(), nullptr);
}

TEST_F(OverlayWindowTest, ForegroundWithBindThirdDismissesAndClearsTheFlag) {
  OrvelsOverlayControl control;
  showScreen();
  // Without the bind-third flag nothing happens; with it the overlay is dismissed and the flag
  // cleared.
  control.dismissWindowForBindThird();
  EXPECT_TRUE(shown()) << "flag NO: nothing happens";
  overlay().setBindThird(true);
  control.dismissWindowForBindThird();
  EXPECT_FALSE(shown());
  EXPECT_FALSE(overlay().bindThird());
}

// ---- getCurrentWindow order, without the simulator's launch -------------------------------

class NoWindowGame : public platform::ApplicationDelegate {
 public:
  // Launches without a window, so the delegate-window step of getCurrentWindow has nothing to
  // return.
  bool didFinishLaunching(const platform::Dictionary&) override { return true; }
};

class CurrentWindowTest : public ::testing::Test {
 protected:
  // A full-screen window at the given level, made visible unless show is false.
  ui::Ref<ui::Window> makeWindow(double level, bool show = true) {
    auto window = ui::Window::make({0, 0, 375, 667});
    window->setWindowLevel(level);
    if (show) window->setHidden(false);
    return window;
  }
  void SetUp() override { allowEveryOrientation(); }
  ui::Simulator sim{ui::SimulatedDevice::iPhone8(), anyOrientation()};
};

TEST_F(CurrentWindowTest, KeyWindowThenDelegateWindowThenLastNormalLevelWindow) {
  auto game = std::make_shared<Game>();
  ASSERT_TRUE(sim.launch(game));
  auto& app = sim.app();
  OrvelsWindow& overlay = OrvelsWindow::sharedInstance();

  // Only first and last are at the normal level; high wins while key but is skipped by the
  // normal-level step.
  auto first = makeWindow(ui::kWindowLevelNormal);
  auto last = makeWindow(ui::kWindowLevelNormal);
  auto high = makeWindow(ui::kWindowLevelNormal + 5);
  high->makeKeyWindow();
  EXPECT_EQ(overlay.getCurrentWindow(), high.get()) << "1. the key window";

  app.setKeyWindow(nullptr);
  EXPECT_EQ(overlay.getCurrentWindow(), game->window()) << "2. the delegate's window";

  platform::Application::shared().setDelegate(std::make_shared<NoWindowGame>());
  EXPECT_EQ(overlay.getCurrentWindow(), last.get())
      << "3. the last normal-level window, not the first";
  last->setHidden(true);
  // Hiding and showing first again moves it to the end of its level's order, so it becomes the
  // last normal-level window.
  first->setHidden(true);
  first->setHidden(false);  // shown again: now the last of its level
  EXPECT_EQ(overlay.getCurrentWindow(), first.get());
}

TEST_F(CurrentWindowTest, ScenesAnswerWhenNoWindowIsAtTheNormalLevel) {
  platform::Application::shared().setDelegate(std::make_shared<NoWindowGame>());
  OrvelsWindow& overlay = OrvelsWindow::sharedInstance();
  EXPECT_EQ(overlay.originalWindow(), nullptr) << "the SDK came before any window";
  // No key window existed at first use, so the original window is null and the overlay's level is
  // 0 + 1.
  EXPECT_EQ(overlay.windowLevel(), 1) << "the level of a missing game window is 0";

  // Both windows are at level 3, so the normal-level step finds nothing and the scenes answer.
  auto a = makeWindow(3);
  auto b = makeWindow(3);
  ui::WindowScene* scene = sim.app().connectedScenes().front();
  EXPECT_EQ(overlay.getCurrentWindow(), nullptr) << "a scene without windows answers nil";
  b->setWindowScene(scene);
  a->setWindowScene(scene);
  // a is expected though b joined the scene first.
  EXPECT_EQ(overlay.getCurrentWindow(), a.get()) << "4. the scene's first window";
  scene->delegateWindow = [&b] { return b.get(); };
  EXPECT_EQ(overlay.getCurrentWindow(), b.get()) << "4. the scene delegate's window first";
  EXPECT_EQ(overlay.getFirstWindow(), b.get());
  // An inactive foreground scene no longer answers, so getCurrentWindow returns null while
  // getFirstWindow falls back to the application's first window.
  scene->setActivationState(ui::SceneActivationState::ForegroundInactive);
  EXPECT_EQ(overlay.getCurrentWindow(), nullptr) << "5. nil";
  EXPECT_EQ(overlay.getFirstWindow(), sim.app().windows().front());
  // The lambda captures the local b by reference, so it is cleared before b is destroyed while the
  // scene lives on.
  scene->delegateWindow = nullptr;
}

TEST_F(CurrentWindowTest, AShowWithoutAGameWindowUsesLevelOne) {
  platform::Application::shared().setDelegate(std::make_shared<NoWindowGame>());
  OrvelsWindow& overlay = OrvelsWindow::sharedInstance();
  overlay.showWithRootViewController(std::make_shared<ui::ViewController>());
  sim.runUntilIdle();
  ASSERT_NE(overlay.loginWindow(), nullptr);
  EXPECT_EQ(overlay.loginWindow()->windowLevel(), 1);
  // The original window is null, so after the dismissal no window is key.
  overlay.dissmissWindow();
  EXPECT_FALSE(OrvelProduct::sharedInstance().hasShowLogin());
  EXPECT_EQ(sim.app().keyWindow(), nullptr);
}

}  // namespace
}  // namespace sdk
