// The game notice panel: its size per orientation, the "hide for today" box
// across a day change on the manual clock, the address it loads, the
// task-centre and open-outside links, the navigation policy, load progress,
// load failures, script panels and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "notice_fixture.h"
#include "platform/ui/navigation/alert_controller.h"
#include "platform/ui/scene/application.h"

namespace sdk::notice_test {
namespace {

using C = ShowNoticeViewController;

// 2026-03-01 10:00:00 UTC.
constexpr double kMorning = 1772359200;

// Jumps the scheduler's wall clock by the difference to the target, so the clock lands on that
// absolute time wherever it stood before.
void setWallTime(double since1970) {
  auto& scheduler = platform::Scheduler::shared();
  scheduler.jumpWall(since1970 - scheduler.since1970());
}

// The day string stored under the notice key, or an empty optional when none is stored.
std::optional<std::string> storedDay() {
  return platform::UserDefaults::standard().stringForKey(kNeedShowGameNoticeKey);
}

// ---- the panel's size --------------------------------------------------------------

struct SizeCase {
  const char* name;
  // True when the host has set a supported orientation. orientation is 1 for landscape and 2 for
  // portrait, while 0 with hostAsked falls back to the bounds.
  bool hostAsked;
  long long orientation;
  ui::Rect bounds;
  C::PanelLayout expected;
};

TEST(NoticePanelLayoutTest, SizeAndDistancesPerOrientation) {
  // The two templates leave width and height at 0. with() fills them in for each case.
  const C::PanelLayout landscape{0, 0, 20, 14, 38, true};
  const C::PanelLayout portrait{0, 0, 12, 22, 58, false};
  auto with = [](C::PanelLayout layout, double width, double height) {
    layout.width = width;
    layout.height = height;
    return layout;
  };
  // Landscape uses long side / 800 * 555 by short side / 360 * 314, and portrait uses short side /
  // 360 * 320 by long side / 800 * 480. A forced orientation takes the sides by length whatever
  // the bounds' order, so 375 x 812 held upright still gives 812 / 800 * 555 = 563.34. Free cases
  // follow which side of the bounds is longer.
  const SizeCase cases[] = {
      {"forced landscape, 812 x 375",
       true,
       1,
       {0, 0, 812, 375},
       with(landscape, 812.0 / 800 * 555, 375.0 / 360 * 314)},
      {"forced landscape, held upright",
       true,
       1,
       {0, 0, 375, 812},
       with(landscape, 812.0 / 800 * 555, 375.0 / 360 * 314)},
      {"forced portrait, 812 x 375",
       true,
       2,
       {0, 0, 812, 375},
       with(portrait, 375.0 / 360 * 320, 812.0 / 800 * 480)},
      {"free, wider than high",
       false,
       1,
       {0, 0, 667, 375},
       with(landscape, 667.0f / 800.0f * 555.0f, 375.0f / 360.0f * 314.0f)},
      {"free, higher than wide",
       false,
       2,
       {0, 0, 375, 667},
       with(portrait, 375.0f / 360.0f * 320.0f, 667.0f / 800.0f * 480.0f)},
      {"asked without a preference",
       true,
       0,
       {0, 0, 375, 812},
       with(portrait, 375.0f / 360.0f * 320.0f, 812.0f / 800.0f * 480.0f)},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const C::PanelLayout got = C::panelLayout(c.hostAsked, c.orientation, c.bounds);
    // The free cases compute their expectations in float, so a 1e-3 tolerance absorbs the
    // float-to-double difference.
    EXPECT_NEAR(got.width, c.expected.width, 1e-3);
    EXPECT_NEAR(got.height, c.expected.height, 1e-3);
    EXPECT_EQ(got.webViewTrailing, c.expected.webViewTrailing);
    EXPECT_EQ(got.webviewTop, c.expected.webviewTop);
    EXPECT_EQ(got.webviewBottom, c.expected.webviewBottom);
    EXPECT_EQ(got.landscapeRow, c.expected.landscapeRow);
  }
}

TEST_F(NoticeScreenTest, ForcedLandscapeOnANotchPhoneGivesThePanelOfTheTable) {
  sim.rotate(ui::DeviceOrientation::LandscapeLeft);
  OrvelProduct::sharedInstance().setHasCallSupportedInterfaceOrientations(true);
  OrvelProduct::sharedInstance().setInterfaceOrientation(1);
  auto screen = openNotice(kNotice);
  ASSERT_NE(screen, nullptr);
  // 812 / 800 * 555 = 563.34 and 375 / 360 * 314 = 327.08: the forced-landscape row of the table
  // for this phone's 812 x 375 screen.
  EXPECT_NEAR(screen->mainView->frame().width(), 563.3, 0.05);
  EXPECT_NEAR(screen->mainView->frame().height(), 327.1, 0.05);
  EXPECT_FALSE(screen->landscapeShowView->isHidden());
  EXPECT_TRUE(screen->portraitShowView->isHidden());
  EXPECT_FALSE(screen->mainView->isHidden());
  EXPECT_FALSE(screen->closeBtn->isHidden());
  EXPECT_EQ(screen->portraitShowLabel->text(), "Don't show again today");
}

TEST_F(NoticeScreenTest, TurningThePhoneSwapsTheCheckBoxRow) {
  auto screen = openNotice(kNotice);
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(screen->portraitShowView->isHidden());
  EXPECT_TRUE(screen->landscapeShowView->isHidden());
  // Rotating alone swaps which check-box row is shown, and the width constraint follows the
  // landscape formula for an 812-point long side.
  sim.rotate(ui::DeviceOrientation::LandscapeLeft);
  EXPECT_TRUE(screen->portraitShowView->isHidden());
  EXPECT_FALSE(screen->landscapeShowView->isHidden());
  EXPECT_NEAR(screen->mainViewWidth->constant(), 812.0f / 800.0f * 555.0f, 1e-3);
}

// ---- hide for today --------------------------------------------------------------------

TEST_F(NoticeScreenTest, TickingHidesNoticesForTheRestOfTheDayOnly) {
  // A fixed wall time makes the stored day predictable and puts the later jumps at known hours.
  setWallTime(kMorning);
  auto screen = openNotice(kNotice);
  ASSERT_NE(screen, nullptr);
  // Ticking the landscape box in portrait also selects the portrait one and stores the day at
  // once, before any close.
  screen->action("actionOnLandscapeShowBtn:")(nullptr);
  EXPECT_TRUE(screen->landscapeShowBtn->isSelected());
  EXPECT_TRUE(screen->portraitShowBtn->isSelected()) << "the other layout's box follows";
  const std::string day = storedDay().value_or("");
  EXPECT_EQ(day, "20260301");
  EXPECT_TRUE(
      day.size() == 8 &&
      std::all_of(day.begin(), day.end(), [](unsigned char ch) { return std::isdigit(ch) != 0; }))
      << "eight digits: year, month, day";
  EXPECT_TRUE(OrvelProduct::sharedInstance().hasShowLogin()) << "ticking does not close";
  screen->action("acitonOnCloseBtn:")(nullptr);
  EXPECT_FALSE(OrvelProduct::sharedInstance().hasShowLogin());
  screen.reset();

  // Thirteen hours after 10:00 is 23:00 on the same day. The stored day still matches, so no
  // notice is shown and open returns null.
  sim.advance(13 * 3600);  // 23:00 the same day
  EXPECT_EQ(openNotice(kNotice), nullptr);
  EXPECT_FALSE(OrvelProduct::sharedInstance().hasShowLogin());

  // One more hour crosses midnight. The stored day no longer matches today, so the notice is shown
  // again with its box unticked.
  sim.advance(3600);  // midnight: the next day
  auto next = openNotice(kNotice);
  ASSERT_NE(next, nullptr) << "shown again on the next day";
  EXPECT_FALSE(next->portraitShowBtn->isSelected());
}

TEST_F(NoticeScreenTest, UntickingBeforeClosingRemovesTheDay) {
  setWallTime(kMorning);
  auto screen = openNotice(kNotice);
  ASSERT_NE(screen, nullptr);
  // Real taps on the portrait box.
  ASSERT_TRUE(sim.tap(*screen->portraitShowBtn));
  EXPECT_EQ(storedDay(), "20260301");
  ASSERT_TRUE(sim.tap(*screen->portraitShowBtn));
  EXPECT_FALSE(screen->landscapeShowBtn->isSelected());
  EXPECT_FALSE(storedDay());
  screen->action("acitonOnCloseBtn:")(nullptr);
  EXPECT_NE(openNotice(kNotice), nullptr) << "the same day, nothing hidden";
}

// ---- the address -------------------------------------------------------------------------

TEST_F(NoticeScreenTest, AnAddressWithoutSchemeGetsTheSecurePrefix) {
  const struct {
    std::string given;
    std::string loaded;
  } cases[] = {
      {"api.velmora.com/pages/notice", "https://api.velmora.com/pages/notice"},
      {kNotice, kNotice},
      {"http://127.0.0.1:8080/pages/notice", "http://127.0.0.1:8080/pages/notice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    auto screen = openNotice(c.given);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->openedAddress(), c.loaded);
    EXPECT_EQ(screen->webView->URL(), c.loaded);
    screen->action("acitonOnCloseBtn:")(nullptr);
  }
}

// ---- the task centre -------------------------------------------------------------------------

struct TaskCentreCase {
  const char* name;
  platform::Dictionary noticeDict;
  std::string link;
  // The tail covers the ids, any extra notice parameters in their order, and the redirect type
  // last.
  std::string tail;    // the task-centre address ends with it
  std::string absent;  // and does not hold it ("" for nothing)
};

TEST_F(NoticeScreenTest, ATaskCentreLinkClosesTheNoticeAndOpensTheTaskCentre) {
  // String and numeric ids give the same text. A null account id is left out. With no redirectType
  // in the link, "reward" is used. The link's host plays no part: only the qyxsdk=task_center
  // marker counts.
  const TaskCentreCase cases[] = {
      {"ids from the notice, no redirect type in the link",
       {{"accountID", "4104772"}, {"serverID", "41"}, {"anotherParams", "newParams"}},
       kNotice + "?qyxsdk=task_center",
       "&accountID=4104772&serverID=41&anotherParams=newParams&redirectType=reward",
       ""},
      {"the link's redirect type",
       {{"accountID", 4104772}, {"serverID", 41}},
       kNotice + "?qyxsdk=task_center&redirectType=daily",
       "&accountID=4104772&serverID=41&redirectType=daily",
       ""},
      {"a null account id gives none",
       {{"accountID", nullptr}, {"serverID", "41"}},
       "https://elsewhere.example.net/x?qyxsdk=task_center",
       "&serverID=41&redirectType=reward",
       "accountID="},
  };
  for (const TaskCentreCase& c : cases) {
    SCOPED_TRACE(c.name);
    taskCentres.clear();
    auto screen = openNotice(kNotice, c.noticeDict);
    ASSERT_NE(screen, nullptr);
    click(*screen->webView, c.link);
    ASSERT_EQ(taskCentres.size(), 1u);
    const ScreenRequest& opened = taskCentres.front();
    // The task centre is opened with type 1 and its address as the request text, starting with the
    // gateway redirect path.
    EXPECT_EQ(opened.type, 1);
    EXPECT_EQ(opened.text.rfind(kTaskCentrePath, 0), 0u) << opened.text;
    EXPECT_TRUE(opened.text.ends_with(c.tail)) << opened.text;
    if (!c.absent.empty()) {
      EXPECT_EQ(opened.text.find(c.absent), std::string::npos) << opened.text;
    }
    // The click is cancelled in the page while the notice's window makes way for the task centre.
    EXPECT_EQ(screen->webView->URL(), kNotice) << "the link itself is not loaded";
    auto root = shownRoot();
    EXPECT_NE(std::dynamic_pointer_cast<TaskCentreStandIn>(root), nullptr)
        << "the notice's window went and the task centre shows";
    OrvelsWindow::sharedInstance().dissmissWindow();
  }
}

// accountID and serverID are lifted out as text, and the remaining keys pass through as extra
// parameters. In the second call the link's redirectType is percent-decoded ("a%20b" becomes "a
// b"), and a null account id gives "" without becoming an extra.
TEST(NoticeTaskCentreLinkTest, IdsAndExtraParametersFromTheNoticeDictionary) {
  const notice::TaskCenterLink link = notice::taskCenterLinkFrom(
      "https://x.test/p?qyxsdk=task_center",
      {{"accountID", "4104772"}, {"serverID", "41"}, {"anotherParams", "newParams"}});
  EXPECT_EQ(link.accountID, "4104772");
  EXPECT_EQ(link.serverID, "41");
  EXPECT_EQ(link.redirectType, "reward");
  EXPECT_EQ(link.extraParams, (platform::Dictionary{{"anotherParams", "newParams"}}));

  const notice::TaskCenterLink empty = notice::taskCenterLinkFrom(
      "https://x.test/p?redirectType=a%20b&qyxsdk=task_center", {{"accountID", nullptr}});
  EXPECT_EQ(empty.accountID, "");
  EXPECT_EQ(empty.serverID, "");
  EXPECT_EQ(empty.redirectType, "a b");
  EXPECT_TRUE(empty.extraParams.empty());
}

// ---- open outside and the navigation policy ---------------------------------------------------

TEST_F(NoticeScreenTest, OpenOutsideOnlyFromTheNoticeAndOnlyWebAddresses) {
  // The application records each address handed outside, so the count shows which clicks actually
  // opened one.
  auto& application = ui::Application::sharedApplication();
  auto screen = openNotice(kNotice);
  ASSERT_NE(screen, nullptr);
  const std::string outside = "https://www.velmora.com/news?qyxsdk=open_outside";
  click(*screen->webView, outside);
  ASSERT_EQ(application.openedURLs().size(), 1u);
  EXPECT_EQ(application.openedURLs().back(), outside);
  EXPECT_EQ(screen->webView->URL(), kNotice) << "cancelled in the page";

  // A mailto link carrying the marker is refused, leaving the count at one.
  click(*screen->webView, "mailto:someone@example.com?qyxsdk=open_outside");
  EXPECT_EQ(application.openedURLs().size(), 1u) << "only http and https open outside";

  // Once the view has navigated to the foreign page, the same outside link opens nothing, and the
  // notice stays shown.
  click(*screen->webView, kForeignPage);
  ASSERT_EQ(screen->webView->URL(), kForeignPage);
  click(*screen->webView, outside);
  EXPECT_EQ(application.openedURLs().size(), 1u) << "a foreign page cannot open outside";
  EXPECT_TRUE(OrvelProduct::sharedInstance().hasShowLogin());
}

TEST_F(NoticeScreenTest, PagesMayOnlyNavigateToWebSchemes) {
  auto screen = openNotice(kNotice);
  ASSERT_NE(screen, nullptr);
  // Navigations to these schemes are cancelled and the view stays on the notice. about:blank is
  // let through.
  for (const char* refused : {"javascript:alert(1)", "file:///etc/passwd", "velmora://reward"}) {
    SCOPED_TRACE(refused);
    click(*screen->webView, refused);
    EXPECT_EQ(screen->webView->URL(), kNotice);
  }
  click(*screen->webView, "about:blank");
  EXPECT_EQ(screen->webView->URL(), "about:blank");
}

// ---- progress and failures --------------------------------------------------------------------

TEST_F(NoticeScreenTest, TheProgressBarFadesAfterTheFirstLoadAndStaysInvisible) {
  // After the first load the bar is faded to alpha 0 rather than hidden, and its progress is put
  // back to 0. Later loads do not raise it again.
  auto screen = openNotice(kNotice);
  ASSERT_NE(screen, nullptr);
  ui::ProgressView& bar = *screen->progressView;
  EXPECT_FALSE(bar.isHidden());
  EXPECT_EQ(bar.alpha(), 0);
  EXPECT_EQ(bar.progress(), 0) << "set back once faded";
  click(*screen->webView, kForeignPage);
  EXPECT_EQ(bar.alpha(), 0) << "later loads show no bar";
}

TEST_F(NoticeScreenTest, OnlyALoadFailingAfterItsCommitShowsTheAlert) {
  // kUnreachable fails without committing, so no alert is shown and the close button stays
  // available. kCommitThenFail, defined with failsBeforeCommit false, raises the alert.
  auto unreachable = openNotice(kUnreachable);
  ASSERT_NE(unreachable, nullptr);
  EXPECT_FALSE(alertShown()) << "a provisional failure shows nothing";
  EXPECT_FALSE(unreachable->closeBtn->isHidden());
  unreachable->action("acitonOnCloseBtn:")(nullptr);

  auto drops = openNotice(kCommitThenFail);
  ASSERT_NE(drops, nullptr);
  EXPECT_TRUE(alertShown());
}

// ---- script panels and closing -----------------------------------------------------------------

TEST_F(NoticeScreenTest, ScriptPanelsAnswerThroughTheirButtonsOrWhenTheNoticeGoes) {
  auto screen = openNotice(kNotice);
  ASSERT_NE(screen, nullptr);
  std::vector<std::string> answers;
  // A confirm panel is shown as an alert on the notice. Tapping "OK" answers yes.
  web::WebEngine::shared().runConfirmPanel(
      *screen->webView, "Sure?", [&](bool yes) { answers.push_back(yes ? "yes" : "no"); });
  sim.runUntilIdle();
  auto* panel = dynamic_cast<ui::AlertController*>(screen->presentedViewController());
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->tapActionWithTitle("OK"));
  settle();
  EXPECT_EQ(answers, std::vector<std::string>{"yes"});

  web::WebEngine::shared().runTextInputPanel(
      *screen->webView, "Name?", "Ann",
      [&](std::optional<std::string> text) { answers.push_back(text.value_or("(none)")); });
  sim.runUntilIdle();
  // The confirm panel has already been answered, so the text-input panel is the single one still
  // open.
  EXPECT_EQ(screen->panels().openCount(), 1u);
  std::weak_ptr<C> weak = screen;
  // Closing with the text panel still open answers it with no text, recorded as "(none)". The weak
  // pointer then confirms the notice was released.
  screen->action("acitonOnCloseBtn:")(nullptr);
  screen.reset();
  settle();
  EXPECT_TRUE(weak.expired()) << "the closed notice is released";
  EXPECT_EQ(answers, (std::vector<std::string>{"yes", "(none)"}));
}

}  // namespace
}  // namespace sdk::notice_test
