// Controls and content views: button states, text-view links, the one-section
// table, pan gestures with an end velocity, scrolling, tags and queries.
#include <gtest/gtest.h>

#include "platform/ui/simulator/simulator.h"
#include "platform/ui/simulator/tree_dump.h"
#include "platform/ui/text/text_view.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/progress_view.h"
#include "platform/ui/views/table_view.h"
#include "platform/ui/views/window.h"
#include "ui_test_support.h"

namespace platform::ui {
namespace {

class ControlsTest : public ::testing::Test {
 protected:
  // The key window is shown and the simulator runs until idle before each test, so taps and drags
  // reach views added later.
  void SetUp() override {
    window = Window::make({0, 0, 375, 667});
    window->makeKeyAndVisible();
    sim.runUntilIdle();
  }
  Simulator sim{SimulatedDevice::iPhone8(), testing::anyOrientation()};
  Ref<Window> window;
};

TEST_F(ControlsTest, ButtonValuesPerStateFallBackToNormal) {
  auto custom = Button::make({0, 0, 100, 40});
  auto system = Button::buttonWithType(ButtonType::System);
  // The default title colour depends on the button type: a custom button is white, and a system
  // button has its own colour.
  EXPECT_EQ(custom->currentTitleColor(), Color::whiteColor());
  EXPECT_EQ(system->currentTitleColor(), Color::rgb255(0, 122, 255));
  custom->setTitle("Login", ControlState::Normal);
  custom->setTitleColor(Color::gray(), ControlState::Normal);
  custom->setTitleColor(Color::blue(), ControlState::Highlighted);
  auto normal = Image::solidColor({44, 44.5}, Color::black());
  auto pressed = Image::solidColor({44, 44.5}, Color::whiteColor());
  custom->setImage(normal, ControlState::Normal);
  custom->setImage(pressed, ControlState::Highlighted);
  EXPECT_EQ(custom->currentTitle(), "Login");
  custom->setHighlighted(true);
  // With highlighted set, the highlighted colour and image are used, and the title falls back to
  // the one set for normal.
  EXPECT_EQ(custom->currentTitleColor(), Color::blue());
  EXPECT_EQ(custom->currentImage(), pressed);
  EXPECT_EQ(custom->currentTitle(), "Login") << "falls back to the normal title";
  custom->setHighlighted(false);
  custom->setSelected(true);
  // No colour is set for the selected state, so the normal grey is used.
  EXPECT_EQ(custom->currentTitleColor(), Color::gray());
  custom->setEnabled(false);
  // Selected is still set from before, so disabling combines both bits.
  EXPECT_EQ(custom->state(), ControlState::Disabled | ControlState::Selected);
  EXPECT_EQ(custom->titleLabel().text(), "Login");
}

TEST_F(ControlsTest, TextViewLinksAskTheDelegateOnlyThroughTheTapRecogniser) {
  struct Consent : TextViewDelegate {
    std::vector<std::string> urls;
    bool textView(TextView&, const std::string& url, Range16, TextItemInteraction) override {
      // Records each URL it is asked about and returns false.
      urls.push_back(url);
      return false;
    }
  };
  auto consent = std::make_shared<Consent>();
  auto textView = TextView::make({0, 100, 280, 200});
  textView->setEditable(false);
  // With no inset and no padding, character n starts at n × 5.5 from the view's left edge.
  textView->setTextContainerInset({});
  textView->setLineFragmentPadding(0);
  textView->setFont(Font::systemFontOfSize(10));  // 5.5 per character, 12 per line
  AttributedString text("Read the terms now");
  TextAttributes link;
  link.link = "yonghuxieyi://";
  text.addAttributes(link, text.rangeOfString("terms"));
  textView->setAttributedText(text);
  textView->setDelegate(consent);
  window->addSubview(textView);

  // "Read the " is 9 characters, so x = 50.5 falls inside the "t" of "terms". y = 105 is 5 points
  // into the first 12-point line, which starts at 100.
  sim.tap(Point{9 * 5.5 + 1, 105});  // on "terms"
  EXPECT_EQ(consent->urls, std::vector<std::string>{"yonghuxieyi://"});
  // x = 2 falls inside the "R".
  sim.tap(Point{2, 105});  // on "Read": no link
  EXPECT_EQ(consent->urls.size(), 1u);
  EXPECT_EQ(textView->gestureRecognizers().size(), 2u);
  // The consent screen disables every recogniser but the tap one ...
  for (const auto& r : textView->gestureRecognizers()) {
    // With only the tap recogniser enabled, links still reach the delegate.
    r->setEnabled(r->className() == "UITapGestureRecognizer");
  }
  sim.tap(Point{9 * 5.5 + 1, 105});
  EXPECT_EQ(consent->urls.size(), 2u);
  // ... and without it, links are dead.
  for (const auto& r : textView->gestureRecognizers()) r->setEnabled(false);
  sim.tap(Point{9 * 5.5 + 1, 105});
  EXPECT_EQ(consent->urls.size(), 2u);
}

TEST_F(ControlsTest, OneSectionTableReloadsReusesAndSelects) {
  struct Host : TableViewDataSource, TableViewDelegate {
    std::vector<std::string> rows{"Facebook", "Google", "Apple"};
    std::vector<int> selected;
    int made = 0;
    // The row count is the size of rows, so removing a row shows up on the next reload.
    int tableView(TableView&, int) override { return static_cast<int>(rows.size()); }
    Ref<TableViewCell> tableView(TableView& table, IndexPath path) override {
      // Cells are reused by the identifier "123". made counts only the cells that had to be
      // created.
      auto cell = table.dequeueReusableCellWithIdentifier("123");
      if (!cell) {
        cell = TableViewCell::make(TableViewCellStyle::Default, "123");
        cell->selectionStyle = TableViewCellSelectionStyle::None;
        cell->textLabel().setTextAlignment(TextAlignment::Center);
        ++made;
      }
      cell->textLabel().setText(rows[static_cast<std::size_t>(path.row)]);
      return cell;
    }
    void didSelectRowAtIndexPath(TableView&, IndexPath path) override {
      selected.push_back(path.row);
    }
  };
  auto host = std::make_shared<Host>();
  auto table = TableView::make({0, 100, 375, 300});
  table->setDataSource(host);
  table->setDelegate(host);
  // Adding the table to the window loads its rows without an explicit reload.
  window->addSubview(table);  // joining the window loads the rows
  EXPECT_EQ(table->numberOfRows(), 3);
  // Index {0, 1} is section 0, row 1.
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->textLabel().text(), "Google");
  // The tap goes to the superview of the label that shows "Apple", which selects row 2.
  ASSERT_TRUE(sim.tap(*sim.findByText("Apple")->superview()));
  EXPECT_EQ(host->selected, std::vector<int>{2});
  host->rows.pop_back();
  table->reloadData();
  EXPECT_EQ(table->numberOfRows(), 2);
  // After the reload, the two rows are drawn with cells already made, so made stays at 3.
  EXPECT_EQ(host->made, 3) << "cells are reused on reload";
  // Two rows of 44 points give a content height of 88.
  EXPECT_EQ(table->contentSize(), (Size{375, 88}));
}

TEST_F(ControlsTest, PanWithEndVelocityAndTapsOnAPannableButton) {
  auto floatButton = Button::make({0, 300, 44, 44});
  window->addSubview(floatButton);
  int taps = 0;
  floatButton->addTarget(
      nullptr, [&](Control&) { ++taps; }, ControlEvent::TouchUpInside);
  struct Sample {
    GestureRecognizerState state;
    Point location;
    Point velocity;
  };
  std::vector<Sample> samples;
  // The handler samples the state, location and velocity in window coordinates on every callback.
  auto pan = std::make_shared<PanGestureRecognizer>(nullptr, [&](GestureRecognizer& g) {
    auto& p = static_cast<PanGestureRecognizer&>(g);
    samples.push_back({p.state(), p.locationInView(window.get()), p.velocityInView(window.get())});
  });
  floatButton->addGestureRecognizer(pan);

  const DragResult drag =
      sim.drag({{22, 322}, {25, 322}, {60, 330}, {90, 335}, {120, 340}}, 0.4, Point{1200, 0});
  EXPECT_TRUE(drag.panned);
  EXPECT_EQ(taps, 0) << "the pan cancels the button's touch";
  ASSERT_EQ(samples.size(), 3u);
  EXPECT_EQ(samples[0].state, GestureRecognizerState::Began);
  // The first step of 3 points stays within the slop, so the pan begins at the third point.
  EXPECT_EQ(samples[0].location, (Point{60, 330})) << "begins where it left the slop";
  EXPECT_EQ(samples[1].state, GestureRecognizerState::Changed);
  // From (60, 330) to (90, 335) is 30 by 5 points in 0.1 s, which gives (300, 50).
  EXPECT_EQ(samples[1].velocity, (Point{300, 50})) << "30 x 5 points in 0.1 s";
  EXPECT_EQ(samples[2].state, GestureRecognizerState::Ended);
  EXPECT_EQ(samples[2].location, (Point{120, 340}));
  EXPECT_EQ(samples[2].velocity, (Point{1200, 0})) << "the end velocity the test gave";
  // After ending, the recogniser is back in the Possible state.
  EXPECT_EQ(pan->state(), GestureRecognizerState::Possible);

  // A short touch without movement is a tap on the button.
  samples.clear();
  // A move of 2 by 1 points in 0.1 s stays within the slop, so it counts as a tap and the pan
  // never begins.
  const DragResult still = sim.drag({{22, 322}, {24, 323}}, 0.1);
  EXPECT_TRUE(still.tapped);
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(samples.empty());
}

TEST_F(ControlsTest, DragScrollsAScrollViewWithinItsContent) {
  auto scroll = ScrollView::make({0, 0, 375, 300});
  // Content 500 high in 300-point bounds gives a maximum offset of 200.
  scroll->setContentSize({375, 500});
  window->addSubview(scroll);
  auto tile = View::make({0, 250, 100, 100});
  scroll->addSubview(tile);
  // Dragging up 150 points scrolls the offset down by the same 150.
  const DragResult drag = sim.drag({{100, 250}, {100, 200}, {100, 100}}, 0.2);
  EXPECT_TRUE(drag.scrolled);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 150}));
  sim.drag({{100, 250}, {100, 0}}, 0.2);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 200})) << "clamped to the content";
  // The tile sits at y 250 in the content and shows at 250 - 200 = 50 in window coordinates.
  EXPECT_EQ(tile->convertRect(tile->bounds(), nullptr), Rect(0, 50, 100, 100));
}

