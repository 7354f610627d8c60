/*
 * Drives the web view against pages defined on the shared WebEngine, with a Scheduler whose time
 * the tests advance by hand. A load asks the navigation delegate in a later turn, then start,
 * commit and finish follow as time passes, while title and progress go to observers; history
 * changes only when a page commits. The fixture resets the engine, defines a home page with two
 * links and a rules page, and gives each test a fresh view with a recording delegate. Other tests
 * cover response decisions, handlers answered twice or never, script messages and panels, and the
 * engine's prefix lookup.
 */
#include "platform/web/web_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/views/window.h"
#include "platform/web/web_engine.h"
#include "platform/web/web_page_layout.h"

namespace platform::web {
namespace {

// Gives each navigation type its word in the recorded lines; any type not listed falls to the
// default, "form".
std::string typeName(NavigationType type) {
  switch (type) {
    case NavigationType::LinkActivated:
      return "link";
    case NavigationType::BackForward:
      return "back-forward";
    case NavigationType::Reload:
      return "reload";
    case NavigationType::Other:
      return "other";
    default:
      return "form";
  }
}

// Records every navigation callback as a line; answers decisions with
// `policy`, or keeps the handler when `hold` is set.
struct RecordingNavigationDelegate : NavigationDelegate {
  std::vector<std::string> events;
  NavigationActionPolicy policy = NavigationActionPolicy::Allow;
  bool hold = false;
  // Handlers kept while hold is set, so a test can answer them later, or twice.
  std::vector<DecisionHandler> held;

  // Records one "decide <url> <type>" line, then answers at once with policy unless hold is set.
  void webView(WebView& view, const NavigationAction& action, DecisionHandler handler) override {
    events.push_back("decide " + action.request.url + " " + typeName(action.navigationType));
    if (hold) {
      held.push_back(std::move(handler));
    } else {
      handler(policy);
    }
    (void)view;
  }
  // Each remaining callback records one line; failures add the error's code.
  void didStartProvisionalNavigation(WebView&, const Navigation& n) override {
    events.push_back("start " + n.url);
  }
  void didFailProvisionalNavigation(WebView&, const Navigation& n, const WebError& e) override {
    events.push_back("fail-provisional " + n.url + " " + std::to_string(e.code));
  }
  void didCommitNavigation(WebView&, const Navigation& n) override {
    events.push_back("commit " + n.url);
  }
  void didFinishNavigation(WebView&, const Navigation& n) override {
    events.push_back("finish " + n.url);
  }
  void didFailNavigation(WebView&, const Navigation& n, const WebError& e) override {
    events.push_back("fail " + n.url + " " + std::to_string(e.code));
  }
};

// Records each message as its name, a colon and the description of its body.
struct RecordingHandler : ScriptMessageHandler {
  std::vector<std::string> received;
  void userContentController(UserContentController&, const ScriptMessage& message) override {
    received.push_back(message.name + ":" + message.body.description());
  }
};

class WebViewTest : public ::testing::Test {
 protected:
  // WebEngine::shared() is global, so reset() drops pages left by earlier tests before the two
  // pages are defined; the home page's second link has an empty title on purpose.
  void SetUp() override {
    auto& engine = WebEngine::shared();
    engine.reset();
    WebPage home;
    home.title = "Home";
    home.links = {{"Rules", "https://pages.test/rules"}, {"", "https://pages.test/help"}};
    engine.definePage("https://pages.test/home", home);
    WebPage rules;
    rules.title = "Rules";
    engine.definePage("https://pages.test/rules", rules);
    web = WebView::make({0, 0, 320, 480});
    delegate = std::make_shared<RecordingNavigationDelegate>();
    web->setNavigationDelegate(delegate);
    // The connections are kept as members so the observers stay attached for the whole test.
    titleConnection = web->observeTitle([this](const std::string& t) { titles.push_back(t); });
    progressConnection = web->observeEstimatedProgress([this](double p) { progress.push_back(p); });
  }

