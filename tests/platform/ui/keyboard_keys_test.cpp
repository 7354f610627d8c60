// The software keyboard's keys: every key inside the safe area (above the
// home indicator; in landscape on a notch phone clear of the notch's side),
// none overlapping, and shift, delete, return and a labelled space bar.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/scene/screen.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/text/keyboard.h"
#include "platform/ui/text/text_field.h"
#include "platform/ui/views/window.h"
#include "ui_test_support.h"

namespace platform::ui {
namespace {

// The comparisons are strict, so keys that only share an edge do not count as overlapping. For
// example, a with maxX 50 and b with minX 50 gives 50 < 50, which is false.
bool overlap(const Rect& a, const Rect& b) {
  return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

// `safe` is applied to the screen bounds with inset. In the X portrait case, its 34 keeps the keys
// above the home indicator.
struct Case {
  const char* what;
  SimulatedDevice device;
  DeviceOrientation orientation;
  Insets safe;  // what the keys must stay clear of, at the screen's edges
};

class KeyboardKeysTest : public ::testing::TestWithParam<Case> {};

// Rotating and running until idle before focusing the field makes the keyboard lay out for the
// rotated screen. Each key must be larger than 20 × 30 and must stay inside the safe area's left,
// right and bottom edges. Its top may not be above the keyboard's end frame, so the safe area's
// top is never used.
TEST_P(KeyboardKeysTest, KeysLieInTheSafeAreaWithoutOverlapping) {
  const Case& c = GetParam();
  Simulator sim{c.device, testing::anyOrientation()};
  auto window = Window::make(Screen::mainScreen().bounds());
  auto field = TextField::make({20, 20, 200, 40});
  window->addSubview(field);
  window->makeKeyAndVisible();
  sim.rotate(c.orientation);
  sim.runUntilIdle();
  ASSERT_TRUE(field->becomeFirstResponder());
  ASSERT_TRUE(Keyboard::shared().isShown());

  const Rect screen = Screen::mainScreen().bounds();
  const Rect keyboard = Keyboard::shared().endFrame();
  const Rect safe = screen.inset(c.safe);
  const auto keys = Keyboard::shared().keys();
  ASSERT_FALSE(keys.empty());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const Rect f = keys[i].frame;
    EXPECT_GT(f.width(), 20) << keys[i].label;
    EXPECT_GT(f.height(), 30) << keys[i].label;
    EXPECT_GE(f.minX(), safe.minX()) << c.what << " " << keys[i].label;
    EXPECT_LE(f.maxX(), safe.maxX()) << c.what << " " << keys[i].label;
    EXPECT_LE(f.maxY(), safe.maxY()) << c.what << " " << keys[i].label;
    EXPECT_GE(f.minY(), keyboard.minY()) << c.what << " " << keys[i].label;
    // Starting at i + 1 checks each pair of keys once.
    for (std::size_t j = i + 1; j < keys.size(); ++j) {
      EXPECT_FALSE(overlap(f, keys[j].frame))
          << c.what << " " << keys[i].label << " / " << keys[j].label;
    }
  }
  // The field gives up first responder so the keyboard is not left showing for it.
  field->resignFirstResponder();
}

INSTANTIATE_TEST_SUITE_P(
    Devices, KeyboardKeysTest,
    ::testing::Values(
        Case{"8 portrait", SimulatedDevice::iPhone8(), DeviceOrientation::Portrait, {}},
        Case{"X portrait", SimulatedDevice::iPhoneX(), DeviceOrientation::Portrait, {0, 0, 34, 0}},
        Case{"X landscape",
             SimulatedDevice::iPhoneX(),
             DeviceOrientation::LandscapeLeft,
             {0, 44, 21, 44}},
        Case{"14 Pro Max landscape",
             SimulatedDevice::iPhone14ProMax(),
             DeviceOrientation::LandscapeRight,
             {0, 59, 21, 59}}));

// The keys are read without a field in focus. There must be 26 character keys, and the labels of
// the other keys, each followed by a space, must appear exactly in this order.
TEST(KeyboardKeysKindsTest, ShiftDeleteReturnAndALabelledSpaceBar) {
  Simulator sim{SimulatedDevice::iPhone8(), testing::anyOrientation()};
  int letters = 0;
  std::string labels;
  for (const auto& key : Keyboard::shared().keys()) {
    if (key.kind == KeyboardKeyKind::Character) ++letters;
    if (key.kind != KeyboardKeyKind::Character) labels += key.label + " ";
  }
  EXPECT_EQ(letters, 26);
  EXPECT_EQ(labels, "\u21E7 \u232B space return ");
}

}  // namespace
}  // namespace platform::ui
