// The alert's message as a player sees it, in PNGs (portrait and landscape):
// a long message scrolls inside its view and never runs under the button or
// out of the box; an Arabic message runs right-to-left from the right edge.
#include <gtest/gtest.h>

#include <string>

#include "overlay_snapshot_support.h"
#include "sdk/ui/orvels_alert_view.h"

namespace sdk {
namespace {

namespace ui = platform::ui;
using namespace ui_test;

std::string longMessage(const std::string& line) {
  std::string text;
  for (int i = 0; i < 12; ++i) text += line + "\n";
  return text;
}

// Pixels of `area` (points) that differ between two pictures.
int differing(const platform::render::RenderedImage& a, const platform::render::RenderedImage& b,
              ui::Rect area) {
  int count = 0;
  for (int y = static_cast<int>(area.minY() * 2); y < static_cast<int>(area.maxY() * 2); ++y) {
    for (int x = static_cast<int>(area.minX() * 2); x < static_cast<int>(area.maxX() * 2); ++x) {
      if (colourDistance(a.pixel(x, y), b.pixel(x, y)) > 0.2) ++count;
    }
  }
  return count;
}

struct Orientation {
  const char* name;
  ui::DeviceOrientation device;
};

class AlertTextSnapshotTest : public SnapshotTest {
 protected:
  // Shows the alert in the orientation, renders the screen into
  // "<what>-<language>-<orientation>.png" and gives the picture and the
  // box's frame on the screen.
  platform::render::RenderedImage show(const std::string& message, const std::string& what,
                                       const Orientation& orientation, ui::Rect* box) {
    sim.rotate(orientation.device);
    auto alert = OrvelsAlertView::initWithTitle(text("Message"), message, text("OK"));
    alert->OnKeyWindowshow();
    sim.runUntilIdle();
    *box = alert->mainView()->convertRect(alert->mainView()->bounds(), nullptr);
    const auto image = renderer.renderScreen();
    if (!what.empty()) {
      const auto path =
          artifactsDir() / (what + "-" + texts.currentTable() + "-" + orientation.name + ".png");
      EXPECT_TRUE(image.writePNG(path)) << path;
    }
    alert->removeFromSuperview();
    return image;
  }
};

const Orientation kOrientations[] = {{"portrait", ui::DeviceOrientation::Portrait},
                                     {"landscape", ui::DeviceOrientation::LandscapeLeft}};

class LongMessageSnapshotTest : public AlertTextSnapshotTest {};

TEST_P(LongMessageSnapshotTest, ALongMessageScrollsInsideItsView) {
  for (const Orientation& orientation : kOrientations) {
    ui::Rect box;
    const auto shortOne = show(text("Please login again!"), "", orientation, &box);
    const auto longOne =
        show(longMessage(text("Please login again!")), "alert-long-message", orientation, &box);
    // Between the message view (ending 200 points down the box) and the
    // button (from 220), and around the button's title: the same pixels with
    // a long message as with a short one.
    const ui::Rect gap(box.minX() + 31, box.minY() + 201, 238, 18);
    EXPECT_EQ(differing(shortOne, longOne, gap), 0) << orientation.name;
    const ui::Rect button(box.minX() + 31, box.minY() + 220, 240, 31);
    EXPECT_EQ(differing(shortOne, longOne, button), 0) << orientation.name;
    // The box itself keeps its size.
    EXPECT_EQ(box.size, ui::Size(OrvelsAlertView::kBoxWidth, OrvelsAlertView::kBoxHeight));
  }
}

TEST_P(LongMessageSnapshotTest, AFingerScrollsTheMessageToItsEnd) {
  auto alert = OrvelsAlertView::initWithTitle(text("Message"),
                                              longMessage(text("Please login again!")), text("OK"));
  alert->OnKeyWindowshow();
  sim.runUntilIdle();
  ui::TextView& message = *alert->tipTextView();
  EXPECT_TRUE(message.clipsToBounds());
  EXPECT_GT(message.contentSize().height, message.bounds().height());
  message.scrollBy({0, -10000});
  EXPECT_EQ(message.contentOffset().y, message.contentSize().height - message.bounds().height());
  EXPECT_TRUE(renderer.renderScreen().writePNG(
      artifactsDir() / ("alert-long-message-scrolled-" + texts.currentTable() + ".png")));
}

INSTANTIATE_TEST_SUITE_P(Languages, LongMessageSnapshotTest, ::testing::Values("en", "de"));

class ArabicAlertSnapshotTest : public AlertTextSnapshotTest {};

TEST_P(ArabicAlertSnapshotTest, TheMessageIsRightAlignedAndRightToLeft) {
  for (const Orientation& orientation : kOrientations) {
    ui::Rect box;
    const auto empty = show("", "", orientation, &box);
    show(text("Please login again!"), "alert-arabic", orientation, &box);
    const auto arabic = show(text("Message"), "", orientation, &box);
    // The message's first line: 8 points below the view's top (its inset),
    // between the 5-point paddings of the 238-point view at x 31; a short
    // message leaves the left part empty.
    const double top = box.minY() + 70 + 8;
    const ui::Rect left(box.minX() + 36, top, 120, 18);
    const ui::Rect right(box.minX() + 31 + 238 - 5 - 50, top, 50, 18);
    EXPECT_EQ(differing(empty, arabic, left), 0) << orientation.name;
    EXPECT_GT(differing(empty, arabic, right), 20) << orientation.name;
    // The title stays centred.
    const ui::Rect titleLeft(box.minX(), box.minY(), 100, 50);
    EXPECT_EQ(differing(empty, arabic, titleLeft), 0) << orientation.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, ArabicAlertSnapshotTest, ::testing::Values("ar"));

}  // namespace
}  // namespace sdk
