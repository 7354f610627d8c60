/*
 * Tests the progress HUD on a simulated device. Each test starts with a key window holding one
 * button whose taps are counted. It then shows HUDs on that window and checks how they are
 * counted, hidden, block touches and lay out. A hidden HUD stops counting at once, but it stays a
 * subview while it fades, until the simulator is advanced by kAnimationDuration.
 */
#include "platform/widgets/progress_hud.h"

#include <gtest/gtest.h>

#include "platform/ui/simulator/simulator.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/layer.h"
#include "platform/ui/views/window.h"

namespace platform::widgets {
namespace {

class ProgressHUDTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = ui::Window::make({0, 0, 375, 667});
    window->makeKeyAndVisible();
    button = ui::Button::make({100, 300, 175, 44});
    // The tap counter shows whether a touch got through to the button, which is how the later test
    // sees the HUD swallowing touches.
    button->addTarget(
        nullptr, [this](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
    window->addSubview(button);
    // Lets the window and button settle before any test runs, so the first HUD is added to a host
    // that is already laid out.
    simulator.runUntilIdle();
  }

  ui::Simulator simulator{ui::SimulatedDevice::iPhone8()};
  ui::Ref<ui::Window> window;
  ui::Ref<ui::Button> button;
  int taps = 0;
};

TEST_F(ProgressHUDTest, ShowCountsAndHideAllRemovesEveryHUD) {
  EXPECT_EQ(ProgressHUD::HUDCountForView(*window), 0);
  // Hiding on a host with no HUDs returns 0 rather than failing.
  EXPECT_EQ(ProgressHUD::hideAllHUDsForView(*window, true), 0) << "hiding none is harmless";
  ProgressHUD::showHUDAddedTo(*window, true);
  ProgressHUD::showHUDAddedTo(*window, false);
  EXPECT_EQ(ProgressHUD::HUDCountForView(*window), 2);
  EXPECT_EQ(ProgressHUD::HUDCountForView(*button), 0) << "counted per host";

  EXPECT_EQ(ProgressHUD::hideAllHUDsForView(*window, true), 2);
  EXPECT_EQ(ProgressHUD::HUDCountForView(*window), 0) << "hidden HUDs stop counting at once";
  // Three subviews are the button plus the two HUDs still fading out. After the animation duration
  // only the button is left.
  EXPECT_EQ(window->subviews().size(), 3u) << "they fade out first";
  simulator.advance(ProgressHUD::kAnimationDuration);
  EXPECT_EQ(window->subviews().size(), 1u);
}

TEST_F(ProgressHUDTest, HideRemovesTheFrontHUDOnly) {
  auto back = ProgressHUD::showHUDAddedTo(*window, false);
  auto front = ProgressHUD::showHUDAddedTo(*window, false);
  // The HUD shown last is the front one, and only it is removed. With animation off it leaves its
  // superview at once.
  EXPECT_TRUE(ProgressHUD::hideHUDForView(*window, false));
  EXPECT_EQ(front->superview(), nullptr);
  EXPECT_EQ(back->superview(), window.get());
  EXPECT_TRUE(ProgressHUD::hideHUDForView(*window, false));
  // The third call finds no HUD left and returns false.
  EXPECT_FALSE(ProgressHUD::hideHUDForView(*window, false));
}

TEST_F(ProgressHUDTest, ItCoversTheHostAndSwallowsTouches) {
  simulator.tap(*button);
  EXPECT_EQ(taps, 1);
  auto hud = ProgressHUD::showHUDAddedTo(*window, true);
  // The HUD frame equals the host bounds, so it lies over the button and the tap below it does not
  // reach the button.
  EXPECT_EQ(hud->frame(), window->bounds());
  EXPECT_DOUBLE_EQ(hud->alpha(), 1) << "model-first: the fade-in target at once";
  simulator.tap(button->frame().center());
  EXPECT_EQ(taps, 1);
  // Hiding without animation removes the HUD at once, so the very next tap reaches the button
  // again.
  ProgressHUD::hideAllHUDsForView(*window, false);
  simulator.tap(button->frame().center());
  EXPECT_EQ(taps, 2);
}

TEST_F(ProgressHUDTest, TheSpinnerTurnsAndTheBezelIsCentred) {
  auto hud = ProgressHUD::showHUDAddedTo(*window, false);
  const auto* turn = hud->spinnerView().layer().animationForKey("rotationAnimation");
  ASSERT_NE(turn, nullptr);
  EXPECT_EQ(turn->keyPath, "transform.rotation.z");
  simulator.advance(100);
  // After the clock moves on by 100, the rotation animation is still attached to the spinner's
  // layer.
  EXPECT_NE(hud->spinnerView().layer().animationForKey("rotationAnimation"), nullptr);
  EXPECT_EQ(hud->bezelView().frame().center(), window->bounds().center());
  hud->setLabelText("Loading a rather long text");
  // A long label widens the bezel past its square side, but the bezel stays centred horizontally
  // on the host.
  EXPECT_GT(hud->bezelView().frame().width(), ProgressHUD::kBezelSide);
  EXPECT_EQ(hud->bezelView().frame().center().x, window->bounds().center().x);
}

}  // namespace
}  // namespace platform::widgets
