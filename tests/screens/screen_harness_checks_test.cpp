// The harness's own check of what lies off screen: a visible view that
// reaches past the screen is reported, unless it is hidden, clipped away by
// an ancestor, or named as allowed.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/simulator/simulator.h"
#include "platform/ui/views/view.h"
#include "tests/support/game_stand_in.h"
#include "tests/support/screen_harness.h"

namespace test_support {
namespace {

namespace ui = platform::ui;

struct OffScreenCase {
  const char* what;
  ui::Rect frame;
  bool hidden;
  bool clippedByParent;
  bool allowed;
  bool reported;
};

class OffScreenCheckTest : public ::testing::TestWithParam<OffScreenCase> {};

TEST_P(OffScreenCheckTest, ReportsOnlyWhatAPlayerWouldSeeCut) {
  const OffScreenCase& c = GetParam();
  ui::Simulator sim(ui::SimulatedDevice::iPhone8());
  auto game = std::make_shared<GameStandIn>();
  ASSERT_TRUE(sim.launch(game));
  auto parent = ui::View::make({0, 0, 375, 667});
  parent->setClipsToBounds(c.clippedByParent);
  auto box = ui::View::make(c.frame);
  box->setOutletName("floatButton");
  box->setHidden(c.hidden);
  parent->addSubview(box);
  game->screen->view().addSubview(parent);
  const auto off = viewsOffScreen(c.allowed ? std::vector<std::string>{"floatButton"}
                                            : std::vector<std::string>{});
  EXPECT_EQ(!off.empty(), c.reported) << c.what << ::testing::PrintToString(off);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OffScreenCheckTest,
    ::testing::Values(
        OffScreenCase{"inside", {10, 10, 100, 40}, false, false, false, false},
        OffScreenCase{"past the right edge", {340, 10, 100, 40}, false, false, false, true},
        OffScreenCase{"above the top", {10, -30, 100, 40}, false, false, false, true},
        OffScreenCase{"hidden", {340, 10, 100, 40}, true, false, false, false},
        OffScreenCase{"clipped by its parent", {340, 10, 100, 40}, false, true, false, false},
        OffScreenCase{"allowed by name", {340, 10, 100, 40}, false, false, true, false}));

}  // namespace
}  // namespace test_support
