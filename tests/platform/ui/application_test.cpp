// The UI side of the application: window order and the key window, the
// delegate's window, the scene, the status bar, rotation (bounds swapped and
// laid out before the status-bar-frame notification), orientation masks,
// open-URL and the device profiles.
#include "platform/ui/scene/application.h"

#include <gtest/gtest.h>

#include "platform/foundation/dispatch.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/scene/window_scene.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/views/window.h"
#include "ui_test_support.h"

namespace platform::ui {
namespace {

using testing::NotificationRecorder;

class HostDelegate : public ApplicationDelegate, public ApplicationDelegateWindow {
 public:
  // Builds a full-screen window with a plain root controller and makes it key and visible.
  // Returning true reports that launching succeeded.
  bool didFinishLaunching(const Dictionary&) override {
    gameWindow = Window::make(Screen::mainScreen().bounds());
    gameWindow->setRootViewController(std::make_shared<ViewController>());
    gameWindow->makeKeyAndVisible();
    return true;
  }
  // Returns a non-owning pointer; gameWindow holds the reference.
  Window* window() const override { return gameWindow.get(); }
  Ref<Window> gameWindow;
};

class PortraitOnly : public ViewController {
 public:
  // Allows portrait only, so as root controller it vetoes turning to landscape.
  unsigned supportedInterfaceOrientations() const override { return OrientationMask::Portrait; }
};

TEST(UiApplicationTest, WindowsAreOrderedByLevelThenByLastShown) {
  Simulator sim(SimulatedDevice::iPhone8(), testing::anyOrientation());
  auto& app = sim.app();
  auto game = Window::make({0, 0, 375, 667});
  auto sdk = Window::make({0, 0, 375, 667});
  auto never = Window::make({0, 0, 375, 667});  // hidden windows are listed too
  auto above = Window::make({0, 0, 375, 667});
  // One level above normal, so this window sorts after all normal-level windows whatever their
  // show order.
  above->setWindowLevel(kWindowLevelNormal + 1);
  game->makeKeyAndVisible();
  sdk->makeKeyAndVisible();
  auto order = app.windows();
  // never comes first because it was made first and never shown. sdk comes after game because it
  // was shown last. above ends the list by its level.
  EXPECT_EQ(order, (std::vector<Window*>{never.get(), game.get(), sdk.get(), above.get()}))
      << "by level, then the last shown in front (the never-shown one was made first)";
  EXPECT_EQ(app.keyWindow(), sdk.get());
  EXPECT_FALSE(game->isKeyWindow());
  // Making sdk key takes the key from game but does not hide it.
  EXPECT_FALSE(game->isHidden()) << "the previous key window stays visible";

  // Dismissal: the game window becomes key again, then the SDK window hides.
  game->makeKeyWindow();
  sdk->setHidden(true);
  EXPECT_EQ(app.keyWindow(), game.get());
  // Hiding the key window leaves no key window.
  game->setHidden(true);
  EXPECT_EQ(app.keyWindow(), nullptr);
  // Showing again raises it in front of its level.
  game->setHidden(false);
  order = app.windows();
  // Index 2 is the front of the normal level, since above holds index 3.
  EXPECT_EQ(order[2], game.get());
  // makeKeyAndVisible on a visible window raises it too.
  sdk->makeKeyAndVisible();
  EXPECT_EQ(app.windows()[2], sdk.get());
  game->makeKeyAndVisible();
  EXPECT_EQ(app.windows()[2], game.get());
  EXPECT_FALSE(sdk->isHidden());
  // A window that goes away leaves the list (and the key).
  game->makeKeyWindow();
  // Dropping the last reference to game removes it from the window list and clears the key window,
  // which leaves three windows.
  game.reset();
  EXPECT_EQ(app.windows().size(), 3u);
  EXPECT_EQ(app.keyWindow(), nullptr);
}

TEST(UiApplicationTest, TheDelegatesWindowAndTheScene) {
  Simulator sim(SimulatedDevice::iPhone8(), testing::anyOrientation());
  auto host = std::make_shared<HostDelegate>();
  // Launching runs didFinishLaunching, which builds and shows the game window.
  EXPECT_TRUE(sim.launch(host));
  // delegateWindow is the window the delegate's window() returns.
  EXPECT_EQ(sim.app().delegateWindow(), host->gameWindow.get());
  EXPECT_EQ(sim.app().keyWindow(), host->gameWindow.get());
  auto scenes = sim.app().connectedScenes();
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0]->activationState(), SceneActivationState::ForegroundActive);
  EXPECT_FALSE(scenes[0]->delegateWindow) << "app-delegate based: no scene delegate";
  // The scene lists no windows until one is attached to it with setWindowScene.
  EXPECT_TRUE(scenes[0]->windows().empty());
  host->gameWindow->setWindowScene(scenes[0]);
  EXPECT_EQ(scenes[0]->windows(), std::vector<Window*>{host->gameWindow.get()});
}