  // Moves the shared scheduler's clock, running whatever falls due on the way.
  static void advance(double seconds) { Scheduler::shared().advance(seconds); }
  void load(const std::string& url) {
    URLRequest request;
    request.url = url;
    web->loadRequest(request);
  }
  // Loads and lets the page finish.
  void loadFully(const std::string& url) {
    load(url);
    // One second is more than enough: the first load below has finished by 0.3 seconds.
    advance(1);
  }

  std::shared_ptr<WebView> web;
  std::shared_ptr<RecordingNavigationDelegate> delegate;
  std::vector<std::string> titles;
  std::vector<double> progress;
  ui::Connection titleConnection;
  ui::Connection progressConnection;
};

// The URL stays empty until commit at 0.15 seconds and the load finishes by 0.3; the title is
// reported once, progress three times (0.1, 0.5, 1.0), and a first load leaves no back history.
TEST_F(WebViewTest, TheFirstLoadAsksThePolicyThenStartsCommitsAndFinishes) {
  load("https://pages.test/home?marker=1");
  EXPECT_TRUE(delegate->events.empty()) << "the decision is asked in a later turn";
  Scheduler::shared().drainMain();
  EXPECT_EQ(delegate->events,
            (std::vector<std::string>{"decide https://pages.test/home?marker=1 other",
                                      "start https://pages.test/home?marker=1"}));
  EXPECT_TRUE(web->isLoading());
  EXPECT_EQ(web->URL(), "");
  advance(0.15);
  EXPECT_EQ(delegate->events.back(), "commit https://pages.test/home?marker=1");
  EXPECT_EQ(web->title(), "Home");
  EXPECT_EQ(web->URL(), "https://pages.test/home?marker=1");
  advance(0.15);
  EXPECT_EQ(delegate->events.back(), "finish https://pages.test/home?marker=1");
  EXPECT_FALSE(web->isLoading());
  EXPECT_EQ(titles, std::vector<std::string>{"Home"});
  EXPECT_EQ(progress, (std::vector<double>{0.1, 0.5, 1.0}));
  EXPECT_FALSE(web->canGoBack());
}

// A cancelled decision ends the load: only the decide line is recorded, no observer hears
// anything, and there is no current page.
TEST_F(WebViewTest, ACancelledFirstLoadGivesNoFurtherCallbacks) {
  delegate->policy = NavigationActionPolicy::Cancel;
  load("https://pages.test/home");
  advance(5);
  EXPECT_EQ(delegate->events, std::vector<std::string>{"decide https://pages.test/home other"});
  EXPECT_TRUE(titles.empty());
  EXPECT_TRUE(progress.empty());
  EXPECT_EQ(web->URL(), "");
  EXPECT_FALSE(web->isLoading());
  EXPECT_EQ(web->currentPage(), nullptr);
}

// A refused link changes nothing: title, URL and history stay as they were, and no progress is
// reported.
TEST_F(WebViewTest, ACancelledLinkLeavesThePageAndHistoryAsTheyWere) {
  loadFully("https://pages.test/home");
  delegate->events.clear();
  progress.clear();
  delegate->policy = NavigationActionPolicy::Cancel;
  WebEngine::shared().clickLink(*web, "https://pages.test/rules");
  advance(5);
  EXPECT_EQ(delegate->events, std::vector<std::string>{"decide https://pages.test/rules link"});
  EXPECT_EQ(web->title(), "Home");
  EXPECT_EQ(web->URL(), "https://pages.test/home");
  EXPECT_FALSE(web->canGoBack());
  EXPECT_TRUE(progress.empty());
}

// The link is decided at once, but the history entry waits for the commit; going back is decided
// with the back-forward type and leaves a forward entry, and goBack with no history returns
// nothing.
TEST_F(WebViewTest, ALinkMakesHistoryAndGoBackReturns) {
  loadFully("https://pages.test/home");
  EXPECT_FALSE(web->canGoBack());
  WebEngine::shared().clickLink(*web, "https://pages.test/rules");
  Scheduler::shared().drainMain();
  EXPECT_FALSE(web->canGoBack()) << "history changes when the page commits";
  advance(1);
  EXPECT_TRUE(web->canGoBack());
  EXPECT_EQ(web->title(), "Rules");
  EXPECT_EQ(web->backList(), std::vector<std::string>{"https://pages.test/home"});

  delegate->events.clear();
  ASSERT_TRUE(web->goBack().has_value());
  advance(1);
  EXPECT_EQ(delegate->events.front(), "decide https://pages.test/home back-forward");
  EXPECT_EQ(web->title(), "Home");
  EXPECT_FALSE(web->canGoBack());
  EXPECT_TRUE(web->canGoForward());
  EXPECT_FALSE(web->goBack().has_value());
}

// A reload is decided with the reload type and keeps the back list as it was.
TEST_F(WebViewTest, ReloadKeepsTheHistory) {
  loadFully("https://pages.test/home");
  WebEngine::shared().clickLink(*web, "https://pages.test/rules");
  advance(1);
  delegate->events.clear();
  ASSERT_TRUE(web->reload().has_value());
  advance(1);
  EXPECT_EQ(delegate->events.front(), "decide https://pages.test/rules reload");
  EXPECT_EQ(web->backList(), std::vector<std::string>{"https://pages.test/home"});
}

// The layout holds one row for each link, the page title not among them, so a tap near the top
// finds nothing while a tap on a row's centre follows its link.
TEST_F(WebViewTest, ATapOnALinkRowFollowsTheLink) {
  loadFully("https://pages.test/home");
  const WebPageLayout layout = WebPageLayout::make(web->bounds().size, *web->currentPage());
  ASSERT_EQ(layout.rows.size(), 2u);
  EXPECT_EQ(layout.rows[1].text, "https://pages.test/help")
      << "a link without a title shows its address";
  EXPECT_FALSE(web->tapPageAt({10, 5})) << "the title is not a row";
  EXPECT_TRUE(web->tapPageAt(layout.rows[0].frame.center()));
  advance(1);
  EXPECT_EQ(web->URL(), "https://pages.test/rules");
  EXPECT_TRUE(web->canGoBack());
}

// convertPoint with nullptr gives window coordinates, which the simulator's tap expects; its
// advance lets the load run to the end.
TEST_F(WebViewTest, ATouchOnALinkRowFollowsTheLink) {
  ui::Simulator simulator{ui::SimulatedDevice::iPhone8()};
  auto window = ui::Window::make({0, 0, 375, 667});
  window->makeKeyAndVisible();
  web->setFrame({0, 100, 320, 480});
  window->addSubview(web);
  loadFully("https://pages.test/home");
  const auto layout = WebPageLayout::make(web->bounds().size, *web->currentPage());
  simulator.tap(web->convertPoint(layout.rows[0].frame.center(), nullptr));
  simulator.advance(1);
  EXPECT_EQ(web->URL(), "https://pages.test/rules");
}

// Each case calls SetUp() again for a fresh engine and view; the failure carries the code that the
// expected lines end with (-1003), and a failure after the commit keeps the title that the commit
// set.
TEST_F(WebViewTest, FailuresBeforeAndAfterTheCommit) {
  struct Case {
    bool beforeCommit;
    std::vector<std::string> events;
    std::string title;
  };
  const std::vector<Case> cases = {
      {true,
       {"decide https://pages.test/broken other", "start https://pages.test/broken",
        "fail-provisional https://pages.test/broken -1003"},
       ""},
      {false,
       {"decide https://pages.test/broken other", "start https://pages.test/broken",
        "commit https://pages.test/broken", "fail https://pages.test/broken -1003"},
       "Broken"},
  };
  for (const Case& c : cases) {
    SetUp();
    WebPage broken;
    broken.title = "Broken";
    broken.failure = WebError::withURLErrorCode(kURLErrorCannotFindHost);
    broken.failsBeforeCommit = c.beforeCommit;
    WebEngine::shared().definePage("https://pages.test/broken", broken);
    load("https://pages.test/broken");
    advance(1);
    EXPECT_EQ(delegate->events, c.events) << "before commit: " << c.beforeCommit;
    EXPECT_EQ(web->title(), c.title);
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->estimatedProgress(), 1.0);
  }
}

// Answers each response decision with `policy` (or keeps its handler when
// `hold` is set) and records it among the navigation callbacks.
struct ResponseDeciding : RecordingNavigationDelegate {
  // Fields for the response decision, alongside the inherited ones for the action decision.
  NavigationResponsePolicy responsePolicy = NavigationResponsePolicy::Allow;
  bool holdResponse = false;
  std::vector<ResponseDecisionHandler> heldResponses;