TEST_F(ControlsTest, TagsQueriesAndProgress) {
  auto box = View::make({0, 0, 100, 100});
  box->setTag(1000);
  auto label = Label::make({0, 0, 100, 20}, "wait");
  label->setTag(100);
  box->addSubview(label);
  window->addSubview(box);
  EXPECT_EQ(window->viewWithTag(100), label.get());
  // viewWithTag also matches the view it is called on.
  EXPECT_EQ(box->viewWithTag(1000), box.get());
  EXPECT_EQ(window->viewWithTag(7), nullptr);

  EXPECT_EQ(sim.findByText("wait"), label.get());
  EXPECT_EQ(sim.findByClass("UILabel"), label.get());
  box->setHidden(true);
  // The label is hidden with its parent, so the default query skips it. includingHidden finds it
  // again.
  EXPECT_EQ(sim.findByText("wait"), nullptr) << "hidden trees are skipped";
  EXPECT_EQ(sim.find(ViewQuery::byText("wait").includingHidden()), label.get());

  auto bar = ProgressView::make({0, 0, 100, 2});
  // 1.7 is clamped to 1.0, and the growing change runs one animation.
  bar->setProgress(1.7, true);
  EXPECT_EQ(bar->progress(), 1.0);
  EXPECT_EQ(bar->runningAnimations().size(), 1u) << "animated while growing";
  bar->setProgress(0.2, true);
  EXPECT_EQ(bar->progress(), 0.2);
}

TEST_F(ControlsTest, ClassNamesAreThePlatformsAndSubclassesKeepTheirOwn) {
  class FloatButton : public Button {};
  EXPECT_EQ(Button::make()->className(), "UIButton");
  // A subclass reports its own class name rather than the platform name of its base.
  EXPECT_EQ(std::make_shared<FloatButton>()->className(), "FloatButton");
  EXPECT_EQ(std::make_shared<TapGestureRecognizer>()->className(), "UITapGestureRecognizer");
  EXPECT_EQ(window->className(), "UIWindow");
}

}  // namespace
}  // namespace platform::ui
