// The wait, result and error boxes on the manual clock: one cover per
// object, the host's touches, the closing times (2.0 s + 0.2 s, 1.5 s), the
// size rules and the second wait box that leaves no orphan cover.
#include "sdk/ui/activity_view.h"

#include <gtest/gtest.h>

#include <string>

#include "overlay_test_support.h"
#include "platform/ui/text/text_measurer.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "sdk/ui/localized_color.h"
#include "sdk/ui/toast_view.h"

namespace sdk {
namespace {

using namespace ui_test;

// Launches the simulated iPhone 8 screen with every orientation allowed and keeps its view as
// `host`, the view most tests show their boxes on. The helpers inspect only the host's direct
// children, so a cover is any child other than the screen's button, and any view a test adds to
// the host counts as one too.
class ActivityViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    allowEveryOrientation();
    // A fatal failure here makes gtest skip the test body, so no test runs with `host` still null.
    ASSERT_TRUE(sim.launch(game));
    // Lets the launch's pending work run before the screen's view is taken.
    sim.runUntilIdle();
    host = &game->screen->view();
  }

  // Covers on the host (its subviews other than the screen's button).
  int covers() const {
    int n = 0;
    // Compares raw pointers, so only the button's own object is left out of the count.
    for (const auto& child : host->subviews())
      n += child.get() == game->screen->button.get() ? 0 : 1;
    return n;
  }
  ui::View* box() const {
    // Returns the first child, from the bottom, that holds a tagged box; with two covers on the
    // host this is the lower one.
    for (const auto& child : host->subviews()) {
      if (ui::View* found = child->viewWithTag(ActivityView::kBoxTag)) return found;
    }
    return nullptr;
  }
  // A tap on the screen's button reaches it.
  bool buttonTakesTouches() {
    // The tap counter only grows if the touch gets through; a cover above the button or a host
    // with interaction turned off keeps it unchanged.
    const int before = game->screen->taps;
    sim.tap(game->screen->button->frame().center());
    return game->screen->taps > before;
  }
  // The measured size of a text in the SDK font.
  static ui::Size measure(const std::string& text, double size, double maxWidth) {
    ui::TextAttributes attributes;
    // The same font the SDK uses, so expected frames can be compared exactly rather than
    // approximately.
    attributes.font = LocalizedColor::configPingFangFontWithSize(size, 4);
    // The width is bounded by `maxWidth`, so long text wraps there, and the height is left open.
    return ui::boundingRectWithSize(text, {maxWidth, ui::kUnboundedWidth},
                                    ui::TextDrawingOptions::UsesLineFragmentOrigin, attributes)
        .size;
  }

  // The 375 x 667 point screen is what the literal numbers below are worked from (375 - 20, 375 -
  // 128, 667 / 2).
  ui::Simulator sim{ui::SimulatedDevice::iPhone8(), anyOrientation()};
  std::shared_ptr<Game> game = std::make_shared<Game>();
  ui::View* host = nullptr;
};

