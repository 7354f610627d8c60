// The web page screen through the simulator on the manual clock, with the
// scripted web engine: the link markers and the navigation policy, script
// messages and the trust rule, the Close and Back matrices, back to the
// centre, the title and progress bar, script panels, failed loads, the
// reload after binding, the notch insets and the screen's release.
#include <gtest/gtest.h>

#include <optional>

#include "platform/foundation/log.h"
#include "platform/ui/navigation/alert_controller.h"
#include "platform/ui/scene/application.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/core/session/user.h"
#include "sdk/ui/view_tools.h"
#include "sdk/user_center/web_page_links.h"
#include "web_page_fixture.h"

namespace sdk::web_page_test {
namespace {

using Screen = UserCenterMoreViewController;

// The list is read fresh on each call, so a test can compare its size before and after a click.
std::vector<std::string> opened() {
  return ui::Application::sharedApplication().openedURLs();
}

// ---- navigation policy -------------------------------------------------------------

TEST_F(WebPageScreenTest, TheNavigationPolicyActsOnMarkersAndRefusesForeignSchemes) {
  // Loads means the web view moved to the link. The two Stays cases keep the help page and the
  // window, and differ only in whether an address was handed out. Dismisses closes the window.
  enum class Outcome { Loads, StaysNothingOpens, StaysAndOpens, Dismisses };
  struct Row {
    std::string link;
    Outcome outcome;
  };
  // The back-to-centre row stays with nothing opening: the screen is the root, so the marker only
  // cancels the navigation here. The mailto and custom-scheme rows carry the open-outside marker
  // but stay, because opening outside needs http or https.
  const std::vector<Row> rows = {
      {kRulesPage, Outcome::Loads},
      {"about:blank", Outcome::Loads},
      {"https://api.velmora.com/x?qyxsdk=back_to_center", Outcome::StaysNothingOpens},
      {"https://www.velmora.com/event?qyxsdk=open_outside", Outcome::StaysAndOpens},
      {"mailto:help@velmora.com?qyxsdk=open_outside", Outcome::StaysNothingOpens},
      {"myapp://reward?qyxsdk=open_outside", Outcome::StaysNothingOpens},
      {"https://api.velmora.com/x?qyxsdk=close", Outcome::Dismisses},
      {"javascript:window.close()", Outcome::StaysNothingOpens},
      {"myapp://reward", Outcome::StaysNothingOpens},
      {"file:///etc/hosts", Outcome::StaysNothingOpens},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.link);
    // A baseline is taken per row because the shared application's list is not cleared between
    // rows.
    const std::size_t openedBefore = opened().size();
    // The weak pointer lets the test check, after the scope ends and the loop runs, that no
    // reference kept the screen alive.
    std::weak_ptr<Screen> gone;
    {
      auto screen = showAsRoot(0, kHelpPage);
      gone = screen;
      click(*screen, row.link);
      switch (row.outcome) {
        case Outcome::Loads:
          EXPECT_EQ(screen->webView->URL(), row.link);
          break;
        case Outcome::StaysNothingOpens:
        case Outcome::StaysAndOpens:
          EXPECT_EQ(screen->webView->URL(), kHelpPage);
          EXPECT_TRUE(overlayShown());
          break;
        case Outcome::Dismisses:
          EXPECT_FALSE(overlayShown());
          break;
      }
      // Exactly one new address is opened, and only for StaysAndOpens. It is the clicked link
      // unchanged.
      EXPECT_EQ(opened().size(), openedBefore + (row.outcome == Outcome::StaysAndOpens ? 1 : 0));
      if (row.outcome == Outcome::StaysAndOpens) {
        EXPECT_EQ(opened().back(), row.link);
      }
      // The window is dismissed inside the scope, so releasing the last strong pointer plus an
      // idle run must free the screen.
      OrvelsWindow::sharedInstance().dissmissWindow();
    }
    sim.runUntilIdle();
    EXPECT_TRUE(gone.expired());
  }
}

// After navigating to a foreign page, the open-outside marker is refused even though the link
// itself would open. Trust is judged on the committed address, not the one the screen opened.
TEST_F(WebPageScreenTest, AnOpenOutsideLinkOfAForeignPageOpensNothing) {
  auto screen = showAsRoot(0, kHelpPage);
  click(*screen, kForeignPage);
  ASSERT_EQ(screen->webView->URL(), kForeignPage);
  // The capture starts after the first click, so only the refused open-outside link is logged into
  // it.
  platform::LogCapture log;
  click(*screen, "https://www.velmora.com/event?qyxsdk=open_outside");
  EXPECT_TRUE(opened().empty());
  EXPECT_EQ(screen->webView->URL(), kForeignPage);
  EXPECT_TRUE(log.contains("open-outside link of an untrusted page"));
}

// A type 1 screen opened directly on a foreign host still delivers script messages, because the
// page is its own opened address.
TEST_F(WebPageScreenTest, ThePageTheSdkOpenedIsTrustedOnAnyHost) {
  std::vector<std::string> bodies;
  auto screen = showAsRoot(
      1, kForeignPage, [&](const platform::Value& body) { bodies.push_back(body.description()); });
  post(*screen, Screen::kHandleEventMessage, platform::Value("hello"));
  EXPECT_EQ(bodies.size(), 1u);
}

// ---- script messages ------------------------------------------------------------------

TEST_F(WebPageScreenTest, HandleEventReachesTheBlockAndNothingElseHappens) {
  // The handleEvent body reaches the block, the dictionary content survives into the description,
  // and the screen neither posts a refresh, moves, nor closes.
  std::vector<std::string> bodies;
  Posted refresh(Screen::kNeedRefreshNotification);
  auto screen = showAsRoot(
      1, kTaskCentre, [&](const platform::Value& body) { bodies.push_back(body.description()); });
  post(*screen, Screen::kHandleEventMessage,
       platform::Value(platform::Dictionary{{"event", "reward"}, {"count", 2}}));
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_NE(bodies[0].find("reward"), std::string::npos);
  EXPECT_TRUE(overlayShown());
  EXPECT_EQ(refresh.count, 0);
  EXPECT_EQ(screen->webView->URL(), kTaskCentre);
}

// The block records whether the window was still shown when it ran. "shown" proves the block is
// called before the dismissal, and the weak pointer proves the screen is then freed.
TEST_F(WebPageScreenTest, CloseScreenReachesTheBlockThenDismissesTheTaskCentre) {
  std::vector<std::string> events;
  std::weak_ptr<Screen> gone;
  {
    auto screen = showAsRoot(1, kTaskCentre, [&](const platform::Value& body) {
      events.push_back(std::string("block ") + body.description() +
                       (overlayShown() ? " shown" : " gone"));
    });
    gone = screen;
    post(*screen, Screen::kCloseScreenMessage, platform::Value("bye"));
  }
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NE(events[0].find("shown"), std::string::npos) << "the block hears it first";
  EXPECT_FALSE(overlayShown());
  sim.runUntilIdle();
  EXPECT_TRUE(gone.expired());
}

// On a pushed type 0 screen the close message posts the refresh notification once and pops back to
// the centre, leaving the window open.
TEST_F(WebPageScreenTest, CloseScreenOnAPushedPagePostsAndPops) {
  Posted refresh(Screen::kNeedRefreshNotification);
  auto centre = std::make_shared<AccountUserCenterViewController>();
  auto screen = showPushed(0, kHelpPage, {centre});
  post(*screen, Screen::kCloseScreenMessage);
  EXPECT_EQ(refresh.count, 1);
  EXPECT_EQ(centre->navigationController()->topViewController(), centre.get());
  EXPECT_TRUE(overlayShown());
}

// Type 2 closes the whole window even when pushed over a centre, without posting the refresh
// notification.
TEST_F(WebPageScreenTest, TypeTwoClosesTheWindowFromAnyDepth) {
  Posted refresh(Screen::kNeedRefreshNotification);
  auto screen = showPushed(2, kHelpPage, {std::make_shared<AccountUserCenterViewController>()});
  post(*screen, Screen::kCloseScreenMessage);
  EXPECT_FALSE(overlayShown());
  EXPECT_EQ(refresh.count, 0);
}

// Once the page is foreign, both messages are dropped with one log line each. The body text
// ("steal") never reaches the log.
TEST_F(WebPageScreenTest, MessagesFromAForeignPageDoNothing) {
  int heard = 0;
  auto screen = showAsRoot(1, kTaskCentre, [&](const platform::Value&) { ++heard; });
  click(*screen, kForeignPage);
  ASSERT_EQ(screen->webView->URL(), kForeignPage);
  platform::LogCapture log;
  post(*screen, Screen::kHandleEventMessage, platform::Value("steal"));
  post(*screen, Screen::kCloseScreenMessage);
  EXPECT_EQ(heard, 0);
  EXPECT_TRUE(overlayShown());
  EXPECT_EQ(log.count("from an untrusted page was ignored"), 2u);
  EXPECT_FALSE(log.contains("steal")) << "bodies are not logged";
}

// The handler names are compared as an ordered list: exactly these two, in this order. A message
// under any other name finds no handler, and the post reports false.
TEST_F(WebPageScreenTest, OnlyTheTwoMessageNamesAreRegistered) {
  auto screen = showAsRoot(1, kTaskCentre);
  const auto controller = screen->webView->configuration().userContentController;
  EXPECT_EQ(controller->handlerNames(),
            (std::vector<std::string>{Screen::kHandleEventMessage, Screen::kCloseScreenMessage}));
  EXPECT_FALSE(web::WebEngine::shared().postMessage(*screen->webView, "openURL"));
}

// This goes through the coordinator instead of the fixture. The clock is advanced past the
// window's fade-in and settled before the login window's root navigation controller is inspected.
// The resulting screen must be type 1 on the gateway host, count as trusted, and hear both
// messages while still shown before closing.
TEST_F(WebPageScreenTest, TheCoordinatorsTaskCentreHandsMessagesToTheGameThenCloses) {
  std::vector<std::string> heard;
  ViewTools::sharedInstance().showGameTaskCenterAccountID(
      "4104772", "41", "", {}, [&](const platform::Value& body) {
        heard.push_back(platform::describe(&body) + (overlayShown() ? " shown" : " gone"));
      });
  sim.runUntilIdle();
  sim.advance(OrvelsWindow::kFadeInDuration);
  settle();
  auto* navigation = dynamic_cast<ui::NavigationController*>(
      OrvelsWindow::sharedInstance().loginWindow()->rootViewController());
  ASSERT_NE(navigation, nullptr);
  auto* screen = dynamic_cast<Screen*>(navigation->topViewController());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->type, 1);
  EXPECT_EQ(screen->webView->URL().rfind("https://gateway.velmora.com/", 0), 0u);
  EXPECT_TRUE(screen->showsTrustedPage());
  post(*screen, Screen::kHandleEventMessage, platform::Value("reward"));
  EXPECT_TRUE(overlayShown());
  post(*screen, Screen::kCloseScreenMessage, platform::Value("done"));
  EXPECT_EQ(heard, (std::vector<std::string>{"reward shown", "done shown"}));
  EXPECT_FALSE(overlayShown());
}

