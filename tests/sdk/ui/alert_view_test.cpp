// The themed alert: box and row geometry, the theme's colours (red for a
// missing key), the weak delegate and what each button does, and where the
// alert lies while an SDK screen is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "overlay_test_support.h"
#include "platform/ui/simulator/view_query.h"
#include "sdk/ui/localized_color.h"
#include "sdk/ui/orvels_alert_view.h"
#include "sdk/ui/orvels_window.h"

namespace sdk {
namespace {

using namespace ui_test;

// A delegate that records what it hears and, like every screen of the SDK,
// removes the alert when a row button is tapped (unless told not to).
class RecordingDelegate : public OrvelsAlertViewDelegate {
 public:
  // The index is the tapped button's tag, which RowGeometry shows equals its position in the row.
  // The alert is removed only when `removes` is set.
  void orvelsAlertView(OrvelsAlertView& alertView, long clickedButtonAtIndex) override {
    heard.push_back("clicked " + std::to_string(clickedButtonAtIndex));
    if (removes) alertView.removeFromSuperview();
  }
  // This records whether the alert was still attached when the delegate heard of the dismissal.
  void alertDidDismiss(OrvelsAlertView& alertView) override {
    heard.push_back(alertView.superview() ? "didDismiss (on screen)" : "didDismiss (removed)");
  }
  std::vector<std::string> heard;
  bool removes = true;
};

class AlertViewTest : public ::testing::Test {
 protected:
  // allowEveryOrientation precedes the launch, and runUntilIdle leaves the game's window ready
  // before any alert is shown.
  void SetUp() override {
    allowEveryOrientation();
    ASSERT_TRUE(sim.launch(game));
    sim.runUntilIdle();
  }

  // Visibility is judged on screen, not by superview, so an alert whose window is dismissed counts
  // as gone.
  static bool onScreen(const OrvelsAlertView& alert) { return ui::isVisibleOnScreen(alert); }