TEST_F(ActivityViewTest, TheWaitBox) {
  ActivityView activity;
  activity.showWait(*host, "Loading...", 0);
  sim.runUntilIdle();
  ASSERT_NE(activity.bakgouView(), nullptr);
  EXPECT_EQ(covers(), 1);
  // While the wait box is shown the host itself refuses touches, on top of the cover that fills
  // its bounds.
  EXPECT_FALSE(host->isUserInteractionEnabled());
  EXPECT_FALSE(buttonTakesTouches());
  EXPECT_EQ(activity.bakgouView()->frame(), host->bounds());
  EXPECT_EQ(activity.bakgouView()->backgroundColor(), ui::Color::rgb255(50, 50, 50, 0.4));

  ui::View* waitBox = box();
  ASSERT_NE(waitBox, nullptr);
  EXPECT_EQ(waitBox->layer().cornerRadius, 3.5);
  EXPECT_NE(waitBox->layer().contents, nullptr) << "waitlog bg";
  const ui::Size text = measure("Loading...", 12, 375 - 20);
  // Width is the text plus 20, height the text plus 60 with a floor of 78; for example, a
  // 17-point-high line gives 77, which is raised to 78.
  EXPECT_EQ(waitBox->frame().size, (ui::Size{text.width + 20, std::max(text.height + 60, 78.0)}));
  EXPECT_EQ(waitBox->center(), host->bounds().center());
  EXPECT_EQ(waitBox->transform(), ui::Transform::identity());
  // The model transform is already identity, so the opening scale from (1, 0.1) exists only as
  // this single 0.2 s animation.
  const auto opening = waitBox->runningAnimations();
  ASSERT_EQ(opening.size(), 1u);
  EXPECT_EQ(std::get<ui::Transform>(opening[0].from), ui::Transform::scale(1, 0.1));
  EXPECT_DOUBLE_EQ(opening[0].duration, 0.2);

  auto* label = dynamic_cast<ui::Label*>(waitBox->viewWithTag(ActivityView::kWaitLabelTag));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Loading...");
  EXPECT_EQ(label->numberOfLines(), 0);
  EXPECT_EQ(label->font().name, "PingFangSC-Regular");
  // The label sits at y = 50, under the indicator that starts at y = 12, spans the box's full
  // width and is 5 points taller than the text.
  EXPECT_EQ(label->frame(), ui::Rect(0, 50, waitBox->frame().width(), text.height + 5));
  auto indicators = ui::findViewsOfType<ui::ImageView>(waitBox);
  ASSERT_EQ(indicators.size(), 1u);
  EXPECT_EQ(indicators[0]->frame().minY(), 12);
  EXPECT_EQ(indicators[0]->center().x, waitBox->frame().width() / 2);
  const ui::LayerAnimation* turning = indicators[0]->layer().animationForKey("rotationAnimation");
  ASSERT_NE(turning, nullptr);
  EXPECT_EQ(turning->keyPath, "transform.rotation.z");
  // With `cumulative` set, each repeat adds to the angle, so the indicator keeps turning for the
  // 10000 repeats instead of jumping back.
  EXPECT_EQ(turning->repeatCount, 10000);
  EXPECT_TRUE(turning->cumulative);
  EXPECT_FALSE(turning->removedOnCompletion);

  // Dismissing removes the cover, clears `bakgouView` and gives the host back its touches, all
  // without waiting on the clock.
  activity.dismiss();
  EXPECT_EQ(covers(), 0);
  EXPECT_EQ(activity.bakgouView(), nullptr);
  EXPECT_TRUE(buttonTakesTouches());
}

TEST_F(ActivityViewTest, WaitThenResultIsOneCoverGoneAtTwoPointTwoSeconds) {
  ActivityView activity;
  activity.showWait(*host, "Loading...", 0);
  sim.runUntilIdle();
  ui::View* cover = activity.bakgouView();
  // Called on the same object while its wait box is up, so the existing cover and box are reused
  // rather than a second cover being added.
  activity.showRightResult(*host, "Welcome,", "player", ui::Color::systemBlue(), "Login successful",
                           0);
  sim.runUntilIdle();
  EXPECT_EQ(activity.bakgouView(), nullptr) << "the timer owns the cover now";
  EXPECT_EQ(covers(), 1) << "the wait box became the result box in place";
  EXPECT_EQ(host->subviews().back().get(), cover);
  EXPECT_TRUE(host->isUserInteractionEnabled());
  EXPECT_FALSE(buttonTakesTouches()) << "the cover still swallows taps";

  activity.dismiss();  // does nothing now
  EXPECT_EQ(covers(), 1);

  // At 2.0 s the closing starts; the box's model transform already holds the end value (1, 0.1)
  // while the animation runs.
  sim.advance(2.0);
  EXPECT_EQ(covers(), 1) << "closing: the box scales away in 0.2 s";
  EXPECT_EQ(box()->transform(), ui::Transform::scale(1, 0.1));
  sim.advance(0.19);
  EXPECT_EQ(covers(), 1);
  // 2.0 + 0.19 + 0.01 reaches 2.2 s exactly, the moment the cover is removed.
  sim.advance(0.01);
  EXPECT_EQ(covers(), 0);
  EXPECT_TRUE(host->isUserInteractionEnabled());
  EXPECT_TRUE(buttonTakesTouches());
}

TEST_F(ActivityViewTest, TheErrorBoxIsGoneAtOnePointFiveSeconds) {
  ActivityView activity;
  activity.showNetError(*host, "Network error");
  sim.runUntilIdle();
  EXPECT_EQ(covers(), 1);
  EXPECT_EQ(activity.bakgouView(), nullptr);
  ui::View* errorBox = box();
  ASSERT_NE(errorBox, nullptr);
  EXPECT_TRUE(host->subviews().back()->backgroundColor().isClear()) << "a fresh object's cover";
  EXPECT_EQ(errorBox->backgroundColor(), ui::Color::rgb255(20, 22, 20, 0.7));
  EXPECT_FALSE(buttonTakesTouches());
  // 1.49 s keeps the box; the next 0.01 reaches 1.5 s, when it goes.
  sim.advance(1.49);
  EXPECT_EQ(covers(), 1);
  sim.advance(0.01);
  EXPECT_EQ(covers(), 0) << "removed at once, no animation";
  EXPECT_TRUE(buttonTakesTouches());
}