// ---- close and back ----------------------------------------------------------------------

TEST_F(WebPageScreenTest, TheCloseButtonPopsAPushedPageAndDismissesARootOne) {
  // staysShown and posts encode the close matrix. Only a pushed type 0 screen pops, with one
  // refresh post. Root screens and type 2 dismiss the window without posting.
  struct Row {
    const char* what;
    long long type;
    bool pushed;
    bool staysShown;
    int posts;
  };
  const std::vector<Row> rows = {
      {"a link pushed over the centre", 0, true, true, 1},
      {"the task centre at the root", 1, false, false, 0},
      {"a link at the root", 0, false, false, 0},
      {"type 2 pushed over the centre", 2, true, false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Posted refresh(Screen::kNeedRefreshNotification);
    auto centre = std::make_shared<AccountUserCenterViewController>();
    auto screen =
        row.pushed ? showPushed(row.type, kHelpPage, {centre}) : showAsRoot(row.type, kHelpPage);
    // The button's action is invoked by its selector with a null sender.
    screen->action("actionOnCloseBtn:")(nullptr);
    sim.runUntilIdle();
    EXPECT_EQ(overlayShown(), row.staysShown);
    EXPECT_EQ(refresh.count, row.posts);
    if (row.staysShown) {
      EXPECT_EQ(centre->navigationController()->topViewController(), centre.get());
    }
    // The window is dismissed and the loop drained between rows, so each row starts without a
    // shown overlay.
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
  }
}

// While the page has history, Back only goes back inside the web view. It does not post and does
// not pop the screen.
TEST_F(WebPageScreenTest, BackGoesBackInThePageWhileItHasHistory) {
  Posted refresh(Screen::kNeedRefreshNotification);
  auto screen = showPushed(0, kHelpPage, {std::make_shared<AccountUserCenterViewController>()});
  click(*screen, kRulesPage);
  ASSERT_TRUE(screen->webView->canGoBack());
  screen->action("actionOnBackBtn:")(nullptr);
  settle();
  EXPECT_EQ(screen->webView->URL(), kHelpPage);
  EXPECT_EQ(refresh.count, 0);
  EXPECT_EQ(screen->navigationController()->topViewController(), screen.get());
}

// Without page history, Back on a pushed type 0 screen posts the refresh once and pops to the
// centre, as Close does.
TEST_F(WebPageScreenTest, BackWithoutHistoryPostsAndPops) {
  Posted refresh(Screen::kNeedRefreshNotification);
  auto centre = std::make_shared<AccountUserCenterViewController>();
  auto screen = showPushed(0, kHelpPage, {centre});
  screen->action("actionOnBackBtn:")(nullptr);
  sim.runUntilIdle();
  EXPECT_EQ(refresh.count, 1);
  EXPECT_EQ(centre->navigationController()->topViewController(), centre.get());
}

// Unlike the Close button, which dismisses a root screen, Back on the root task centre only posts
// the refresh. The window and the screen stay put.
TEST_F(WebPageScreenTest, BackOnTheRootTaskCentreOnlyPostsAndThePageStays) {
  Posted refresh(Screen::kNeedRefreshNotification);
  auto screen = showAsRoot(1, kTaskCentre);
  screen->action("actionOnBackBtn:")(nullptr);
  sim.runUntilIdle();
  EXPECT_EQ(refresh.count, 1);
  EXPECT_TRUE(overlayShown());
  EXPECT_EQ(screen->navigationController()->topViewController(), screen.get());
}

// Type 2 without history dismisses the whole window on Back, matching its Close behaviour.
TEST_F(WebPageScreenTest, BackOnTypeTwoWithoutHistoryDismisses) {
  auto screen = showPushed(2, kHelpPage, {std::make_shared<AccountUserCenterViewController>()});
  screen->action("actionOnBackBtn:")(nullptr);
  sim.runUntilIdle();
  EXPECT_FALSE(overlayShown());
}

// A presented screen has no navigation controller, so Back dismisses it through its presenter
// without posting. The clock is advanced a second before the presenter is checked.
TEST_F(WebPageScreenTest, BackOnAPresentedPageDismissesItFromItsPresenter) {
  Posted refresh(Screen::kNeedRefreshNotification);
  auto host = std::make_shared<OtherScreen>();
  showRoot(host);
  auto screen = make(0, kHelpPage);
  host->presentViewController(screen, false);
  settle();
  ASSERT_EQ(screen->navigationController(), nullptr);
  screen->action("actionOnBackBtn:")(nullptr);
  sim.advance(1.0);
  EXPECT_EQ(host->presentedViewController(), nullptr);
  EXPECT_EQ(refresh.count, 0);
}

// ---- back to the centre -------------------------------------------------------------------

TEST_F(WebPageScreenTest, TheTaskCentreBackMarkerPushesTheGuestCentreEvenForARegisteredAccount) {
  // The current user is made a registered, non-guest account to show that the marker still pushes
  // the guest centre, recording type 1. The link itself is cancelled: the page stays and no
  // refresh is posted.
  auto user = std::make_shared<CurUserModel>();
  user->setUid(std::string("1001"));
  user->setIsGuest(false);
  User::sharedInstance().setCurrentUser(user);
  Posted refresh(Screen::kNeedRefreshNotification);
  auto screen = showAsRoot(1, kTaskCentre);
  click(*screen, kTaskCentre + "&qyxsdk=back_to_center");
  ASSERT_EQ(guestCentreTypes, std::vector<long long>{1});
  auto* navigation = screen->navigationController();
  ASSERT_NE(navigation, nullptr);
  EXPECT_EQ(navigation->topViewController()->className(), "UserCenterViewController");
  EXPECT_EQ(refresh.count, 0);
  EXPECT_EQ(screen->webView->URL(), kTaskCentre);
}

// The marker pops to the first account centre in the stack, skipping the screen above it, and does
// not post.
TEST_F(WebPageScreenTest, TheBackMarkerPopsToTheFirstCentreOfTheStackWithoutPosting) {
  Posted refresh(Screen::kNeedRefreshNotification);
  auto root = std::make_shared<OtherScreen>();
  auto centre = std::make_shared<AccountUserCenterViewController>();
  auto between = std::make_shared<OtherScreen>();
  auto screen = showPushed(0, kHelpPage, {root, centre, between});
  click(*screen, "https://api.velmora.com/back?qyxsdk=back_to_center");
  EXPECT_EQ(root->navigationController()->topViewController(), centre.get());
  EXPECT_EQ(refresh.count, 0);
}

// With no centre in the stack, the marker posts the refresh and falls back to popping to the root.
TEST_F(WebPageScreenTest, TheBackMarkerWithoutACentrePostsAndPopsToTheRoot) {
  Posted refresh(Screen::kNeedRefreshNotification);
  auto root = std::make_shared<OtherScreen>();
  auto screen = showPushed(0, kHelpPage, {root, std::make_shared<OtherScreen>()});
  click(*screen, "https://api.velmora.com/back?qyxsdk=back_to_center");
  EXPECT_EQ(root->navigationController()->topViewController(), root.get());
  EXPECT_EQ(refresh.count, 1);
}

// ---- title, progress, reload ---------------------------------------------------------------

TEST_F(WebPageScreenTest, TheTitleFollowsThePageAndTheBarFadesOnceForGood) {
  // The bar starts visible at 0.1. After the first load it reads 1.0 with alpha already 0 while
  // the fade runs. Once the fade delay and duration pass, it is reset to 0. It is shown for the
  // first load only, while the title keeps following each page.
  auto screen = showLoading(0, kHelpPage);
  ui::ProgressView& bar = *screen->progressView;
  EXPECT_FALSE(bar.isHidden());
  EXPECT_DOUBLE_EQ(bar.progress(), 0.1);
  sim.advance(0.3);  // loaded
  EXPECT_EQ(screen->titleLabel->text(), "Help");
  EXPECT_DOUBLE_EQ(bar.alpha(), 0.0) << "fading (model value first)";
  EXPECT_DOUBLE_EQ(bar.progress(), 1.0);
  sim.advance(Screen::kProgressFadeDelay + Screen::kProgressFadeDuration);
  EXPECT_DOUBLE_EQ(bar.progress(), 0.0);
  click(*screen, kRulesPage);
  EXPECT_EQ(screen->titleLabel->text(), "Rules");
  EXPECT_DOUBLE_EQ(bar.alpha(), 0.0) << "later loads show no bar";
}

// The bind notification reloads the address the screen was opened with, not the page it has
// navigated to.
TEST_F(WebPageScreenTest, RefreshAfterBindLoadsTheAddressAgain) {
  auto screen = showAsRoot(0, kHelpPage);
  click(*screen, kRulesPage);
  ASSERT_EQ(screen->webView->URL(), kRulesPage);
  platform::NotificationCenter::defaultCenter().post(Screen::kRefreshAfterBindNotification);
  settle();
  EXPECT_EQ(screen->webView->URL(), kHelpPage);
}

// An empty address starts no load, so the web view stays empty and idle.
TEST_F(WebPageScreenTest, AnEmptyAddressLoadsNothing) {
  auto screen = showAsRoot(0, "");
  EXPECT_EQ(screen->webView->URL(), "");
  EXPECT_FALSE(screen->webView->isLoading());
}

// ---- failed loads ------------------------------------------------------------------------------

TEST_F(WebPageScreenTest, ALoadThatFailsAfterCommittingShowsTheThemedAlert) {
  // A failure after commit, here at 0.15 s before the 0.3 s finish, presents an alert whose text
  // is the error's localized description. The window stays open.
  auto screen = showLoading(0, kHelpPage);
  sim.advance(0.15);  // committed, not finished
  ASSERT_EQ(screen->webView->URL(), kHelpPage);
  const auto error = web::WebError::withURLErrorCode(platform::kURLErrorNetworkConnectionLost);
  ASSERT_TRUE(web::WebEngine::shared().failLoad(*screen->webView, error));
  sim.runUntilIdle();
  EXPECT_NE(sim.findByText(error.localizedDescription), nullptr);
  EXPECT_TRUE(overlayShown());
}

// The URL is still empty, so the load has not committed; a failure at this stage shows no alert.
TEST_F(WebPageScreenTest, AFailedProvisionalLoadShowsNothing) {
  auto screen = showLoading(0, kHelpPage);
  ASSERT_EQ(screen->webView->URL(), "");
  const auto error = web::WebError::withURLErrorCode(platform::kURLErrorCannotConnectToHost);
  ASSERT_TRUE(web::WebEngine::shared().failLoad(*screen->webView, error));
  sim.runUntilIdle();
  EXPECT_EQ(sim.findByText(error.localizedDescription), nullptr);
  EXPECT_TRUE(overlayShown());
}

// A cancelled load is treated as replaced by another and shows no alert, even after commit.
TEST_F(WebPageScreenTest, ALoadReplacedByAnotherShowsNothing) {
  auto screen = showLoading(0, kHelpPage);
  sim.advance(0.15);
  const auto cancelled = web::WebError::withURLErrorCode(platform::kURLErrorCancelled);
  ASSERT_TRUE(web::WebEngine::shared().failLoad(*screen->webView, cancelled));
  sim.runUntilIdle();
  EXPECT_EQ(sim.findByText(cancelled.localizedDescription), nullptr);
}

// ---- script panels ------------------------------------------------------------------------------

class WebPagePanelTest : public WebPageScreenTest {
 protected:
  // The loop is drained first so the panel's presentation has happened. A null result means
  // nothing, or something other than an alert, is presented.
  ui::AlertController* panel(Screen& screen) {
    sim.runUntilIdle();
    return dynamic_cast<ui::AlertController*>(screen.presentedViewController());
  }
};

// The alert panel has an empty title, the script's text as its message and a single OK action. Its
// completion runs exactly once after the tap.
TEST_F(WebPagePanelTest, TheAlertPanelAnswersOnOk) {
  auto screen = showAsRoot(0, kHelpPage);
  int answered = 0;
  web::WebEngine::shared().runAlertPanel(*screen->webView, "Saved", [&] { ++answered; });
  ui::AlertController* alert = panel(*screen);
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title, "");
  EXPECT_EQ(alert->message(), "Saved");
  ASSERT_EQ(alert->actions().size(), 1u);
  EXPECT_TRUE(alert->tapActionWithTitle("OK"));
  sim.advance(1.0);
  EXPECT_EQ(answered, 1);
}