TEST(UiApplicationTest, StatusBarHeightFollowsOrientationAndHiding) {
  Simulator sim(SimulatedDevice::iPhoneX(), testing::anyOrientation());
  auto& app = sim.app();
  NotificationRecorder frames({kApplicationDidChangeStatusBarFrameNotification});
  // In portrait the status bar is 44 high on this device, matching the device table further down.
  EXPECT_EQ(app.statusBarFrame(), Rect(0, 0, 375, 44));
  app.setStatusBarHidden(true);
  EXPECT_TRUE(app.isStatusBarHidden());
  // Hiding makes the height 0 and posts no status-bar-frame notification.
  EXPECT_EQ(app.statusBarFrame().height(), 0);
  EXPECT_TRUE(frames.received().empty()) << "hiding does not look like a rotation";
  // With this option set, showing the bar again posts the notification, once.
  app.setPostsStatusBarFrameNotificationOnHide(true);
  app.setStatusBarHidden(false);
  EXPECT_EQ(frames.received().size(), 1u);
  app.rotateInterface(InterfaceOrientation::LandscapeLeft);
  // In landscape the frame spans the long side of the screen, 812, with zero height.
  EXPECT_EQ(app.statusBarFrame(), Rect(0, 0, 812, 0));
}

TEST(UiApplicationTest, RotationSwapsBoundsAndLaysOutBeforeNotifying) {
  Simulator::Options options;
  options.supportedOrientations = OrientationMask::All;
  Simulator sim(SimulatedDevice::iPhone8(), options);
  auto host = std::make_shared<HostDelegate>();
  sim.launch(host);
  View& root = host->gameWindow->rootViewController()->view();
  auto panel = View::make();
  root.addSubview(panel);
  // Pins the panel 10 points inside the root on every edge.
  pinEdges(*panel, root, 10);
  sim.runUntilIdle();

  Rect seenBounds;
  Rect seenPanel;
  InterfaceOrientation seenOrientation = InterfaceOrientation::Unknown;
  // The observer captures the screen, the panel and the orientation at the moment the notification
  // is posted.
  auto token = NotificationCenter::defaultCenter().addObserver(
      kApplicationDidChangeStatusBarFrameNotification, [&](const Notification&) {
        seenBounds = Screen::mainScreen().bounds();
        seenPanel = panel->frame();
        seenOrientation = sim.app().statusBarOrientation();
      });
  sim.rotate(DeviceOrientation::LandscapeLeft);
  // The portrait bounds of 375 by 667 become 667 by 375.
  EXPECT_EQ(seenBounds, Rect(0, 0, 667, 375));
  // 667 - 20 = 647 and 375 - 20 = 355, so the layout pass ran before the observer was called.
  EXPECT_EQ(seenPanel, Rect(10, 10, 647, 355)) << "laid out before the notification";
  // Device landscape-left is interface landscape-right (crossed numbering).
  EXPECT_EQ(seenOrientation, InterfaceOrientation::LandscapeRight);
  // The raw value of interface landscape-right is 3.
  EXPECT_EQ(static_cast<int>(seenOrientation), 3);
  EXPECT_EQ(host->gameWindow->frame(), Rect(0, 0, 667, 375));

  // Face up keeps the interface; the harness may still post the notification.
  seenBounds = {};
  sim.setDeviceOrientation(DeviceOrientation::FaceUp, true);
  EXPECT_EQ(seenBounds, Rect(0, 0, 667, 375));
  // The device still records face up, even though the interface did not change.
  EXPECT_EQ(Device::currentDevice().orientation(), DeviceOrientation::FaceUp);
}

TEST(UiApplicationTest, MasksDecideWhetherTheInterfaceRotates) {
  struct Case {
    const char* what;
    unsigned projectMask;
    bool portraitOnlyRoot;
    DeviceOrientation turn;
    InterfaceOrientation expected;
  };
  // Each case starts in portrait and turns once. In the first case, device landscape-right becomes
  // interface landscape-left. In the last case, upside down is refused on this phone even with
  // every orientation allowed.
  const Case cases[] = {
      {"all allowed", OrientationMask::All, false, DeviceOrientation::LandscapeRight,
       InterfaceOrientation::LandscapeLeft},
      {"project portrait only", OrientationMask::Portrait, false, DeviceOrientation::LandscapeRight,
       InterfaceOrientation::Portrait},
      {"root portrait only", OrientationMask::All, true, DeviceOrientation::LandscapeLeft,
       InterfaceOrientation::Portrait},
      {"phones refuse upside down by default", OrientationMask::All, false,
       DeviceOrientation::PortraitUpsideDown, InterfaceOrientation::Portrait},
  };
  for (const auto& c : cases) {
    Simulator::Options options;
    options.supportedOrientations = c.projectMask;
    // A fresh simulator for each case, so no orientation carries over between cases.
    Simulator sim(SimulatedDevice::iPhone8(), options);
    auto window = Window::make(Screen::mainScreen().bounds());
    window->setRootViewController(c.portraitOnlyRoot ? std::make_shared<PortraitOnly>()
                                                     : std::make_shared<ViewController>());
    window->makeKeyAndVisible();
    sim.rotate(c.turn);
    EXPECT_EQ(sim.app().statusBarOrientation(), c.expected) << c.what;
    // Turns back to portrait at the end of each case.
    sim.rotate(DeviceOrientation::Portrait);
  }
}