  ui::Simulator sim{ui::SimulatedDevice::iPhone8(), anyOrientation()};
  std::shared_ptr<Game> game = std::make_shared<Game>();
};

// Worked numbers on the 375 x 667 screen: the 300 x 264 box sits at ((375-300)/2, (667-264)/2) =
// (37.5, 201.5). Inside the box, the title is centred in the 50-point band and moved down 3. The
// line sits at y 50, the message spans 70 to 200, and the button spans 220 to 251, within the
// height of 264.
TEST_F(AlertViewTest, TheBoxIsCentredInTheCurrentWindow) {
  auto alert = OrvelsAlertView::initWithTitle("Message", "Please login again!", "OK");
  alert->OnKeyWindowshow();
  sim.runUntilIdle();
  EXPECT_EQ(alert->superview(), game->window()) << "no SDK screen: the game's window";
  EXPECT_EQ(alert->frame(), ui::Rect(0, 0, 375, 667));
  EXPECT_EQ(alert->backgroundColor(), (ui::Color{0.2, 0.2, 0.2, 0.2}));
  EXPECT_EQ(alert->mainView()->frame(), ui::Rect(37.5, 201.5, 300, 264));
  EXPECT_EQ(alert->mainView()->layer().cornerRadius, 3);
  EXPECT_TRUE(alert->mainView()->clipsToBounds());
  ASSERT_NE(alert->mainView()->layer().contents, nullptr) << "alertTipBg.png";

  const ui::Rect title = alert->titleLab()->frame();
  EXPECT_NEAR(title.minX(), (300 - title.width()) / 2, 1e-9);
  EXPECT_NEAR(title.minY(), (50 - title.height()) / 2 + 3, 1e-9);
  EXPECT_EQ(alert->titleLab()->font(), ui::Font::boldSystemFontOfSize(19));
  EXPECT_EQ(alert->topLine()->frame(), ui::Rect(30, 50, 240, 1));
  EXPECT_EQ(alert->tipTextView()->frame(), ui::Rect(31, 70, 238, 130));
  EXPECT_FALSE(alert->tipTextView()->isEditable());
  EXPECT_EQ(alert->tipTextView()->text(), "Please login again!");

  ui::Button* ok = alert->confirmBtn();
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->frame(), ui::Rect(31, 220, 240, 31));
  EXPECT_EQ(ok->layer().cornerRadius, 3);
  EXPECT_EQ(ok->layer().borderWidth, 1);
  EXPECT_EQ(ok->currentTitle(), "OK");
  EXPECT_EQ(ok->titleLabel().font(), ui::Font::boldSystemFontOfSize(15));
  // Only okBtnClicked: is bound, and it fires on touch-up-inside.
  EXPECT_EQ(ok->actionsForControlEvent(ui::ControlEvent::TouchUpInside),
            std::vector<std::string>{"okBtnClicked:"});
}

// Row buttons share 240 points starting at x 30, with 10-point gaps, so each is (240 - 10(n-1))/n
// wide. For n=2 that gives 115 at x 30 and 155. For n=3 it gives 73.333 at x 30, 113.333 and
// 196.667. A lone button keeps radius 3, but several get 10. The row-form box has radius 3.5,
// where the one-button box has 3.
TEST_F(AlertViewTest, RowGeometry) {
  struct Row {
    std::vector<std::string> titles;
    std::vector<double> xs;
    double width;
    double radius;
  };
  const std::vector<Row> rows = {
      {{"OK"}, {30}, 240, 3},
      {{"Cancel", "OK"}, {30, 155}, 115, 10},
      {{"A", "B", "C"}, {30, 113.333, 196.667}, 73.333, 10},
  };
  for (const Row& row : rows) {
    auto alert = OrvelsAlertView::initWithTitle("Message", "text", {}, row.titles);
    ASSERT_EQ(alert->buttons().size(), row.titles.size());
    EXPECT_EQ(alert->confirmBtn(), alert->buttons().front().get());
    EXPECT_EQ(alert->mainView()->layer().cornerRadius, 3.5);
    for (std::size_t i = 0; i < row.titles.size(); ++i) {
      const ui::Button& button = *alert->buttons()[i];
      EXPECT_NEAR(button.frame().minX(), row.xs[i], 0.001)
          << row.titles.size() << " buttons, #" << i;
      EXPECT_EQ(button.frame().minY(), 220);
      EXPECT_NEAR(button.frame().width(), row.width, 0.001);
      EXPECT_EQ(button.frame().height(), 31);
      EXPECT_EQ(button.layer().cornerRadius, row.radius);
      EXPECT_EQ(button.tag(), static_cast<int>(i));
      EXPECT_EQ(button.currentTitle(), row.titles[i]);
    }
  }
  // An empty title list yields no buttons and a null confirmBtn.
  auto empty = OrvelsAlertView::initWithTitle("Message", "text", {}, std::vector<std::string>{});
  EXPECT_TRUE(empty->buttons().empty());
  EXPECT_EQ(empty->confirmBtn(), nullptr);
}

// Only the first row button takes the primary keys. The others get a clear background and the
// guest-button keys.
TEST_F(AlertViewTest, TheFirstRowButtonIsThePrimaryOne) {
  LocalizedColor& theme = LocalizedColor::sharedInstance();
  auto alert = OrvelsAlertView::initWithTitle("Message", "text", {}, {"Yes", "No"});
  const ui::Button& primary = *alert->buttons()[0];
  const ui::Button& secondary = *alert->buttons()[1];
  EXPECT_EQ(primary.backgroundColor(), theme.colorForKey("主按钮可点击状态按钮背景色"));
  EXPECT_EQ(primary.currentTitleColor(), theme.colorForKey("主按钮可点击状态按钮文字色"));
  EXPECT_EQ(primary.layer().borderColor, theme.colorForKey("主按钮可点击状态按钮边框色"));
  EXPECT_TRUE(secondary.backgroundColor().isClear());
  EXPECT_EQ(secondary.currentTitleColor(), theme.colorForKey("游客按钮可点击状态按钮文字色"));
  EXPECT_EQ(secondary.layer().borderColor, theme.colorForKey("游客按钮可点击状态按钮边框色"));
  EXPECT_EQ(alert->titleLab()->textColor(), theme.colorForKey("主标题文字颜色"));
  EXPECT_EQ(alert->topLine()->backgroundColor(), theme.colorForKey("正文分割线条色"));
  EXPECT_EQ(alert->tipTextView()->textColor(), theme.colorForKey("正文内容色"));
  // A missing key gives red (see AMissingThemeKeyGivesRed), so a non-red title proves the bundled
  // theme was read.
  EXPECT_NE(alert->titleLab()->textColor(), ui::Color::red()) << "the bundle's theme is read";
}

// In the two-title variant the top line is hidden and the message moves up to y 50. The buttons
// sit 20 points higher, at y 200, and here the second button is the primary one, unlike the row
// form.
TEST_F(AlertViewTest, TheTwoButtonVariant) {
  auto alert = OrvelsAlertView::initWithTitle("Message", "text", {}, "Later", "Now");
  ASSERT_EQ(alert->buttons().size(), 2u);
  EXPECT_TRUE(alert->topLine()->isHidden());
  EXPECT_EQ(alert->tipTextView()->frame().minY(), 50);
  EXPECT_EQ(alert->buttons()[0]->frame(), ui::Rect(30, 200, 115, 31));
  EXPECT_EQ(alert->buttons()[1]->frame(), ui::Rect(155, 200, 115, 31));
  EXPECT_TRUE(alert->buttons()[0]->backgroundColor().isClear());
  EXPECT_EQ(alert->buttons()[1]->backgroundColor(),
            LocalizedColor::sharedInstance().colorForKey("主按钮可点击状态按钮背景色"));
  for (const auto& button : alert->buttons()) EXPECT_EQ(button->layer().cornerRadius, 10);
}

TEST_F(AlertViewTest, AMissingThemeKeyGivesRed) {
  // An empty dictionary makes every colour lookup miss.
  LocalizedColor::sharedInstance().setColorDic(std::make_shared<platform::Dictionary>());
  auto alert = OrvelsAlertView::initWithTitle("Message", "text", "OK");
  EXPECT_EQ(alert->titleLab()->textColor(), ui::Color::red());
  EXPECT_EQ(alert->confirmBtn()->backgroundColor(), ui::Color::red());
  EXPECT_EQ(alert->tipTextView()->textColor(), ui::Color::red());
}

TEST_F(AlertViewTest, ALongMessageScrollsInsideAFixedBox) {
  std::string message;
  // Forty repetitions overflow the 130-point message view. Its content grows while its frame and
  // the box stay fixed.
  for (int i = 0; i < 40; ++i) message += "A long line of the server's message. ";
  auto alert = OrvelsAlertView::initWithTitle("Message", message, "OK");
  alert->OnKeyWindowshow();
  sim.runUntilIdle();
  EXPECT_EQ(alert->tipTextView()->frame().height(), 130);
  EXPECT_GT(alert->tipTextView()->contentSize().height, 130);
  EXPECT_EQ(alert->mainView()->frame().size, (ui::Size{300, 264}));
}

TEST_F(AlertViewTest, TheCoverTakesEveryTouchAimedAtTheWindow) {
  auto alert = OrvelsAlertView::initWithTitle("Message", "text", "OK");
  alert->OnKeyWindowshow();
  sim.runUntilIdle();
  // The cover spans the whole window, so a tap aimed at the game's button lands on the alert
  // instead.
  sim.tap(game->screen->button->frame().center());
  EXPECT_EQ(game->screen->taps, 0);
  EXPECT_TRUE(onScreen(*alert));
}

// The one-button OK sends only alertDidDismiss, never a click, while the alert is still attached.
// Once the test drops its own reference, the expired weak_ptr shows nothing else holds the alert.
TEST_F(AlertViewTest, OneButtonOkTellsTheDelegateFirstThenRemovesTheAlert) {
  auto delegate = std::make_shared<RecordingDelegate>();
  auto alert = OrvelsAlertView::initWithTitle("Message", "text", "OK");
  alert->setDelegate(delegate);
  alert->setTag(kOrvelsAlertTagCodeFailure);
  alert->OnKeyWindowshow();
  sim.runUntilIdle();
  std::weak_ptr<OrvelsAlertView> gone = alert;
  ASSERT_TRUE(sim.tap(*alert->confirmBtn()));
  alert.reset();
  EXPECT_EQ(delegate->heard, std::vector<std::string>{"didDismiss (on screen)"});
  EXPECT_TRUE(gone.expired()) << "removed and released";
}

TEST_F(AlertViewTest, OneButtonOkWithoutDelegateOrWithAGoneOneJustRemoves) {
  for (const bool hadDelegate : {false, true}) {
    auto alert = OrvelsAlertView::initWithTitle("Message", "text", "OK");
    if (hadDelegate) {
      auto delegate = std::make_shared<RecordingDelegate>();
      alert->setDelegate(delegate);
    }  // the delegate is gone here
    // When the delegate's only owner leaves scope, delegate() returns null, yet OK still removes
    // the alert.
    EXPECT_EQ(alert->delegate(), nullptr) << "held weakly";
    alert->OnKeyWindowshow();
    sim.runUntilIdle();
    ASSERT_TRUE(sim.tap(*alert->confirmBtn()));
    EXPECT_EQ(alert->superview(), nullptr);
  }
}

// With a living delegate, a row tap only reports the index; removal is left to the delegate.
TEST_F(AlertViewTest, RowButtonsAskTheDelegateWhichRemovesTheAlert) {
  auto delegate = std::make_shared<RecordingDelegate>();
  delegate->removes = false;
  auto alert = OrvelsAlertView::initWithTitle("Message", "text", delegate, {"Cancel", "Retry"});
  alert->OnKeyWindowshow();
  sim.runUntilIdle();
  ASSERT_TRUE(sim.tap(*alert->buttons()[1]));
  EXPECT_EQ(delegate->heard, std::vector<std::string>{"clicked 1"});
  EXPECT_TRUE(onScreen(*alert)) << "the alert stays until the delegate removes it";
  delegate->removes = true;
  ASSERT_TRUE(sim.tap(*alert->buttons()[0]));
  EXPECT_EQ(delegate->heard, (std::vector<std::string>{"clicked 1", "clicked 0"}));
  EXPECT_EQ(alert->superview(), nullptr);
}

TEST_F(AlertViewTest, RowButtonsWithoutALivingDelegateRemoveTheAlert) {
  auto delegate = std::make_shared<RecordingDelegate>();
  auto alert = OrvelsAlertView::initWithTitle("Message", "text", delegate, {"OK"});
  alert->OnKeyWindowshow();
  sim.runUntilIdle();
  // Once the delegate is gone, a row tap removes the alert by itself.
  delegate.reset();  // the screen that made the alert has gone
  ASSERT_TRUE(sim.tap(*alert->confirmBtn()));
  EXPECT_EQ(alert->superview(), nullptr);
}

TEST_F(AlertViewTest, AnAlertDuringAStackLiesOnTheScreenWindowAndGoesWithIt) {
  allowEveryOrientation();
  OrvelsWindow& overlay = OrvelsWindow::sharedInstance();
  overlay.showWithRootViewController(std::make_shared<ButtonScreen>());
  sim.advance(0.3);
  auto alert = OrvelsAlertView::initWithTitle("Message", "text", "OK");
  alert->OnKeyWindowshow();
  sim.runUntilIdle();
  // While a stack is shown, the alert lies on the overlay's login window, so dismissing that
  // window takes the alert off screen with it.
  EXPECT_EQ(alert->window(), overlay.loginWindow());
  EXPECT_TRUE(onScreen(*alert));
  overlay.dissmissWindow();
  EXPECT_FALSE(onScreen(*alert));
}

TEST_F(AlertViewTest, ShowOnAGivenViewPinsToIt) {
  auto host = ui::View::make({10, 20, 320, 480});
  game->window()->addSubview(host);
  auto alert = OrvelsAlertView::initWithTitle("Message", "text", "OK");
  // showOnView sizes the alert to the host's bounds and centres the box: ((320-300)/2,
  // (480-264)/2) = (10, 108).
  alert->showOnView(*host);
  sim.runUntilIdle();
  EXPECT_EQ(alert->superview(), host.get());
  EXPECT_EQ(alert->frame(), ui::Rect(0, 0, 320, 480));
  EXPECT_EQ(alert->mainView()->frame(), ui::Rect(10, 108, 300, 264));
  // An alert from make() has no content, yet OnWindowshow still sizes it to the host.
  auto empty = OrvelsAlertView::make();
  empty->OnWindowshow(*host);
  sim.runUntilIdle();
  EXPECT_TRUE(empty->subviews().empty()) << "init: no content";
  EXPECT_EQ(empty->frame(), ui::Rect(0, 0, 320, 480));
}

}  // namespace
}  // namespace sdk