// The loop runs once for each answer on a fresh screen. Cancel is action 0 with the cancel style
// and OK is action 1, and the tapped index decides the boolean.
TEST_F(WebPagePanelTest, TheConfirmPanelAnswersNoOnCancelAndYesOnOk) {
  for (const bool yes : {false, true}) {
    auto screen = showAsRoot(0, kHelpPage);
    std::optional<bool> answer;
    web::WebEngine::shared().runConfirmPanel(*screen->webView, "Leave?",
                                             [&](bool result) { answer = result; });
    ui::AlertController* alert = panel(*screen);
    ASSERT_NE(alert, nullptr);
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), "Cancel");
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::Cancel);
    EXPECT_EQ(alert->actions()[1]->title(), "OK");
    EXPECT_TRUE(alert->tapAction(yes ? 1 : 0));
    sim.advance(1.0);
    EXPECT_EQ(answer, yes);
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
  }
}

// The outer optional tells "never answered" from an answer that carries no text.
TEST_F(WebPagePanelTest, TheTextPanelHandsBackTheFieldsText) {
  auto screen = showAsRoot(0, kHelpPage);
  std::optional<std::optional<std::string>> answer;
  web::WebEngine::shared().runTextInputPanel(
      *screen->webView, "Your name?", "Ann",
      [&](std::optional<std::string> text) { answer = std::move(text); });
  ui::AlertController* alert = panel(*screen);
  ASSERT_NE(alert, nullptr);
  // The prompt becomes the title, the message is empty, and the single field starts with the
  // default text. The field's edited text is what is handed back.
  EXPECT_EQ(alert->title, "Your name?");
  EXPECT_EQ(alert->message(), "");
  ASSERT_EQ(alert->textFields().size(), 1u);
  EXPECT_EQ(alert->textFields()[0]->text(), "Ann");
  alert->textFields()[0]->setText("Bea");
  EXPECT_TRUE(alert->tapActionWithTitle("OK"));
  sim.advance(1.0);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, std::optional<std::string>("Bea"));
}