TEST_F(ActivityViewTest, WaitThenErrorKeepsTheCoverAndGivesTheHostItsTouches) {
  ActivityView activity;
  activity.showWait(*host, "Loading...", 0);
  // Both calls come before the clock runs, so the error replaces the wait box's content within the
  // same cover.
  activity.showNetError(*host, "Network error");
  sim.runUntilIdle();
  EXPECT_EQ(covers(), 1);
  EXPECT_TRUE(host->isUserInteractionEnabled());
  EXPECT_EQ(box()->subviews().size(), 1u) << "the wait box's content was replaced";
  sim.advance(1.5);
  EXPECT_EQ(covers(), 0);
  EXPECT_TRUE(buttonTakesTouches());
}

TEST_F(ActivityViewTest, ASecondWaitBoxReplacesTheFirstWithoutAnOrphan) {
  ActivityView activity;
  activity.showWait(*host, "Loading...", 0);
  // Held, so that the second cover cannot take the first one's address.
  const ui::Ref<ui::View> first = ui::refOf(activity.bakgouView());
  ASSERT_TRUE(first);
  activity.showWait(*host, "Still loading...", 0);
  sim.runUntilIdle();
  EXPECT_EQ(covers(), 1);
  EXPECT_NE(activity.bakgouView(), first.get());
  EXPECT_EQ(first->superview(), nullptr) << "the first cover left the host";
  EXPECT_FALSE(host->isUserInteractionEnabled());
  activity.dismiss();
  EXPECT_EQ(covers(), 0);
  EXPECT_TRUE(buttonTakesTouches()) << "no cover left to block the host";
}

TEST_F(ActivityViewTest, SizeRules) {
  struct Row {
    const char* what;
    double hostWidth;
    std::string text;
    ui::Size box;
  };
  // 355 is the 375-point host less 20, the widest a wait text may run.
  const double shortWidth = measure("Loading", 12, 355).width;
  const double shortHeight = measure("Loading", 12, 355).height;
  // 26 wide characters at 12 pt: 25 fill the 300 points of a 320-wide host
  // exactly, the 26th wraps.
  std::string wide;
  for (int i = 0; i < 26; ++i) wide += "请";
  const double wideHeight = measure(wide, 12, 300).height;
  // The empty text shows the 78 x 78 minimum; the one-line row keeps the 78 height floor because
  // one line plus 60 stays under it.
  const std::vector<Row> rows = {
      {"empty text", 375, "", {78, 78}},
      {"short text",
       375,
       "Loading",
       {std::max(shortWidth + 20, 78.0), std::max(shortHeight + 60, 78.0)}},
      {"one line",
       375,
       "Connecting to the account service",
       {measure("Connecting to the account service", 12, 355).width + 20, 78}},
      {"wrapped text filling the line", 320, wide, {310, wideHeight + 60}},
  };
  for (const Row& row : rows) {
    // Each row gets its own host of `row.hostWidth`, so the text's maximum width follows that
    // width.
    auto view = ui::View::make({0, 0, row.hostWidth, 500});
    game->screen->view().addSubview(view);
    ActivityView activity;
    activity.showWait(*view, row.text, 0);
    sim.runUntilIdle();
    // The row's host is fresh, so its first child is the cover this row just added.
    ui::View* waitBox = view->subviews().front()->viewWithTag(ActivityView::kBoxTag);
    EXPECT_EQ(waitBox->frame().size, row.box) << row.what;
    activity.dismiss();
    // Dismissing and removing the row's host keeps one row's cover out of the next row's lookup.
    view->removeFromSuperview();
  }
}

