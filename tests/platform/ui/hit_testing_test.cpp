// Hit-testing from the front window down and the tap rules: hidden views,
// alpha below 0.01 and interaction off are skipped; windows without
// interaction let touches through; a control beats a tap recogniser on an
// ancestor; a disabled control swallows the tap; covers swallow taps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/simulator/simulator.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/window.h"
#include "ui_test_support.h"

namespace platform::ui {
namespace {

// Each test starts from this screen. The game window holds a root view with a tap recogniser and
// one subject per rule. A strip window covers part of the lower screen. Three full-screen windows
// sit in front, and none of them takes touches. `fired` collects, in order, the names of the
// buttons and recognisers that fired during a tap.
class HitTestingTest : public ::testing::Test {
 protected:
  // Adds a view named `name` to `parent`.
  template <class T = View>
  Ref<T> add(View& parent, std::string name, Rect frame) {
    // Each view is labelled with `name` so that a test can tell which view was hit by comparing
    // accessibility labels.
    auto view = std::make_shared<T>(frame);
    view->setAccessibilityLabel(std::move(name));
    parent.addSubview(view);
    return view;
  }
  Ref<Button> addButton(View& parent, std::string name, Rect frame) {
    auto button = Button::make(frame);
    button->setAccessibilityLabel(name);
    // The closure copies `name`, so each button records its own name in `fired` when a
    // TouchUpInside is sent; no target object is needed.
    button->addTarget(
        nullptr, [this, name](Control&) { fired.push_back(name); }, ControlEvent::TouchUpInside);
    parent.addSubview(button);
    return button;
  }
  // When the recogniser fires it appends `name` to `fired`, so a test can check which recogniser
  // handled a tap.
  void addTap(View& view, std::string name) {
    view.addGestureRecognizer(std::make_shared<TapGestureRecognizer>(
        nullptr, [this, name](GestureRecognizer&) { fired.push_back(name); }));
  }

  // Frames are relative to the parent. For example, "inPanel" at {0, 0, 50, 40} inside panel at
  // {20, 340} spans x 20–70 and y 340–380 on screen. So {30, 350} lands on the button, while {100,
  // 350} lands on panel only, and panelTap fires.
  void SetUp() override {
    // The game window: a root view with a tap recogniser and test subjects.
    game = Window::make({0, 0, 375, 667});
    game->setAccessibilityLabel("game");
    auto root = add(*game, "root", {0, 0, 375, 667});
    addTap(*root, "rootTap");
    addButton(*root, "A", {20, 20, 100, 40});
    auto hidden = add(*root, "hidden", {20, 100, 100, 40});
    hidden->setHidden(true);
    addButton(*hidden, "inHidden", {0, 0, 100, 40});
    auto faint = add(*root, "faint", {20, 160, 100, 40});
    // An alpha of 0.005 is under the 0.01 cut-off, so faint and its button are passed over even
    // though they are visible in principle.
    faint->setAlpha(0.005);
    addButton(*faint, "inFaint", {0, 0, 100, 40});
    auto dead = add(*root, "dead", {20, 220, 100, 40});
    dead->setUserInteractionEnabled(false);
    addButton(*dead, "inDead", {0, 0, 100, 40});
    // The disabled button is still the hit view, but it takes the tap and fires nothing. Root's
    // recogniser does not fire either.
    addButton(*root, "disabled", {20, 280, 100, 40})->setEnabled(false);
    auto panel = add(*root, "panel", {20, 340, 100, 40});
    addTap(*panel, "panelTap");
    addButton(*panel, "inPanel", {0, 0, 50, 40});
    auto small = add(*root, "small", {200, 20, 50, 50});
    // The small view spans x 200–250, and this button spans x 260–300, so it sits fully outside
    // its parent. A tap at {270, 30} lands on no subview and goes to root.
    addButton(*small, "outside", {60, 0, 40, 40});  // beyond its parent's bounds
    add<Label>(*root, "label", {200, 100, 100, 40});
    auto tappable = add<Label>(*root, "tappableLabel", {200, 160, 100, 40});
    tappable->setUserInteractionEnabled(true);
    addTap(*tappable, "labelTap");
    game->makeKeyAndVisible();

    // A window over part of the screen: its cover swallows taps.
    strip = Window::make({0, 500, 375, 100});
    strip->setAccessibilityLabel("strip");
    add(*strip, "cover", {0, 0, 375, 100});
    // The strip is shown without being made key, so the game window stays the key window.
    strip->setHidden(false);

    // Full-screen windows in front that take no touches.
    passive = Window::make({0, 0, 375, 667});
    // Levels 1 to 3 put these windows in front of the game and the strip. Each is skipped for its
    // own reason: interaction off, alpha 0, or hidden.
    passive->setWindowLevel(1);
    passive->setUserInteractionEnabled(false);
    passive->setHidden(false);
    invisible = Window::make({0, 0, 375, 667});
    invisible->setWindowLevel(2);
    invisible->setAlpha(0);
    invisible->setHidden(false);
    // Unlike the other windows, setHidden(false) is never called on this one.
    hiddenWindow = Window::make({0, 0, 375, 667});
    hiddenWindow->setWindowLevel(3);
    // Queued work is run to the end before any test taps.
    sim.runUntilIdle();
  }