// A screen whose view is loaded but not in a window cannot present. The confirm is answered false
// at once and no panel is counted as open.
TEST_F(WebPagePanelTest, APanelTheScreenCannotShowIsAnsweredAtOnce) {
  auto screen = make(0, kHelpPage);
  screen->view();  // loaded, in no window
  std::optional<bool> answer;
  screen->runJavaScriptConfirmPanelWithMessage("Leave?", [&](bool yes) { answer = yes; });
  EXPECT_EQ(answer, false);
  EXPECT_EQ(screen->panels().openCount(), 0u);
}

// A confirm still open when the window goes is answered false as the screen is released, so the
// engine's completion is never left uncalled.
TEST_F(WebPagePanelTest, APanelStillOpenWhenTheScreenGoesIsAnswered) {
  platform::LogCapture log;
  std::optional<bool> answer;
  std::weak_ptr<Screen> gone;
  {
    auto screen = showAsRoot(0, kHelpPage);
    gone = screen;
    web::WebEngine::shared().runConfirmPanel(*screen->webView, "Leave?",
                                             [&](bool result) { answer = result; });
    ASSERT_NE(panel(*screen), nullptr);
    EXPECT_EQ(screen->panels().openCount(), 1u);
    OrvelsWindow::sharedInstance().dissmissWindow();
  }
  sim.runUntilIdle();
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(answer, false);
  EXPECT_FALSE(log.contains("was never called"));
}

