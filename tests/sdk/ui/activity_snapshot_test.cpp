// PNG snapshots of the wait, result and error boxes on a 375 x 667 phone, in
// English and in Chinese; the pictures are kept as artefacts.
#include <gtest/gtest.h>

#include "overlay_snapshot_support.h"
#include "sdk/ui/activity_view.h"

namespace sdk {
namespace {

using namespace ui_test;

class ActivitySnapshotTest : public SnapshotTest {
 protected:
  platform::ui::View& host() { return game->screen->view(); }
  static platform::ui::View* box(platform::ui::View& host) {
    return host.subviews().back()->viewWithTag(ActivityView::kBoxTag);
  }
};

TEST_P(ActivitySnapshotTest, WaitBox) {
  ActivityView activity;
  activity.showWait(host(), text("Loading..."), 0);
  sim.advance(0.25);  // opened; the indicator has turned a quarter
  snapshot("box-wait");
}

TEST_P(ActivitySnapshotTest, ResultBox) {
  ActivityView activity;
  activity.showRightResult(host(), text("Hi, Welcome Back!"), "player_one",
                           platform::ui::Color::rgb255(255, 150, 0), text("Login success !"), 0);
  sim.advance(0.5);
  snapshot("box-result");
}

TEST_P(ActivitySnapshotTest, ErrorBox) {
  ActivityView activity;
  activity.showNetError(host(), text("Please check your internet connections"));
  sim.advance(0.5);
  const auto image = snapshot("box-error");
  // The dark box (its top padding, right of the game's button), the game's
  // colour around it.
  const auto gameColour = platform::ui::Color::rgb255(64, 112, 96);
  const platform::ui::Rect frame = box(host())->frame();
  const platform::ui::Point inside{frame.maxX() - 6, frame.minY() + 3};
  EXPECT_LT(colourDistance(at(image, inside), platform::ui::Color::rgb255(33, 49, 43)), 0.1)
      << "0.7 of (20, 22, 20) over the game";
  EXPECT_LT(colourDistance(at(image, {frame.maxX() + 6, frame.minY() + 3}), gameColour), 0.1)
      << "no cover colour on a fresh object";
}

INSTANTIATE_TEST_SUITE_P(Languages, ActivitySnapshotTest, ::testing::ValuesIn(kSnapshotLanguages));

}  // namespace
}  // namespace sdk
