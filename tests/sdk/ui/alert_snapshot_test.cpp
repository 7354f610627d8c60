// PNG snapshots of a one-button and a three-button alert on a 375 x 667
// phone, in English, Chinese and German; the pictures are kept as artefacts.
#include <gtest/gtest.h>

#include "overlay_snapshot_support.h"
#include "sdk/ui/localized_color.h"
#include "sdk/ui/orvels_alert_view.h"

namespace sdk {
namespace {

using namespace ui_test;

class AlertSnapshotTest : public SnapshotTest {};

TEST_P(AlertSnapshotTest, OneButtonAlert) {
  auto alert = OrvelsAlertView::initWithTitle(
      text("Message"),
      text("Oops! The connection has interfered.") + "\n" + text("Please login again!"),
      text("OK"));
  alert->setTag(kForcedLogoutAlertTag);
  alert->OnKeyWindowshow();
  const auto image = snapshot("alert-one-button");
  const auto theme = [](const char* key) {
    return LocalizedColor::sharedInstance().colorForKey(key);
  };
  // The confirm button's middle, left of its title.
  EXPECT_LT(
      colourDistance(at(image, {37.5 + 40, 201.5 + 235.5}), theme("主按钮可点击状态按钮背景色")),
      0.1);
  // The box covers what lay below it; outside it the cover only dims.
  EXPECT_GT(colourDistance(at(image, {187.5, 300}), at(image, {10, 100})), 0.1);
}

TEST_P(AlertSnapshotTest, ThreeButtonAlert) {
  auto alert = OrvelsAlertView::initWithTitle(
      text("Delete Account"),
      text("Are you sure? All game progress including your Velmora Account will also be deleted."),
      {}, {text("OK"), text("Cancel"), text("Next")});
  alert->OnKeyWindowshow();
  const auto image = snapshot("alert-three-buttons");
  const auto theme = [](const char* key) {
    return LocalizedColor::sharedInstance().colorForKey(key);
  };
  // The first button's top left part (clear of its rounded corner and title),
  // then the second one's: clear, the box shows through.
  const platform::ui::Point box{37.5, 201.5};
  EXPECT_LT(
      colourDistance(at(image, {box.x + 40, box.y + 224}), theme("主按钮可点击状态按钮背景色")),
      0.1);
  EXPECT_GT(
      colourDistance(at(image, {box.x + 123, box.y + 224}), theme("主按钮可点击状态按钮背景色")),
      0.3);
}

INSTANTIATE_TEST_SUITE_P(Languages, AlertSnapshotTest, ::testing::ValuesIn(kSnapshotLanguages));

}  // namespace
}  // namespace sdk