// ---- layout and lifetime
// ---------------------------------------------------------------------------

TEST_F(WebPageScreenTest, ForcedLandscapeOnANotchPhoneMovesThePageIn) {
  // Forcing requires both the host request flag and the orientation, here 1. The device is rotated
  // first so the screen is laid out sideways, and the constants match the {24, 34} row of the
  // insets table.
  OrvelProduct::sharedInstance().setHasCallSupportedInterfaceOrientations(true);
  OrvelProduct::sharedInstance().setInterfaceOrientation(1);
  sim.rotate(ui::DeviceOrientation::LandscapeLeft);
  sim.runUntilIdle();
  auto screen = showAsRoot(1, kTaskCentre);
  EXPECT_EQ(screen->webViewLeading->constant(), 34);
  EXPECT_EQ(screen->closeBtnTop->constant(), 24);
}

// Orientation 2 with the request flag gives the portrait insets {48, 0} without any rotation.
TEST_F(WebPageScreenTest, ForcedPortraitOnANotchPhoneMovesTheCloseButtonDown) {
  OrvelProduct::sharedInstance().setHasCallSupportedInterfaceOrientations(true);
  OrvelProduct::sharedInstance().setInterfaceOrientation(2);
  auto screen = showAsRoot(1, kTaskCentre);
  EXPECT_EQ(screen->closeBtnTop->constant(), 48);
  EXPECT_EQ(screen->webViewLeading->constant(), 0);
}