  // The 375 × 667 frames used here match the iPhone 8 screen in points.
  Simulator sim{SimulatedDevice::iPhone8(), testing::anyOrientation()};
  std::vector<std::string> fired;
  Ref<Window> game, strip, passive, invisible, hiddenWindow;
};

// Each case clears `fired`, taps one point, then checks the hit view's label, how the tap was
// handled and which names fired.
TEST_F(HitTestingTest, TapTable) {
  struct Case {
    const char* what;
    Point point;
    std::string hit;  // accessibility label of the hit view
    TapHandling handling;
    std::vector<std::string> fired;
  };
  const Case cases[] = {
      {"a button takes its tap", {30, 30}, "A", TapHandling::Control, {"A"}},
      {"hidden views are skipped", {30, 110}, "root", TapHandling::Recognizer, {"rootTap"}},
      {"alpha below 0.01 is skipped", {30, 170}, "root", TapHandling::Recognizer, {"rootTap"}},
      {"interaction off is skipped", {30, 230}, "root", TapHandling::Recognizer, {"rootTap"}},
      {"a disabled button swallows the tap",
       {30, 290},
       "disabled",
       TapHandling::DisabledControl,
       {}},
      {"a control beats the ancestor's recogniser",
       {30, 350},
       "inPanel",
       TapHandling::Control,
       {"inPanel"}},
      {"the nearest recogniser fires", {100, 350}, "panel", TapHandling::Recognizer, {"panelTap"}},
      {"subviews beyond the bounds are not hit",
       {270, 30},
       "root",
       TapHandling::Recognizer,
       {"rootTap"}},
      {"labels take no touches by default",
       {210, 110},
       "root",
       TapHandling::Recognizer,
       {"rootTap"}},
      {"a label with touches on and a recogniser",
       {210, 170},
       "tappableLabel",
       TapHandling::Recognizer,
       {"labelTap"}},
      {"a cover window swallows taps", {30, 550}, "cover", TapHandling::Nothing, {}},
      {"the root view takes what no subview takes",
       {30, 650},
       "root",
       TapHandling::Recognizer,
       {"rootTap"}},
  };
  for (const auto& c : cases) {
    fired.clear();
    const TapResult result = sim.tap(c.point);
    // The label is read through `hitView` below, so a null result has to stop the case here.
    ASSERT_NE(result.hitView, nullptr) << c.what;
    EXPECT_EQ(result.hitView->accessibilityLabel(), c.hit) << c.what;
    EXPECT_EQ(result.handling, c.handling) << c.what;
    EXPECT_EQ(fired, c.fired) << c.what;
  }
}

// Passive gets a full-screen subview. While its interaction is off, the tap passes through to
// button A. Once interaction is on, the same point is caught by the unlabelled subview inside
// passive, so the test checks the window instead of a label. Only "A" ever fires, because that
// subview has no handler.
TEST_F(HitTestingTest, WindowWithTouchesOffLetsTouchesThroughUntilSwitchedOn) {
  passive->addSubview(View::make({0, 0, 375, 667}));
  EXPECT_EQ(sim.tap(Point{30, 30}).hitView->accessibilityLabel(), "A");
  passive->setUserInteractionEnabled(true);
  EXPECT_EQ(sim.tap(Point{30, 30}).hitView->window(), passive.get());
  EXPECT_EQ(fired, std::vector<std::string>{"A"});
}

// Tapping a view returns whether that view itself got the touch. A view added to the game window
// after root lies above it and takes the touch, so the call returns false and nothing fires.
TEST_F(HitTestingTest, TappingAViewGoesThroughWhatCoversIt) {
  auto* a = sim.findByAccessibilityLabel("A");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(sim.tap(*a));
  EXPECT_EQ(fired, std::vector<std::string>{"A"});
  // A cover over the button takes the touch instead.
  auto cover = View::make({0, 0, 375, 667});
  game->addSubview(cover);
  fired.clear();
  EXPECT_FALSE(sim.tap(*a));
  EXPECT_TRUE(fired.empty());
}

// The passive, invisible and hidden windows take no touches, so once the game and strip are hidden
// no view is hit at all.
TEST_F(HitTestingTest, NoWindowTakesTheTouchWhenAllAreHiddenOrPassive) {
  game->setHidden(true);
  strip->setHidden(true);
  const TapResult result = sim.tap(Point{30, 30});
  EXPECT_EQ(result.hitView, nullptr);
  EXPECT_EQ(result.handling, TapHandling::Nothing);
}

}  // namespace
}  // namespace platform::ui