TEST(UiApplicationTest, ShowingAScreenThatRefusesTheCurrentOrientationRotatesAway) {
  Simulator::Options options;
  // Starts in landscape with every orientation allowed.
  options.orientation = InterfaceOrientation::LandscapeRight;
  options.supportedOrientations = OrientationMask::All;
  Simulator sim(SimulatedDevice::iPhone8(), options);
  auto window = Window::make(Screen::mainScreen().bounds());
  window->setRootViewController(std::make_shared<PortraitOnly>());
  // Showing a portrait-only root turns the interface to portrait at once, and the screen bounds go
  // back to portrait.
  window->makeKeyAndVisible();
  EXPECT_EQ(sim.app().statusBarOrientation(), InterfaceOrientation::Portrait);
  EXPECT_EQ(Screen::mainScreen().bounds(), Rect(0, 0, 375, 667));
}

TEST(UiApplicationTest, OpenURLIsRecordedForOpenableSchemes) {
  Simulator::Options options = testing::anyOrientation();
  // Only the "https" scheme can be opened. canOpenURL answers by scheme alone.
  options.openableSchemes = {"https"};
  Simulator sim(SimulatedDevice::iPhone8(), options);
  auto& app = sim.app();
  EXPECT_TRUE(app.canOpenURL("https://example.com"));
  EXPECT_FALSE(app.canOpenURL("yonghuxieyi://terms"));
  std::vector<bool> answers;
  app.openURL("https://example.com/share", {}, [&](bool ok) { answers.push_back(ok); });
  app.openURL("fb://page", {}, [&](bool ok) { answers.push_back(ok); });
  // Neither callback has run yet, because the answers are delivered on the main queue.
  EXPECT_TRUE(answers.empty()) << "answers come on the main queue";
  sim.runUntilIdle();
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));
  // Only the URL that could be opened is recorded.
  EXPECT_EQ(app.openedURLs(), std::vector<std::string>{"https://example.com/share"});
}

TEST(UiApplicationTest, DeviceProfilesAndTheNotchRule) {
  struct Case {
    const char* name;
    double width, height, scale;
    bool notch;
    double statusBar;
  };
  // Width and height are portrait points, and statusBar is the portrait status-bar height.
  const Case cases[] = {
      {"iPhone4s", 320, 480, 2, false, 20},      {"iPhoneSE1", 320, 568, 2, false, 20},
      {"iPhone8", 375, 667, 2, false, 20},       {"iPhone8Plus", 414, 736, 3, false, 20},
      {"iPhoneX", 375, 812, 3, true, 44},        {"iPhone12", 390, 844, 3, true, 47},
      {"iPhone12ProMax", 428, 926, 3, true, 47}, {"iPhone14ProMax", 430, 932, 3, true, 59},
      {"iPad", 768, 1024, 2, false, 20},
  };
  // The table has one case for every simulated device profile.
  EXPECT_EQ(SimulatedDevice::all().size(), std::size(cases));
  for (const auto& c : cases) {
    auto device = SimulatedDevice::named(c.name);
    ASSERT_TRUE(device) << c.name;
    EXPECT_EQ(device->hasNotchRatio(), c.notch) << c.name;
    Simulator::Options options = testing::anyOrientation();
    // Starting in landscape-left, the bounds come out swapped: height by width.
    options.orientation = InterfaceOrientation::LandscapeLeft;
    Simulator sim(*device, options);
    EXPECT_EQ(Screen::mainScreen().bounds(), Rect(0, 0, c.height, c.width)) << c.name;
    EXPECT_EQ(Screen::mainScreen().scale(), c.scale) << c.name;
    // The mode size is in pixels and is not swapped. For example, 375 by 667 at scale 2 gives 750
    // by 1334.
    EXPECT_EQ(Screen::mainScreen().currentModeSize(), (Size{c.width * c.scale, c.height * c.scale}))
        << c.name;
    EXPECT_EQ(device->metrics.statusBarPortrait, c.statusBar) << c.name;
    // Only the profile named "iPad" reports the Pad idiom.
    EXPECT_EQ(Device::currentDevice().userInterfaceIdiom() == UserInterfaceIdiom::Pad,
              std::string(c.name) == "iPad")
        << c.name;
  }
  // An unknown name yields no device.
  EXPECT_FALSE(SimulatedDevice::named("iPhone99"));
}

}  // namespace
}  // namespace platform::ui