// No orientation is forced, so the insets follow the screen. Rotating alone must trigger a new
// layout that switches from {48, 0} to {24, 34}.
TEST_F(WebPageScreenTest, AStatusBarFrameChangeLaysTheScreenOutAgain) {
  auto screen = showAsRoot(1, kTaskCentre);
  EXPECT_EQ(screen->closeBtnTop->constant(), 48) << "a notch phone held upright";
  EXPECT_EQ(screen->webViewLeading->constant(), 0);
  sim.rotate(ui::DeviceOrientation::LandscapeLeft);
  sim.runUntilIdle();
  EXPECT_EQ(screen->closeBtnTop->constant(), 24);
  EXPECT_EQ(screen->webViewLeading->constant(), 34);
}

// These checks fix the web view's class and configuration: minimum font size 10, scripts enabled
// and allowed to open windows, not opaque, and laid out by constraints. They also fix that the
// screen hides the status bar.
TEST_F(WebPageScreenTest, TheWebViewIsACustomWebViewWithItsOwnSettings) {
  auto screen = showAsRoot(1, kTaskCentre);
  EXPECT_EQ(screen->webView->className(), "CustomWebView");
  const auto& preferences = screen->webView->configuration().preferences;
  EXPECT_EQ(preferences.minimumFontSize, 10);
  EXPECT_TRUE(preferences.javaScriptEnabled);
  EXPECT_TRUE(preferences.javaScriptCanOpenWindowsAutomatically);
  EXPECT_FALSE(screen->webView->isOpaque());
  EXPECT_FALSE(screen->webView->translatesAutoresizingMaskIntoConstraints());
  EXPECT_TRUE(screen->prefersStatusBarHidden());
}

// The controller and view are held outside the scope so they outlive the screen. Releasing the
// screen must remove its script handlers.
TEST_F(WebPageScreenTest, AGoneScreenLeavesNoHandlersAndLateCallsFindNothing) {
  std::shared_ptr<web::UserContentController> controller;
  ui::Ref<web::WebView> view;
  {
    auto screen = showAsRoot(1, kTaskCentre);
    controller = screen->webView->configuration().userContentController;
    view = screen->webView.lock();
    ASSERT_TRUE(controller->hasHandler(Screen::kHandleEventMessage));
    OrvelsWindow::sharedInstance().dissmissWindow();
  }
  sim.runUntilIdle();
  EXPECT_TRUE(controller->handlerNames().empty());
  // The view outlived its screen: its delegate answers as none would.
  platform::LogCapture log;
  // A navigation on the orphaned view still completes, and no completion-handler warning is
  // logged.
  web::WebEngine::shared().clickLink(*view, kRulesPage);
  settle();
  EXPECT_EQ(view->URL(), kRulesPage);
  EXPECT_FALSE(log.contains("was never called"));
}

}  // namespace
}  // namespace sdk::web_page_test