  // Records the URL, status code and whether the response is for the main frame, then answers at
  // once unless holdResponse is set.
  void decidePolicyForNavigationResponse(WebView&, const NavigationResponse& response,
                                         ResponseDecisionHandler handler) override {
    events.push_back("respond " + response.url + " " + std::to_string(response.statusCode) +
                     (response.forMainFrame ? " main" : " frame"));
    if (holdResponse) {
      heldResponses.push_back(std::move(handler));
    } else {
      handler(responsePolicy);
    }
  }
};

// The response is asked after start and before commit; an allowed 500 still commits and finishes,
// while a refused 404 fails provisionally with code 102. In both cases progress ends at 1.0 and no
// dropped handler is logged.
TEST_F(WebViewTest, TheResponseIsDecidedBeforeTheCommitAndARefusalFailsTheLoad) {
  const struct {
    const char* name;
    int status;
    NavigationResponsePolicy policy;
    std::vector<std::string> events;
    std::string title;
  } cases[] = {
      {"allowed",
       500,
       NavigationResponsePolicy::Allow,
       {"decide https://pages.test/status other", "start https://pages.test/status",
        "respond https://pages.test/status 500 main", "commit https://pages.test/status",
        "finish https://pages.test/status"},
       "Status"},
      {"refused",
       404,
       NavigationResponsePolicy::Cancel,
       {"decide https://pages.test/status other", "start https://pages.test/status",
        "respond https://pages.test/status 404 main",
        "fail-provisional https://pages.test/status 102"},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    auto deciding = std::make_shared<ResponseDeciding>();
    deciding->responsePolicy = c.policy;
    web->setNavigationDelegate(deciding);
    WebPage page;
    page.title = "Status";
    page.statusCode = c.status;
    WebEngine::shared().definePage("https://pages.test/status", page);
    LogCapture log;
    load("https://pages.test/status");
    advance(1);
    EXPECT_EQ(deciding->events, c.events);
    EXPECT_EQ(web->title(), c.title);
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->estimatedProgress(), 1.0);
    EXPECT_FALSE(log.contains("never called"));
  }
}

// A refused response fails with code 102 and its status in the description, so callers can tell it
// from a cancellation.
TEST(WebErrorTest, ARefusedResponseFailsWithItsStatusNotAsCancelled) {
  const WebError error = WebError::responseRefused(500);
  EXPECT_EQ(error.domain, "WebKitErrorDomain");
  EXPECT_EQ(error.code, 102);
  EXPECT_NE(error.code, kURLErrorCancelled);
  EXPECT_NE(error.localizedDescription.find("HTTP status 500"), std::string::npos);
}

// A held response keeps the load running with no URL; answering commits at once, before any time
// passes. A page that fails gets no response question at all.
TEST_F(WebViewTest, AResponseDecisionMayComeLaterAndAFailingPageHasNone) {
  auto deciding = std::make_shared<ResponseDeciding>();
  deciding->holdResponse = true;
  web->setNavigationDelegate(deciding);
  load("https://pages.test/home");
  advance(5);
  ASSERT_EQ(deciding->heldResponses.size(), 1u);
  EXPECT_EQ(deciding->events.back(), "respond https://pages.test/home 200 main");
  EXPECT_TRUE(web->isLoading()) << "waits for the answer";
  EXPECT_EQ(web->URL(), "");
  deciding->heldResponses.front()(NavigationResponsePolicy::Allow);
  EXPECT_EQ(deciding->events.back(), "commit https://pages.test/home");
  advance(1);
  EXPECT_EQ(deciding->events.back(), "finish https://pages.test/home");

  deciding->events.clear();
  WebPage broken;
  broken.failure = WebError::withURLErrorCode(kURLErrorCannotFindHost);
  WebEngine::shared().definePage("https://pages.test/broken", broken);
  load("https://pages.test/broken");
  advance(1);
  EXPECT_EQ(deciding->events,
            (std::vector<std::string>{"decide https://pages.test/broken other",
                                      "start https://pages.test/broken",
                                      "fail-provisional https://pages.test/broken -1003"}));
}

// The second load is decided while the first is still provisional; the first then fails with -999
// before the second starts, and since it never committed it leaves no history.
TEST_F(WebViewTest, ANewNavigationCancelsTheProvisionalOne) {
  load("https://pages.test/home");
  Scheduler::shared().drainMain();
  load("https://pages.test/rules");
  advance(1);
  EXPECT_EQ(delegate->events,
            (std::vector<std::string>{
                "decide https://pages.test/home other", "start https://pages.test/home",
                "decide https://pages.test/rules other",
                "fail-provisional https://pages.test/home -999", "start https://pages.test/rules",
                "commit https://pages.test/rules", "finish https://pages.test/rules"}));
  EXPECT_FALSE(web->canGoBack()) << "the first page never committed";
}

// Only the first answer counts: Allow lets the page load, and the second call is just logged.
TEST_F(WebViewTest, ADecisionMayComeLaterAndOnlyOnce) {
  delegate->hold = true;
  load("https://pages.test/home");
  advance(5);
  ASSERT_EQ(delegate->held.size(), 1u);
  EXPECT_EQ(delegate->events.size(), 1u);
  LogCapture log;
  auto handler = delegate->held.front();
  handler(NavigationActionPolicy::Allow);
  handler(NavigationActionPolicy::Cancel);
  EXPECT_TRUE(log.contains("decision handler was called more than once"));
  advance(1);
  EXPECT_EQ(web->title(), "Home");
}

// A delegate that drops its handler gets the load reported in the log and no page.
TEST_F(WebViewTest, ADroppedDecisionHandlerIsReported) {
  struct Forgetful : NavigationDelegate {
    void webView(WebView&, const NavigationAction&, DecisionHandler) override {}
  };
  auto forgetful = std::make_shared<Forgetful>();
  web->setNavigationDelegate(forgetful);
  LogCapture log;
  load("https://pages.test/home");
  advance(1);
  EXPECT_TRUE(log.contains("decision handler was never called"));
  EXPECT_EQ(web->currentPage(), nullptr);
}

// An empty delegate pointer removes the delegate, and loading then goes ahead without any
// decision.
TEST_F(WebViewTest, WithoutADelegateEveryNavigationIsAllowed) {
  web->setNavigationDelegate({});
  loadFully("https://pages.test/home");
  EXPECT_EQ(web->title(), "Home");
}

// postMessage returns whether a handler of that name exists; delivery comes later, when the main
// queue drains. A name can be registered only once, and removing its handler makes later posts to
// it fail.
TEST_F(WebViewTest, ScriptMessagesReachOnlyTheHandlerOfTheirName) {
  auto close = std::make_shared<RecordingHandler>();
  auto events = std::make_shared<RecordingHandler>();
  auto& content = *web->configuration().userContentController;
  ASSERT_TRUE(content.addScriptMessageHandler(close, "qyxCloseScreen"));
  ASSERT_TRUE(content.addScriptMessageHandler(events, "handleEvent"));
  EXPECT_FALSE(content.addScriptMessageHandler(events, "qyxCloseScreen")) << "a name is taken once";
  loadFully("https://pages.test/home");

  struct Case {
    std::string name;
    Value body;
    bool delivered;
  };
  Dictionary body;
  body.set("type", "login");
  const std::vector<Case> cases = {
      {"qyxCloseScreen", Value(), true},
      {"handleEvent", Value(body), true},
      {"unknownName", Value("x"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WebEngine::shared().postMessage(*web, c.name, c.body), c.delivered) << c.name;
  }
  EXPECT_TRUE(close->received.empty()) << "messages arrive in a later turn";
  Scheduler::shared().drainMain();
  EXPECT_EQ(close->received, std::vector<std::string>{"qyxCloseScreen:" + Value().description()});
  ASSERT_EQ(events->received.size(), 1u);
  EXPECT_EQ(events->received[0], "handleEvent:" + Value(body).description());

  content.removeScriptMessageHandlerForName("handleEvent");
  EXPECT_FALSE(WebEngine::shared().postMessage(*web, "handleEvent", Value(1)));
  Scheduler::shared().drainMain();
  EXPECT_EQ(events->received.size(), 1u);
}

// Once the handler is gone its name is dropped too, so posting to it is refused.
TEST_F(WebViewTest, HandlersAreHeldWeakly) {
  auto handler = std::make_shared<RecordingHandler>();
  auto& content = *web->configuration().userContentController;
  content.addScriptMessageHandler(handler, "handleEvent");
  std::weak_ptr<RecordingHandler> weak = handler;
  handler.reset();
  EXPECT_TRUE(weak.expired()) << "the content controller does not keep the handler alive";
  EXPECT_FALSE(WebEngine::shared().postMessage(*web, "handleEvent", Value(1)));
  EXPECT_TRUE(content.handlerNames().empty());
}

TEST_F(WebViewTest, OnLoadScriptsRunAfterTheLoadFinishes) {
  WebPage page;
  page.title = "Scripted";
  page.onLoad = {PageScript::postMessage("handleEvent", Value("ready"))};
  WebEngine::shared().definePage("https://pages.test/scripted", page);
  auto handler = std::make_shared<RecordingHandler>();
  web->configuration().userContentController->addScriptMessageHandler(handler, "handleEvent");
  load("https://pages.test/scripted");
  advance(0.2);
  EXPECT_TRUE(handler->received.empty());
  advance(0.2);
  EXPECT_EQ(handler->received,
            std::vector<std::string>{"handleEvent:" + Value("ready").description()});
}

// Answers each panel at once with the preset answers and records what it was asked.
struct AnsweringUIDelegate : UIDelegate {
  std::vector<std::string> seen;
  bool confirmAnswer = true;
  std::optional<std::string> promptAnswer = "typed";
  void runJavaScriptAlertPanelWithMessage(WebView&, const std::string& message,
                                          std::function<void()> done) override {
    seen.push_back("alert " + message);
    done();
  }
  void runJavaScriptConfirmPanelWithMessage(WebView&, const std::string& message,
                                            std::function<void(bool)> done) override {
    seen.push_back("confirm " + message);
    done(confirmAnswer);
  }
  void runJavaScriptTextInputPanelWithPrompt(
      WebView&, const std::string& prompt, const std::string& defaultText,
      std::function<void(std::optional<std::string>)> done) override {
    seen.push_back("prompt " + prompt + " [" + defaultText + "]");
    done(promptAnswer);
  }
};

// The engine calls the UI delegate in a later turn, in the order the panels were run, and each
// answer reaches its panel's completion.
TEST_F(WebViewTest, ScriptPanelsAreAnsweredByTheUIDelegate) {
  auto ui = std::make_shared<AnsweringUIDelegate>();
  web->setUIDelegate(ui);
  auto& engine = WebEngine::shared();
  bool alerted = false;
  std::optional<bool> confirmed;
  std::optional<std::optional<std::string>> prompted;
  engine.runAlertPanel(*web, "Hello", [&] { alerted = true; });
  engine.runConfirmPanel(*web, "Sure?", [&](bool ok) { confirmed = ok; });
  engine.runTextInputPanel(*web, "Name", "Ann",
                           [&](std::optional<std::string> text) { prompted = text; });
  Scheduler::shared().drainMain();
  EXPECT_EQ(ui->seen,
            (std::vector<std::string>{"alert Hello", "confirm Sure?", "prompt Name [Ann]"}));
  EXPECT_TRUE(alerted);
  EXPECT_EQ(confirmed, true);
  ASSERT_TRUE(prompted.has_value());
  EXPECT_EQ(*prompted, std::optional<std::string>("typed"));
}

// Without a UI delegate an alert still completes, a confirm answers false and a prompt returns no
// text; the nested optional tells "called with no text" apart from "never called".
TEST_F(WebViewTest, WithoutAUIDelegatePanelsGetTheDefaultAnswers) {
  auto& engine = WebEngine::shared();
  bool alerted = false;
  std::optional<bool> confirmed;
  std::optional<std::optional<std::string>> prompted;
  engine.runAlertPanel(*web, "Hello", [&] { alerted = true; });
  engine.runConfirmPanel(*web, "Sure?", [&](bool ok) { confirmed = ok; });
  engine.runTextInputPanel(*web, "Name", "Ann",
                           [&](std::optional<std::string> text) { prompted = text; });
  Scheduler::shared().drainMain();
  EXPECT_TRUE(alerted);
  EXPECT_EQ(confirmed, false);
  ASSERT_TRUE(prompted.has_value());
  EXPECT_FALSE(prompted->has_value());
}

// A delegate that drops the confirm completion leaves the panel unanswered, and the engine logs
// that.
TEST_F(WebViewTest, APanelLeftUnansweredIsReported) {
  struct Silent : UIDelegate {
    void runJavaScriptConfirmPanelWithMessage(WebView&, const std::string&,
                                              std::function<void(bool)>) override {}
  };
  auto silent = std::make_shared<Silent>();
  web->setUIDelegate(silent);
  LogCapture log;
  bool answered = false;
  WebEngine::shared().runConfirmPanel(*web, "Sure?", [&](bool) { answered = true; });
  Scheduler::shared().drainMain();
  EXPECT_FALSE(answered);
  EXPECT_TRUE(log.contains("confirm panel completion handler was never called"));
}

// The page's only row is its button, and a tap on it runs the button's script, whose message
// arrives once the main queue drains.
TEST_F(WebViewTest, AButtonRowRunsItsScript) {
  WebPage page;
  page.title = "Buttons";
  page.buttons = {{"Close", PageScript::postMessage("qyxCloseScreen")}};
  WebEngine::shared().definePage("https://pages.test/buttons", page);
  auto handler = std::make_shared<RecordingHandler>();
  web->configuration().userContentController->addScriptMessageHandler(handler, "qyxCloseScreen");
  loadFully("https://pages.test/buttons");
  const auto layout = WebPageLayout::make(web->bounds().size, *web->currentPage());
  ASSERT_EQ(layout.rows.size(), 1u);
  EXPECT_TRUE(web->tapPageAt(layout.rows[0].frame.center()));
  Scheduler::shared().drainMain();
  EXPECT_EQ(handler->received.size(), 1u);
}

// failLoad returns false with nothing loading; at 0.2 seconds the page has committed but not
// finished, so the load fails after commit with the timeout's code.
TEST_F(WebViewTest, FailLoadEndsARunningLoadOnly) {
  EXPECT_FALSE(WebEngine::shared().failLoad(*web, WebError::withURLErrorCode(kURLErrorTimedOut)));
  load("https://pages.test/home");
  advance(0.2);  // committed, not finished
  EXPECT_TRUE(WebEngine::shared().failLoad(*web, WebError::withURLErrorCode(kURLErrorTimedOut)));
  advance(1);
  EXPECT_EQ(delegate->events.back(), "fail https://pages.test/home -1001");
}

// The longest defined prefix of the URL wins, and a URL matching no prefix gets the default page.
TEST(WebEngineTest, PagesAreFoundByTheLongestDefinedPrefix) {
  auto& engine = WebEngine::shared();
  engine.reset();
  WebPage a, b, fallback;
  a.title = "A";
  b.title = "B";
  fallback.title = "Default";
  engine.definePage("https://x.test/", a);
  engine.definePage("https://x.test/deep/", b);
  engine.setDefaultPage(fallback);
  EXPECT_EQ(engine.pageFor("https://x.test/deep/page").title, "B");
  EXPECT_EQ(engine.pageFor("https://x.test/other").title, "A");
  EXPECT_EQ(engine.pageFor("https://y.test/").title, "Default");
}

// The base view answers the fixed class name tested here, while a subclass answers its own name.
TEST(WebViewClassTest, AnswersThePlatformClassName) {
  auto web = WebView::make();
  EXPECT_EQ(web->className(), "WKWebView");
  class CustomWebView : public WebView {};
  EXPECT_EQ(std::make_shared<CustomWebView>()->className(), "CustomWebView");
}

}  // namespace
}  // namespace platform::web
