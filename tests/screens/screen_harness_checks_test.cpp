// The harness's own checks: of what lies off screen (a visible view that
// reaches past the screen is reported, unless it is hidden, clipped away by
// an ancestor, or named as allowed), and of texts that do not show whole
// (measured here with the fixed measurer: 0.55 x the size per character,
// lines 1.2 x the size).
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/simulator/simulator.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/view.h"
#include "tests/support/game_stand_in.h"
#include "tests/support/screen_harness.h"
#include "tests/support/screen_text_check.h"

namespace test_support {
namespace {

namespace ui = platform::ui;

// One off-screen check: where a box sits in a full-screen parent, and whether the check should
// report it.
struct OffScreenCase {
  const char* what;
  // In the parent's points; the iPhone 8 screen is 375 x 667.
  ui::Rect frame;
  bool hidden;
  // Sets the parent's clipsToBounds, so a box reaching past it is cut away and not reported.
  bool clippedByParent;
  // Passes the box's outlet name as an allowed one.
  bool allowed;
  // Whether the check should return anything at all.
  bool reported;
};

class OffScreenCheckTest : public ::testing::TestWithParam<OffScreenCase> {};

TEST_P(OffScreenCheckTest, ReportsOnlyWhatAPlayerWouldSeeCut) {
  const OffScreenCase& c = GetParam();
  ui::Simulator sim(ui::SimulatedDevice::iPhone8());
  auto game = std::make_shared<GameStandIn>();
  ASSERT_TRUE(sim.launch(game));
  // The parent covers the whole screen, so only the box can reach past it: "past the right edge"
  // ends at 340 + 100 = 440 > 375, and "above the top" starts at -30.
  auto parent = ui::View::make({0, 0, 375, 667});
  parent->setClipsToBounds(c.clippedByParent);
  auto box = ui::View::make(c.frame);
  // The allowed list matches views by this outlet name.
  box->setOutletName("floatButton");
  box->setHidden(c.hidden);
  parent->addSubview(box);
  // The check is given only the allowed names, so it finds the box through the launched game's
  // view tree.
  game->screen->view().addSubview(parent);
  const auto off = viewsOffScreen(c.allowed ? std::vector<std::string>{"floatButton"}
                                            : std::vector<std::string>{});
  // Only whether something was reported is compared, not which view.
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

struct TextCase {
  const char* what;
  // "aaaa bbbb" is 9 x 5.5 = 49.5 points wide on one line; each word alone is 22.
  const char* text;  // 10-point font: 5.5 points a character, 12 a line
  int lines;
  // "one line narrower than its text" gives 40 < 49.5, so it is cut; a width of 100 fits.
  ui::Rect frame;     // in a 200 x 100 parent
  // Content 400 tall behind bounds 100 tall: a label at y 150 ends at 170, inside the content,
  // while one at y 395 ends at 415, past it.
  bool inScrollView;  // the parent scrolls 200 x 400 of content
  bool hidden;
  bool allowed;
  bool reported;
};

class TextsCutCheckTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextsCutCheckTest, ReportsOnlyTextThatDoesNotShowWhole) {
  const TextCase& c = GetParam();
  ui::Simulator sim(ui::SimulatedDevice::iPhone8());
  auto game = std::make_shared<GameStandIn>();
  ASSERT_TRUE(sim.launch(game));
  // The label's parent is either a plain view or a scroll view, both 200 x 100.
  ui::Ref<ui::View> parent;
  if (c.inScrollView) {
    auto scroll = ui::ScrollView::make({0, 0, 200, 100});
    scroll->setContentSize({200, 400});
    parent = scroll;
  } else {
    parent = ui::View::make({0, 0, 200, 100});
  }
  auto label = ui::Label::make(c.frame, c.text);
  label->setFont(ui::Font::systemFontOfSize(10));
  // Zero lines lets the text wrap freely: at width 30 two words take two lines, 24 points, so a
  // 12-point label is reported while a 22-point one passes within the check's slack.
  label->setNumberOfLines(c.lines);
  label->setOutletName("tipLabel");
  label->setHidden(c.hidden);
  parent->addSubview(label);
  game->screen->view().addSubview(parent);
  // "two lines for a text of three" needs three 22-point words in a width of 30, so two lines drop
  // one.
  const auto cut =
      textsCut(c.allowed ? std::vector<std::string>{"tipLabel"} : std::vector<std::string>{});
  EXPECT_EQ(!cut.empty(), c.reported) << c.what << ::testing::PrintToString(cut);
  // Every report must name the label's outlet, so a report points at the view it means.
  for (const std::string& problem : cut) EXPECT_NE(problem.find("tipLabel"), std::string::npos);
}

// "text past its superview's edge" starts at x 180 in a 200-wide parent, so even the 49.5-point
// text ends at 229.5 and is reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextsCutCheckTest,
    ::testing::Values(
        TextCase{
            "one line that fits", "aaaa bbbb", 1, {10, 10, 100, 20}, false, false, false, false},
        TextCase{"one line narrower than its text",
                 "aaaa bbbb",
                 1,
                 {10, 10, 40, 20},
                 false,
                 false,
                 false,
                 true},
        TextCase{
            "two lines that fit", "aaaa bbbb", 2, {10, 10, 30, 30}, false, false, false, false},
        TextCase{"two lines for a text of three",
                 "aaaa bbbb cccc",
                 2,
                 {10, 10, 30, 40},
                 false,
                 false,
                 false,
                 true},
        TextCase{"free lines taller than the label",
                 "aaaa bbbb",
                 0,
                 {10, 10, 30, 12},
                 false,
                 false,
                 false,
                 true},
        TextCase{"free lines within the slack",
                 "aaaa bbbb",
                 0,
                 {10, 10, 30, 22},
                 false,
                 false,
                 false,
                 false},
        TextCase{"text past its superview's edge",
                 "aaaa bbbb",
                 1,
                 {180, 10, 100, 20},
                 false,
                 false,
                 false,
                 true},
        TextCase{"in a scroll view's content below its bounds",
                 "aaaa bbbb",
                 1,
                 {10, 150, 100, 20},
                 true,
                 false,
                 false,
                 false},
        TextCase{"past a scroll view's content",
                 "aaaa bbbb",
                 1,
                 {10, 395, 100, 20},
                 true,
                 false,
                 false,
                 true},
        TextCase{"hidden", "aaaa bbbb", 1, {10, 10, 40, 20}, false, true, false, false},
        TextCase{"allowed by name", "aaaa bbbb", 1, {10, 10, 40, 20}, false, false, true, false}));

}  // namespace
}  // namespace test_support
