// The navigation root of the overlay: the orientation rule and the rotation
// question forwarded to the top screen.
#include <gtest/gtest.h>

#include "overlay_test_support.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/ui/the_navi_controller.h"

namespace sdk {
namespace {

using namespace ui_test;

// A screen whose rotation answer is fixed when it is built.
class FixedRotation : public ui::ViewController {
 public:
  explicit FixedRotation(bool rotates) : rotates_(rotates) {}
  bool shouldAutorotate() const override { return rotates_; }

 private:
  bool rotates_;
};

// When the host has asked, 1 gives 24, 2 gives 2, and any other value gives the project's mask.
// When the host never asked, the project's mask is returned whatever the orientation.
TEST(OverlayNavigationTest, TheOrientationRule) {
  struct Row {
    bool hostAsked;  // hasCallSupportedInterfaceOrientations
    long long interfaceOrientation;
    unsigned mask;
  };
  constexpr long long kProject = 30;
  const Row rows[] = {
      {true, 1, 24},                               // landscape
      {true, 2, 2},                                // portrait
      {true, 0, kProject},                         // no preference
      {true, 7, kProject},  {false, 1, kProject},  // the host never asked: the project's mask
      {false, 2, kProject},
  };
  OrvelProduct& product = OrvelProduct::sharedInstance();
  product.setProjectInterfaceOrientation(kProject);
  // The navigation controller reads the shared product on each call, so changing the product
  // between rows changes its answer.
  TheNaviController navigation(std::make_shared<ui::ViewController>());
  for (const Row& row : rows) {
    product.setHasCallSupportedInterfaceOrientations(row.hostAsked);
    product.setInterfaceOrientation(row.interfaceOrientation);
    EXPECT_EQ(navigation.supportedInterfaceOrientations(), row.mask)
        << "asked " << row.hostAsked << ", interfaceOrientation " << row.interfaceOrientation;
  }
}

// The answer follows whichever screen is on top, changing once a rotating screen is pushed, and an
// empty navigation controller answers false.
TEST(OverlayNavigationTest, RotationIsTheTopScreensDecision) {
  ui::Simulator sim{ui::SimulatedDevice::iPhone8(), anyOrientation()};
  TheNaviController navigation(std::make_shared<FixedRotation>(false));
  EXPECT_FALSE(navigation.shouldAutorotate());
  navigation.pushViewController(std::make_shared<FixedRotation>(true), false);
  EXPECT_TRUE(navigation.shouldAutorotate());
  TheNaviController empty;
  EXPECT_FALSE(empty.shouldAutorotate()) << "no screen answers NO";
}

}  // namespace
}  // namespace sdk