TEST_F(ActivityViewTest, ResultSizeRules) {
  struct Row {
    const char* what;
    std::string a, b, d;
  };
  const std::vector<Row> rows = {
      {"short texts", "Hi", "you", "Done"},
      {"medium texts", "Welcome back,", "player_one", "Login successful"},
      {"texts wider than the host", "Welcome back to the game,", "player_with_a_long_name",
       "Login successful"},
  };
  for (const Row& row : rows) {
    ActivityView activity;
    activity.showRightResult(*host, row.a, row.b, ui::Color::black(), row.d, 20);
    sim.runUntilIdle();
    ui::View* resultBox = box();
    // Result texts wrap at the host width less 128, 247 points here.
    const double maxWidth = 375 - 128;
    const ui::Size a = measure(row.a, 14, maxWidth);
    const ui::Size b = measure(row.b, 14, maxWidth);
    const ui::Size d = measure(row.d, 16, maxWidth);
    // Example: if a is 20 wide, b is 25 and d is 30, the larger of 45 and 30 plus 37 gives 82;
    // that is under 375, so no 365 cap applies, and the 262 floor wins.
    double width = std::max(a.width + b.width, d.width) + 37;
    if (width >= 375) width = 375 - 10;
    width = std::max(width, 262.0);
    // Height is the first line, the third text and 59 points of padding and mark between them.
    EXPECT_EQ(resultBox->frame().size, (ui::Size{width, a.height + 59 + d.height})) << row.what;
    // The last argument, 20, moves the centre 20 points below the screen's middle.
    EXPECT_EQ(resultBox->center(), (ui::Point{375.0 / 2, 667.0 / 2 + 20})) << "offset down";
    EXPECT_EQ(resultBox->layer().cornerRadius, 10);
    // The two texts form one centred line, the mark and the third text another.
    const auto& parts = resultBox->subviews();
    ASSERT_EQ(parts.size(), 4u);
    auto* first = dynamic_cast<ui::Label*>(parts[0].get());
    auto* second = dynamic_cast<ui::Label*>(parts[1].get());
    auto* mark = dynamic_cast<ui::ImageView*>(parts[2].get());
    auto* third = dynamic_cast<ui::Label*>(parts[3].get());
    ASSERT_TRUE(first && second && mark && third);
    EXPECT_EQ(first->text(), row.a);
    EXPECT_EQ(second->text(), row.b);
    EXPECT_EQ(second->textColor(), ui::Color::black());
    EXPECT_EQ(third->text(), row.d);
    // The greeting and name are centred as one block, their widths plus 4, with the name starting
    // 2 points after the greeting's frame.
    EXPECT_NEAR(first->frame().minX(), width / 2 - (a.width + b.width + 4) / 2, 1e-9);
    EXPECT_EQ(first->frame().minY(), 18);
    EXPECT_NEAR(first->frame().width(), a.width + 1, 1e-9);
    EXPECT_NEAR(second->frame().minX(), first->frame().maxX() + 2, 1e-9);
    EXPECT_EQ(second->frame().minY(), 18);
    EXPECT_EQ(mark->frame().size, (ui::Size{19, 19}));
    EXPECT_NEAR(mark->frame().minY(), first->frame().maxY() + 17, 1e-9);
    // The mark and the third text are centred together as a block 28 points wider than the text.
    EXPECT_NEAR(mark->frame().minX(), width / 2 - (d.width + 28) / 2, 1e-9);
    EXPECT_NEAR(third->center().y, mark->center().y, 1e-9);
    EXPECT_NEAR(third->frame().minX(), mark->frame().maxX() + 8, 1e-9);
    // 2.2 s, the 2.0 s wait plus the 0.2 s closing, clears this row's cover before the next row
    // calls `box()`.
    sim.advance(2.2);
    EXPECT_EQ(covers(), 0);
  }
}

TEST_F(ActivityViewTest, ErrorSizeRules) {
  const double maxWidth = 375 - 128;
  std::string longMessage;
  for (int i = 0; i < 12; ++i) longMessage += "Network error ";
  for (const std::string& message : {std::string("Network error"), longMessage}) {
    ActivityView activity;
    activity.showNetError(*host, message);
    sim.runUntilIdle();
    const ui::Size text = measure(message, 14, maxWidth);
    // Width is the text plus 40 up to 247, height the text plus 22.
    EXPECT_EQ(box()->frame().size,
              (ui::Size{std::min(text.width + 40, maxWidth), text.height + 22}));
    // Clears this box after 1.5 s, so the next message's box is the only one `box()` can find.
    sim.advance(1.5);
  }
  // A long message wraps inside the widest box.
  ActivityView activity;
  activity.showNetError(*host, longMessage);
  sim.runUntilIdle();
  EXPECT_EQ(box()->frame().width(), maxWidth);
  auto labels = ui::findViewsOfType<ui::Label>(box());
  ASSERT_EQ(labels.size(), 1u);
  const ui::Rect pinned = labels[0]->frame();
  // The label fills the box exactly, so wrapping happens inside the box's own width.
  EXPECT_EQ(pinned.origin, ui::Point{}) << "pinned to the box";
  EXPECT_NEAR(pinned.width(), box()->frame().width(), 1e-9);
  EXPECT_NEAR(pinned.height(), box()->frame().height(), 1e-9);
}

