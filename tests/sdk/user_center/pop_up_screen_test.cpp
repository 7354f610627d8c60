// The pop-up notice: its see-through background, the wait box, the close
// button that shows only when loading fails, the close, task-centre and
// open-outside links, and the pop-up's independence from "hide for today".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notice_fixture.h"
#include "platform/foundation/log.h"
#include "platform/ui/navigation/alert_controller.h"
#include "platform/ui/scene/application.h"

namespace sdk::notice_test {
namespace {

using P = PopUpViewController;

// True only when the box exists, has its bakgouView, and that view is attached to a superview; a
// box that was created and then removed counts as hidden.
bool waitBoxShown(const P& screen) {
  const ActivityView* box = screen.showTipView();
  return box && box->bakgouView() && box->bakgouView()->superview();
}

// backgroundAlpha reads popuptransparent and clamps it to 0..1: 2 gives 1, -0.5 gives 0, a missing
// key gives 0, and the text "0.25" is read as a number.
TEST(PopUpBackgroundTest, AlphaFromTheStyleListKeptWithinZeroAndOne) {
  const struct {
    const char* name;
    platform::Dictionary style;
    double alpha;
  } cases[] = {
      {"0.6", {{"popuptransparent", 0.6}}, 0.6},
      {"2 is capped", {{"popuptransparent", 2}}, 1},
      {"missing is clear", {}, 0},
      {"numeric text", {{"popuptransparent", "0.25"}}, 0.25},
      {"negative is clear", {{"popuptransparent", -0.5}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(P::backgroundAlpha(c.style), c.alpha, 1e-6);
  }
}

TEST_F(NoticeScreenTest, APopUpWaitsForItsPageOnTheShippedDimmedBackground) {
  // The mark is set first to show that it does not stop a pop-up from opening.
  hideNoticesForToday();
  web::WebPage slow;
  // A 4 s load keeps the wait box up at 3 s and has it gone by 5 s.
  slow.loadSeconds = 4;
  web::WebEngine::shared().definePage(kPopUp, slow);
  auto screen = show<P>(kPopUp, {{"gameId", "7"}});
  ASSERT_NE(screen, nullptr) << "hiding notices for today does not hide pop-ups";
  EXPECT_EQ(screen->extraParams(), (platform::Dictionary{{"gameId", "7"}}));
  const ui::Color back = screen->view().backgroundColor();
  EXPECT_NEAR(back.a, 0.6, 1e-6) << "the shipped style list's popuptransparent";
  EXPECT_EQ(back.r, 0);
  // A clear, non-opaque web view lets the dimmed screen background show through the page.
  EXPECT_EQ(screen->webView->backgroundColor().a, 0);
  EXPECT_FALSE(screen->webView->isOpaque());

  sim.advance(3);
  EXPECT_TRUE(waitBoxShown(*screen)) << "until the progress reaches 1.0";
  EXPECT_TRUE(screen->closeBtn->isHidden());
  sim.advance(2);
  EXPECT_FALSE(waitBoxShown(*screen));
  EXPECT_TRUE(screen->closeBtn->isHidden()) << "a page that loads never shows the button";
  EXPECT_FALSE(alertShown());
}

// One failing load: the address to open and whether a failure alert is expected.
struct FailureCase {
  const char* name;
  std::string address;
  bool alert;
};

TEST_F(NoticeScreenTest, AFailedLoadShowsTheCloseButtonAndOnlyACommittedOneTheAlert) {
  // A stalled load ends in the platform's request time-out, a provisional
  // failure like an unreachable server.
  const std::string stalled = "https://api.velmora.com/pages/stalled-invisible-background";
  web::WebPage timesOut;
  // A 120 s load that ends in the time-out error; advancing 121 s below lets it fail.
  timesOut.loadSeconds = 120;
  timesOut.failure = web::WebError::withURLErrorCode(platform::kURLErrorTimedOut);
  web::WebEngine::shared().definePage(stalled, timesOut);
  // The commit-then-fail page fails after its commit and so raises the alert; the unreachable one
  // fails before its commit and does not.
  const std::string drops = kCommitThenFail + "?invisible-background";
  const std::string unreachable = kUnreachable + "?invisible-background";
  const FailureCase cases[] = {
      {"fails after its commit", drops, true},
      {"server unreachable", unreachable, false},
      {"stalled", stalled, false},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = show<P>(c.address);
    ASSERT_NE(screen, nullptr);
    sim.advance(121);
    EXPECT_FALSE(screen->closeBtn->isHidden());
    EXPECT_FALSE(waitBoxShown(*screen));
    EXPECT_EQ(alertShown(), c.alert);
    // The close button dismisses the window, so no login window is left shown.
    screen->action("actionOnCloseBtn:")(nullptr);
    EXPECT_FALSE(OrvelProduct::sharedInstance().hasShowLogin());
    // Lets the dismissal finish before the next case opens its screen.
    sim.runUntilIdle();
  }
}

// A page the service answers with an error status is refused: the load
// fails before its commit, so the player gets the close button (no alert),
// and the failure is logged without the address's query.
TEST_F(NoticeScreenTest, APopUpRefusesAnErrorStatusAndShowsTheCloseButton) {
  const std::string page = "https://api.velmora.com/pages/status-invisible-background";
  // The query carries a token, which must not reach the log.
  const std::string address = page + "?userID=7&token=T0K3N";
  const struct {
    const char* name;
    int status;
    bool refused;
  } cases[] = {
      {"404", 404, true},  {"500", 500, true},  {"400", 400, true},
      {"399", 399, false}, {"200", 200, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    web::WebPage answered;
    answered.title = "Answered";
    answered.statusCode = c.status;
    web::WebEngine::shared().definePage(page, answered);
    // A capture per case, so the log checks see only this case's lines.
    platform::LogCapture log;
    auto screen = show<P>(address);
    ASSERT_NE(screen, nullptr);
    sim.advance(1);
    EXPECT_EQ(screen->closeBtn->isHidden(), !c.refused);
    EXPECT_FALSE(waitBoxShown(*screen));
    EXPECT_FALSE(alertShown());
    // A refused page never commits, so the web view's URL stays empty.
    EXPECT_EQ(screen->webView->URL(), c.refused ? "" : address) << "a refused page is not shown";
    // The logged address is the page without its query.
    EXPECT_EQ(log.contains("PopUpViewController: the page failed to load: " + page +
                           " (WebKitErrorDomain 102: "),
              c.refused)
        << ::testing::PrintToString(log.lines());
    EXPECT_EQ(log.contains("HTTP status " + std::to_string(c.status)), c.refused);
    EXPECT_FALSE(log.contains("T0K3N")) << "the query is not logged";
    // Closing, idling and one more second clear the screen before the next case redefines the
    // page.
    screen->action("actionOnCloseBtn:")(nullptr);
    sim.runUntilIdle();
    sim.advance(1);
  }
}

// Unlike the pop-up, the notice panel commits and shows a page answered with status 500, with its
// close button visible and no alert.
TEST_F(NoticeScreenTest, TheNoticePanelStillShowsTheServicesErrorPage) {
  web::WebPage errorPage;
  errorPage.title = "Service error";
  errorPage.statusCode = 500;
  web::WebEngine::shared().definePage(kNotice, errorPage);
  auto screen = openNotice(kNotice);
  ASSERT_NE(screen, nullptr);
  sim.advance(1);
  EXPECT_EQ(screen->webView->URL(), kNotice);
  EXPECT_EQ(screen->webView->title(), "Service error");
  EXPECT_FALSE(screen->closeBtn->isHidden());
  EXPECT_FALSE(alertShown());
}

TEST_F(NoticeScreenTest, APopUpFailureIsLoggedWithItsReasonWithoutTheQuery) {
  platform::LogCapture log;
  // The logged address must be kUnreachable alone, with the query and its token left out.
  auto screen = openPopUp(kUnreachable + "?invisible-background&token=T0K3N");
  ASSERT_NE(screen, nullptr);
  sim.advance(1);
  EXPECT_FALSE(screen->closeBtn->isHidden());
  EXPECT_TRUE(log.contains("PopUpViewController: the page failed to load: " + kUnreachable +
                           " (NSURLErrorDomain -1004: "))
      << ::testing::PrintToString(log.lines());
  EXPECT_FALSE(log.contains("T0K3N"));
}

// A load that neither finishes nor fails within the back-stop's time shows
// the close button and loses the wait box; the page may still finish and is
// shown, and the button stays until the next navigation decision.
TEST_F(NoticeScreenTest, ASlowPageShowsTheCloseButtonAfterFifteenSeconds) {
  // Since each page commits half-way, the 40 s page has not committed at 15 s, the 20 s page
  // committed at 10 s but is unfinished, and the 14 s page is done before the back-stop.
  const std::string page = "https://api.velmora.com/pages/slow-invisible-background";
  const struct {
    const char* name;
    double loadSeconds;  // the page commits half-way
    bool wayOut;         // the close button once 20 s have passed
  } cases[] = {
      {"not committed at 15 s", 40, true},
      {"committed, not finished at 15 s", 20, true},
      {"finished at 14 s", 14, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    web::WebPage slow;
    slow.title = "Slow";
    slow.loadSeconds = c.loadSeconds;
    web::WebEngine::shared().definePage(page, slow);
    platform::LogCapture log;
    auto screen = show<P>(page + "?token=T0K3N");
    ASSERT_NE(screen, nullptr);
    // One second before the back-stop, which is 14 s here.
    sim.advance(P::kBackStopSeconds - 1);
    EXPECT_TRUE(screen->closeBtn->isHidden()) << "at 14 s";
    // At 14 s the wait box is still up only while the load is longer than 14 s; the 14 s page has
    // just finished.
    EXPECT_EQ(waitBoxShown(*screen), c.loadSeconds > 14);
    sim.advance(1);
    EXPECT_EQ(screen->closeBtn->isHidden(), !c.wayOut) << "at 15 s";
    EXPECT_FALSE(waitBoxShown(*screen));
    EXPECT_EQ(log.contains("PopUpViewController: the page has not finished loading after 15 s; "
                           "the close button is shown: " +
                           page),
              c.wayOut)
        << ::testing::PrintToString(log.lines());
    EXPECT_FALSE(log.contains("T0K3N"));
    // At 45 s every case's load, even the 40 s one, has finished.
    sim.advance(30);
    EXPECT_EQ(screen->webView->title(), "Slow") << "the page still finishes and is shown";
    EXPECT_FALSE(screen->webView->isLoading());
    EXPECT_EQ(screen->closeBtn->isHidden(), !c.wayOut) << "it stays";
    EXPECT_FALSE(alertShown());
    // A click makes a new navigation decision, and that decision hides the button the back-stop
    // showed.
    click(*screen->webView, kPopUp);
    EXPECT_TRUE(screen->closeBtn->isHidden()) << "until the next navigation decision";
    screen->action("actionOnCloseBtn:")(nullptr);
    sim.runUntilIdle();
    sim.advance(1);
  }
}

TEST_F(NoticeScreenTest, EachLaterLoadOfThePopUpHasItsOwnBackStop) {
  const std::string slowPage = "https://api.velmora.com/pages/slow-next";
  web::WebPage slow;
  slow.loadSeconds = 60;
  web::WebEngine::shared().definePage(slowPage, slow);
  auto screen = openPopUp(kPopUp);
  ASSERT_NE(screen, nullptr);
  // The first page finishes at once, so no back-stop fires even after 20 s.
  sim.advance(20);
  EXPECT_TRUE(screen->closeBtn->isHidden()) << "the first page finished at once";
  // The link starts a 60 s load, and its back-stop counts from this load's start, not the first
  // one's.
  web::WebEngine::shared().clickLink(*screen->webView, slowPage);
  sim.runUntilIdle();
  sim.advance(P::kBackStopSeconds - 1);
  EXPECT_TRUE(screen->closeBtn->isHidden());
  sim.advance(1);
  EXPECT_FALSE(screen->closeBtn->isHidden()) << "15 s after the link's load began";
}

TEST_F(NoticeScreenTest, TheCloseLinkDismissesWithoutLoadingTheLink) {
  auto screen = openPopUp(kPopUp);
  ASSERT_NE(screen, nullptr);
  // The weak pointer checks release, and the reset leaves the window as the screen's only owner.
  std::weak_ptr<P> weak = screen;
  web::WebView* view = screen->webView.get();
  screen.reset();
  // The qyxsdk=close link dismisses the pop-up instead of being loaded.
  web::WebEngine::shared().clickLink(*view, "https://api.velmora.com/pages/bye?qyxsdk=close");
  settle();
  EXPECT_FALSE(OrvelProduct::sharedInstance().hasShowLogin());
  EXPECT_TRUE(weak.expired()) << "the dismissed pop-up is released";
}

TEST_F(NoticeScreenTest, ATaskCentreLinkClosesThePopUpAndOpensTheTaskCentre) {
  // The extra parameters are expected in this order at the end of the task centre's text, followed
  // by redirectType=reward.
  auto screen = openPopUp(
      kPopUp, {{"accountID", "4104772"}, {"serverID", "41"}, {"anotherParams", "newParams"}});
  ASSERT_NE(screen, nullptr);
  // Only the window holds the pop-up while its handler runs.
  std::weak_ptr<P> weak = screen;
  web::WebView* view = screen->webView.get();
  screen.reset();
  // The link closes the pop-up and asks for the task centre, which is recorded in taskCentres with
  // type 1.
  web::WebEngine::shared().clickLink(*view, kPopUp + "?qyxsdk=task_center");
  settle();
  EXPECT_TRUE(weak.expired()) << "the closed pop-up is released";
  ASSERT_EQ(taskCentres.size(), 1u);
  EXPECT_EQ(taskCentres.front().type, 1);
  EXPECT_TRUE(taskCentres.front().text.ends_with(
      "&accountID=4104772&serverID=41&anotherParams=newParams&redirectType=reward"))
      << taskCentres.front().text;
  // After settling, the task centre screen is the shown root in place of the pop-up.
  EXPECT_NE(std::dynamic_pointer_cast<TaskCentreStandIn>(shownRoot()), nullptr);
}

TEST_F(NoticeScreenTest, APopUpsScriptAlertIsAnsweredByItsButton) {
  auto screen = openPopUp(kPopUp);
  ASSERT_NE(screen, nullptr);
  int answered = 0;
  // The callback counts how often the page's alert is answered.
  web::WebEngine::shared().runAlertPanel(*screen->webView, "Reward claimed", [&] { ++answered; });
  sim.runUntilIdle();
  auto* panel = dynamic_cast<ui::AlertController*>(screen->presentedViewController());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->message(), "Reward claimed");
  EXPECT_TRUE(panel->tapActionWithTitle("OK"));
  settle();
  EXPECT_EQ(answered, 1);
  // Tapping OK answers once and leaves no panel of the screen open.
  EXPECT_EQ(screen->panels().openCount(), 0u);
}

TEST_F(NoticeScreenTest, APopUpOpensOutsideOnlyFromItsOwnPage) {
  auto& application = ui::Application::sharedApplication();
  auto screen = openPopUp(kPopUp);
  ASSERT_NE(screen, nullptr);
  // Counted before the clicks, so only the opens made by this test are compared.
  const std::size_t before = application.openedURLs().size();
  click(*screen->webView, "https://www.velmora.com/news?qyxsdk=open_outside");
  EXPECT_EQ(application.openedURLs().size(), before + 1);
  // Navigating to a foreign page makes the following open_outside link there open nothing.
  click(*screen->webView, kForeignPage);
  click(*screen->webView, "https://www.velmora.com/news?qyxsdk=open_outside");
  EXPECT_EQ(application.openedURLs().size(), before + 1) << "not from a foreign page";
  // None of these navigations failed, so the close button stays hidden.
  EXPECT_TRUE(screen->closeBtn->isHidden());
}

// The notice, the pop-up and the web page screen judge trust alike: before
// the first commit, by the address the screen opened.
TEST_F(NoticeScreenTest, BeforeTheFirstCommitTheOpenedAddressIsJudged) {
  auto& application = ui::Application::sharedApplication();
  web::WebPage slow;
  // A 4 s load means that at 1 s neither screen has committed, so their URLs are still empty.
  slow.loadSeconds = 4;
  web::WebEngine::shared().definePage(kPopUp, slow);
  web::WebEngine::shared().definePage(kNotice, slow);
  const std::size_t before = application.openedURLs().size();
  auto popUp = show<P>(kPopUp);
  ASSERT_NE(popUp, nullptr);
  sim.advance(1);
  ASSERT_TRUE(popUp->webView->URL().empty()) << "not committed yet";
  // Before the commit the link is judged by the opened kPopUp address, so the outside open goes
  // through.
  web::WebEngine::shared().clickLink(*popUp->webView,
                                     "https://www.velmora.com/news?qyxsdk=open_outside");
  sim.runUntilIdle();
  EXPECT_EQ(application.openedURLs().size(), before + 1) << "the pop-up";
  // The pop-up is dismissed and cleared away before the notice is opened directly.
  OrvelsWindow::sharedInstance().dissmissWindow();
  sim.runUntilIdle();
  sim.advance(1);

  ViewTools::sharedInstance().showGameNotice(kNotice, {});
  sim.runUntilIdle();
  sim.advance(OrvelsWindow::kFadeInDuration);
  auto notice = std::dynamic_pointer_cast<ShowNoticeViewController>(shownRoot());
  ASSERT_NE(notice, nullptr);
  ASSERT_TRUE(notice->webView->URL().empty()) << "not committed yet";
  web::WebEngine::shared().clickLink(*notice->webView,
                                     "https://www.velmora.com/news?qyxsdk=open_outside");
  sim.runUntilIdle();
  // A second outside open, judged by the notice's opened address kNotice.
  EXPECT_EQ(application.openedURLs().size(), before + 2) << "the notice";
}

TEST_F(NoticeScreenTest, ARefusedSchemeCountsAsAFailedStartAndShowsTheCloseButton) {
  auto screen = openPopUp(kPopUp);
  ASSERT_NE(screen, nullptr);
  // The refused scheme counts as a failed start: the close button shows, with no alert.
  click(*screen->webView, "velmora://reward");
  EXPECT_FALSE(screen->closeBtn->isHidden());
  EXPECT_FALSE(alertShown());
  // The next navigation decision hides the button again.
  click(*screen->webView, kForeignPage);
  EXPECT_TRUE(screen->closeBtn->isHidden()) << "hidden again at the next decision";
}

}  // namespace
}  // namespace sdk::notice_test