TEST_F(ActivityViewTest, AResultBoxOnAnIdleObjectBringsItsOwnCover) {
  ActivityView first;
  first.showNetError(*host, "Network error");
  ActivityView second;
  second.showRightResult(*host, "A", "B", ui::Color::black(), "C", 0);
  sim.runUntilIdle();
  // The second object has no wait box to reuse, so its result adds a second cover next to the
  // error's.
  EXPECT_EQ(covers(), 2);
  sim.advance(1.5);
  // The error's cover goes at 1.5 s; the result's goes at 2.2 s, after its 2.0 s wait and 0.2 s
  // closing.
  EXPECT_EQ(covers(), 1);
  sim.advance(0.7);
  EXPECT_EQ(covers(), 0);
}

TEST_F(ActivityViewTest, AButtonInACoverClosesIt) {
  ActivityView activity;
  activity.showNetError(*host, "Network error");
  sim.runUntilIdle();
  ui::View* cover = host->subviews().back().get();
  auto button = ui::Button::make({0, 0, 10, 10});
  cover->addSubview(button);
  // Called with a view inside the cover, it removes that cover at once, without waiting for the
  // 1.5 s timer.
  ActivityView::dismissErrorTips(*button);
  EXPECT_EQ(covers(), 0);
  sim.advance(1.5);  // the timer finds its cover gone: harmless
  EXPECT_EQ(covers(), 0);

  activity.showRightResult(*host, "A", "B", ui::Color::black(), "C", 0);
  sim.runUntilIdle();
  cover = host->subviews().back().get();
  button = ui::Button::make({0, 0, 10, 10});
  cover->addSubview(button);
  // This path closes the cover with the 0.2 s scale animation, so the cover is only gone after 0.2
  // s.
  ActivityView::dismiss(*button);
  sim.advance(0.2);
  EXPECT_EQ(covers(), 0);
}

TEST_F(ActivityViewTest, AHostThatGoesAwayLeavesTheTimersHarmless) {
  auto view = ui::View::make({0, 0, 375, 667});
  host->addSubview(view);
  ActivityView result;
  result.showRightResult(*view, "A", "B", ui::Color::black(), "C", 0);
  ActivityView error;
  error.showNetError(*view, "Network error");
  ActivityView waiting;
  waiting.showWait(*view, "Loading...", 0);
  view->removeFromSuperview();
  // All three boxes' timers now fire with their host released; the test passes as long as
  // advancing the clock and dismissing do not crash.
  view.reset();  // the screen has gone
  sim.advance(2.2);
  waiting.dismiss();
  EXPECT_EQ(waiting.bakgouView(), nullptr);
}

TEST_F(ActivityViewTest, TheToastBannerSlidesOpenStaysAndSlidesShut) {
  // The banner's open top is the status bar plus 44 points.
  const double top = sim.app().statusBarFrame().height() + 44;
  auto banner = ToastView::toastWithString("Copied", *host);
  EXPECT_EQ(banner->superview(), host);
  EXPECT_EQ(banner->frame(), ui::Rect(0, top, 375, 22)) << "the model takes the open frame at once";
  EXPECT_EQ(banner->font(), ui::Font::systemFontOfSize(14));
  EXPECT_EQ(banner->textColor(), ui::Color::whiteColor());
  // Open for 0.5 s, then shown for 1.0 s; after that the frame collapses to zero height while the
  // banner stays on the host.
  sim.advance(0.5 + 1.0);
  EXPECT_EQ(banner->frame(), ui::Rect(0, top, 375, 0)) << "closing";
  EXPECT_EQ(banner->superview(), host);
  // The banner leaves the host 0.5 s after the closing begins.
  sim.advance(0.5);
  EXPECT_EQ(banner->superview(), nullptr);

  auto placed = ToastView::toastWithString("Copied", *host, 200);
  // A given y only moves the open frame; the closing frame still uses the default top.
  EXPECT_EQ(placed->frame(), ui::Rect(0, 200, 375, 22));
  sim.advance(1.5);
  EXPECT_EQ(placed->frame(), ui::Rect(0, top, 375, 0)) << "it still closes under the bars";
}

}  // namespace
}  // namespace sdk
