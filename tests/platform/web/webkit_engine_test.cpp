// The web view on the WebKitGTK engine against the local service's pages on
// loopback: navigation decisions and callbacks, failures before and after
// the commit and a stalled load, script messages and script calls, script
// panels through the UI delegate, new-window requests, the drawn page and a
// clear background.
#include "platform/web/webkit_engine.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dev_service/dev_service.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/json.h"
#include "platform/foundation/sandbox.h"
#include "platform/ui/views/window.h"
#include "platform/web/web_view.h"
#include "webkit_test_support.h"

namespace platform::web {
namespace {

// Records what the web view tells its delegates and answers as told.
class Recorder : public NavigationDelegate, public UIDelegate, public ScriptMessageHandler {
 public:
  // Records each navigation action before answering it, so a test can read the decision even when
  // the answer stops the load. With no `policy` set, every action is allowed.
  void webView(WebView&, const NavigationAction& action, DecisionHandler handler) override {
    decisions.push_back(action);
    handler(policy ? policy(action) : NavigationActionPolicy::Allow);
  }
  void didStartProvisionalNavigation(WebView&, const Navigation&) override {
    events.push_back("start");
  }
  void didCommitNavigation(WebView&, const Navigation&) override { events.push_back("commit"); }
  void didFinishNavigation(WebView&, const Navigation&) override { events.push_back("finish"); }
  void didFailProvisionalNavigation(WebView&, const Navigation&, const WebError& e) override {
    // Keeps the error code in the text, so a test compares the whole failure in one string, as in
    // "fail provisional " followed by the code.
    events.push_back("fail provisional " + std::to_string(e.code));
  }
  void didFailNavigation(WebView&, const Navigation&, const WebError&) override {
    events.push_back("fail");
  }
  void runJavaScriptAlertPanelWithMessage(WebView&, const std::string& message,
                                          std::function<void()> done) override {
    // Panels are logged in the order the page raises them, and each is answered at once, so the
    // page's script carries on without waiting for a person.
    panels.push_back("alert " + message);
    done();
  }
  void runJavaScriptConfirmPanelWithMessage(WebView&, const std::string& message,
                                            std::function<void(bool)> done) override {
    panels.push_back("confirm " + message);
    // `confirmAnswer` starts as true, so a page's `confirm` sees true unless a test changes it.
    done(confirmAnswer);
  }
  void runJavaScriptTextInputPanelWithPrompt(
      WebView&, const std::string& prompt, const std::string& defaultText,
      std::function<void(std::optional<std::string>)> done) override {
    panels.push_back("prompt " + prompt + " [" + defaultText + "]");
    // Answers "typed" whatever the default text is, so `prompt('Name', 'Ann')` returns "typed" and
    // not "Ann".
    done(std::string("typed"));
  }
  void userContentController(UserContentController&, const ScriptMessage& message) override {
    // The body is written back as JSON, so a click posting `{event: 'claimReward'}` logs as
    // `handleEvent {"event":"claimReward"}`. If the body cannot be written, "?" stands in its
    // place.
    messages.push_back(message.name + " " + json::write(message.body).value_or("?"));
  }

  void decidePolicyForNavigationResponse(WebView&, const NavigationResponse& response,
                                         ResponseDecisionHandler handler) override {
    responses.push_back(response);
    // Like `policy`, an empty `responsePolicy` allows every response. Each response is kept whole
    // so a test can check its URL, status and frame.
    handler(responsePolicy ? responsePolicy(response) : NavigationResponsePolicy::Allow);
  }

  // Tests set these after the fixture has wired up the recorder. Both are read on every decision,
  // so a change holds from the next navigation on.
  std::function<NavigationActionPolicy(const NavigationAction&)> policy;
  std::function<NavigationResponsePolicy(const NavigationResponse&)> responsePolicy;
  std::vector<NavigationResponse> responses;
  bool confirmAnswer = true;
  std::vector<NavigationAction> decisions;
  std::vector<std::string> events;
  std::vector<std::string> panels;
  std::vector<std::string> messages;
};

class WebKitEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty string means the engine started. Any other text fails the test, and the assertion
    // prints that text.
    ASSERT_EQ(webkit_test::startEngine(), "");
    ASSERT_TRUE(service.start());
    WebViewConfiguration configuration;
    configuration.preferences.javaScriptCanOpenWindowsAutomatically = true;  // as the screens do
    view = WebView::make({0, 0, 375, 667}, configuration);
    recorder = std::make_shared<Recorder>();
    view->setNavigationDelegate(recorder);
    view->setUIDelegate(recorder);
    // The page's messages reach the recorder only under this name. A message under any other name
    // goes unrecorded.
    view->configuration().userContentController->addScriptMessageHandler(recorder, "handleEvent");
  }

  std::string page(const std::string& name) const { return service.origin() + "/pages/" + name; }

  // Loads `url` and waits until the load has ended one way or the other.
  void loadAndSettle(const std::string& url) {
    URLRequest request;
    request.url = url;
    view->loadRequest(request);
    // `pumpUntil` runs the loop until the load has ended. The URL is printed if it never ends.
    ASSERT_TRUE(webkit_test::pumpUntil([&] { return ended(); })) << url;
    // Settling runs the work still queued, so later checks see each callback the load has
    // scheduled.
    Scheduler::shared().settle();
  }

  bool ended() const {
    for (const std::string& e : recorder->events) {
      // `rfind` from position 0 is a prefix test, so any provisional failure ends the wait,
      // whatever its code.
      if (e == "finish" || e == "fail" || e.rfind("fail provisional", 0) == 0) return true;
    }
    return false;
  }

  // Runs a script and waits for its answer.
  std::optional<Value> run(const std::string& script) {
    bool done = false;
    std::optional<Value> answer;
    // The error is dropped: a failed call leaves `answer` empty. The test sees the failure only as
    // a missing value.
    view->evaluateJavaScript(script, [&](std::optional<Value> value, std::optional<WebError>) {
      answer = std::move(value);
      done = true;
    });
    // EXPECT rather than ASSERT, since gtest's ASSERT can only return from a function that returns
    // void.
    EXPECT_TRUE(webkit_test::pumpUntil([&] { return done; })) << script;
    return answer;
  }

  dev_service::DevService service;
  ui::Ref<WebView> view;
  std::shared_ptr<Recorder> recorder;
};

TEST_F(WebKitEngineTest, APageLoadsThroughTheDelegateAndIsDrawn) {
  std::vector<double> progress;
  // Every reported progress value is collected, so the test can check that the last one reached
  // 1.0.
  auto watch = view->observeEstimatedProgress([&](double p) { progress.push_back(p); });
  const std::string url = page("terms");
  loadAndSettle(url);
  // Exactly one decision is expected, for the load itself, since the page opens nothing further.
  ASSERT_EQ(recorder->decisions.size(), 1u);
  EXPECT_EQ(recorder->decisions[0].request.url, url);
  EXPECT_EQ(recorder->decisions[0].navigationType, NavigationType::Other);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "commit", "finish"}));
  EXPECT_EQ(view->title(), "Terms of Service");
  EXPECT_EQ(view->URL(), url);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 1.0);
  EXPECT_FALSE(view->isLoading());
  auto picture = view->snapshot();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, 375);
  EXPECT_EQ(picture->height, 667);
  // More than four distinct colours separate a drawn page from a blank fill.
  EXPECT_GT(webkit_test::distinctColours(*picture), 4u) << "the page is drawn, not blank";
  EXPECT_EQ(webkit_test::alphaAt(*picture, 4, 4), 255) << "an opaque view's picture is opaque";
  EXPECT_EQ(webkit_test::alphaAt(*picture, 370, 660), 255);
}

TEST_F(WebKitEngineTest, AClickPostsAScriptMessageWithItsBody) {
  loadAndSettle(service.origin() + webkit_test::taskCentrePath());
  run("document.querySelectorAll('button')[0].click()");
  // The message arrives after the click's script call has answered, so the test waits for it on
  // its own.
  ASSERT_TRUE(webkit_test::pumpUntil([&] { return !recorder->messages.empty(); }));
  EXPECT_EQ(recorder->messages[0], "handleEvent {\"event\":\"claimReward\"}");
  // "qyxCloseScreen" has no handler here: it goes nowhere.
  run("document.querySelectorAll('button')[1].click()");
  // Settling first gives a stray message its chance to arrive before the count is checked.
  Scheduler::shared().settle();
  EXPECT_EQ(recorder->messages.size(), 1u);
}

TEST_F(WebKitEngineTest, AScriptCallAnswersWithItsValue) {
  loadAndSettle(page("terms"));
  const auto answer = run("({title: document.title, n: 1 + 2})");
  ASSERT_TRUE(answer.has_value());
  const std::string text = json::write(*answer).value_or("");
  // Checked by substring, so the test does not depend on the order in which keys are written.
  EXPECT_NE(text.find("\"n\":3"), std::string::npos) << text;
  EXPECT_NE(text.find("\"title\":\"Terms of Service\""), std::string::npos) << text;
}

TEST_F(WebKitEngineTest, ALinkThePolicyCancelsLeavesThePageInPlace) {
  const std::string url = page("notice");
  loadAndSettle(url);
  recorder->events.clear();
  // Only URLs that carry "qyxsdk=" are cancelled, so the first load of the page still goes
  // through.
  recorder->policy = [](const NavigationAction& action) {
    return action.request.url.find("qyxsdk=") != std::string::npos ? NavigationActionPolicy::Cancel
                                                                   : NavigationActionPolicy::Allow;
  };
  run("document.querySelector('a').click()");
  // The second decision is the link's. The first was the page's own load.
  ASSERT_TRUE(webkit_test::pumpUntil([&] { return recorder->decisions.size() == 2; }));
  Scheduler::shared().settle();
  EXPECT_EQ(recorder->decisions[1].navigationType, NavigationType::LinkActivated);
  EXPECT_NE(recorder->decisions[1].request.url.find("qyxsdk=task_center"), std::string::npos);
  // A cancelled decision ends the navigation before it starts, so no delegate event follows.
  EXPECT_TRUE(recorder->events.empty());
  EXPECT_EQ(view->URL(), url);
  EXPECT_EQ(view->title(), "Notice");
}

TEST_F(WebKitEngineTest, ANewWindowGoesThroughThePolicyAndOpensNothing) {
  const std::string url = page("terms");
  loadAndSettle(url);
  recorder->events.clear();
  // `window.open` is allowed in scripts because the fixture turns on
  // `javaScriptCanOpenWindowsAutomatically`.
  run("window.open('" + page("event") + "')");
  ASSERT_TRUE(webkit_test::pumpUntil([&] { return recorder->decisions.size() == 2; }));
  Scheduler::shared().settle();
  EXPECT_EQ(recorder->decisions[1].request.url, page("event"));
  // The opened window reaches the decision as a navigation outside the main frame. With no new
  // view made, the page stays where it was.
  EXPECT_FALSE(recorder->decisions[1].targetsMainFrame);
  EXPECT_TRUE(recorder->events.empty());
  EXPECT_EQ(view->URL(), url);
}

TEST_F(WebKitEngineTest, ScriptPanelsAreAnsweredThroughTheUIDelegate) {
  loadAndSettle(page("terms"));
  // The panels run from a timer, so the script call answers first. The title then carries
  // confirm's and prompt's answers joined, as "true,typed".
  run("setTimeout(function() { alert('Hello'); document.title ="
      " [confirm('Leave?'), prompt('Name', 'Ann')].join(','); }, 0)");
  ASSERT_TRUE(webkit_test::pumpUntil([&] { return view->title() == "true,typed"; }))
      << view->title();
  EXPECT_EQ(recorder->panels,
            (std::vector<std::string>{"alert Hello", "confirm Leave?", "prompt Name [Ann]"}));
}

TEST_F(WebKitEngineTest, AnUnreachableServerFailsProvisionally) {
  // A port that was just free: nothing listens there.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  // Port 0 in the address lets the system pick a free loopback port, which `getsockname` then
  // reads back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ::close(s);
  loadAndSettle("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/pages/terms");
  EXPECT_EQ(recorder->events,
            (std::vector<std::string>{
                "start", "fail provisional " + std::to_string(kURLErrorCannotConnectToHost)}));
  // Progress still ends at 1.0 after a failed load.
  EXPECT_EQ(view->estimatedProgress(), 1.0);
}

TEST_F(WebKitEngineTest, APageThatBreaksOffAfterItsCommitFailsAfterTheCommit) {
  loadAndSettle(page("dropped"));
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "commit", "fail"}));
}

TEST_F(WebKitEngineTest, AStalledLoadFailsProvisionallyAfterTheRequestTimeOut) {
  // A server that accepts connections and never answers.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Listening lets the system accept the connection, while nothing ever reads from it or answers.
  ASSERT_EQ(::listen(s, 8), 0);
  ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length), 0);
  URLRequest request;
  request.url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/slow";
  view->loadRequest(request);
  ASSERT_TRUE(webkit_test::pumpUntil([&] { return !recorder->events.empty(); }));
  EXPECT_EQ(recorder->events, std::vector<std::string>{"start"});
  // After 59 seconds of scheduler time the load is still pending; one second more makes it fail.
  // The time out therefore falls at 60 seconds.
  Scheduler::shared().skip(59);
  Scheduler::shared().drainMain();
  EXPECT_EQ(recorder->events, std::vector<std::string>{"start"});
  Scheduler::shared().skip(1);
  ASSERT_TRUE(webkit_test::pumpUntil([&] { return recorder->events.size() == 2; }));
  EXPECT_EQ(recorder->events[1], "fail provisional " + std::to_string(kURLErrorTimedOut));
  // Settling after the failure must find no second report of it.
  EXPECT_TRUE(Scheduler::shared().settle());
  EXPECT_EQ(recorder->events.size(), 2u) << "reported once";
  ::close(s);
}

TEST_F(WebKitEngineTest, AClearViewDrawsATransparentPageBackground) {
  // Both a clear colour and `setOpaque(false)` are set before the load, so the page is drawn over
  // a transparent background.
  view->setBackgroundColor(ui::Color::clear());
  view->setOpaque(false);
  loadAndSettle(page("invisible-background"));
  auto picture = view->snapshot();
  ASSERT_NE(picture, nullptr);
  // (4,4) is a corner outside the card, and (187,60) is near the middle of the 375-wide view, on
  // the card.
  EXPECT_EQ(webkit_test::alphaAt(*picture, 4, 4), 0) << "outside the page's card";
  EXPECT_EQ(webkit_test::alphaAt(*picture, 187, 60), 255) << "on the page's card";
}

TEST_F(WebKitEngineTest, TwoViewsOfOneWindowBothShowTheirPages) {
  auto window = ui::Window::make({0, 0, 375, 667});
  window->addSubview(view);
  // The second view has no delegate, so the test waits on its snapshot and its title instead of
  // events.
  auto second = WebView::make({0, 0, 375, 300});
  window->addSubview(second);
  loadAndSettle(page("terms"));
  URLRequest request;
  request.url = page("event");
  second->loadRequest(request);
  ASSERT_TRUE(webkit_test::pumpUntil([&] { return second->snapshot() != nullptr; }));
  EXPECT_EQ(second->title(), "Event");
  // The picture's height follows the second view's own 300-point frame, not the window's.
  EXPECT_EQ(second->snapshot()->height, 300);
  EXPECT_EQ(view->title(), "Terms of Service");
}

TEST_F(WebKitEngineTest, BackGoesBackInThePagesHistory) {
  loadAndSettle(page("terms"));
  recorder->events.clear();
  loadAndSettle(page("event"));
  EXPECT_TRUE(view->canGoBack());
  // The back list holds only the earlier page; the current page is not in it.
  EXPECT_EQ(view->backList(), std::vector<std::string>{page("terms")});
  recorder->events.clear();
  // `goBack` returns a value only when there is somewhere to go back to.
  ASSERT_TRUE(view->goBack().has_value());
  ASSERT_TRUE(webkit_test::pumpUntil([&] { return view->title() == "Terms of Service"; }));
  // Going back is reported to the decision as `BackForward`, not as a fresh load.
  EXPECT_EQ(recorder->decisions.back().navigationType, NavigationType::BackForward);
  EXPECT_EQ(view->URL(), page("terms"));
}

// A moment after start-up the engine makes a page ahead, which the next view
// with a web process of its own takes: it loads, draws with the view's
// size and background, posts script messages and starts without history,
// like a page made on demand.
TEST_F(WebKitEngineTest, AViewOnThePageMadeAheadBehavesAsAPageMadeOnDemand) {
  // Advancing the scheduler by 1.5 seconds gives the engine its moment to make the page ahead
  // before the view loads.
  Scheduler::shared().advance(1.5);
  view->setBackgroundColor(ui::Color::clear());
  view->setOpaque(false);
  loadAndSettle(service.origin() + webkit_test::taskCentrePath());
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "commit", "finish"}));
  // A view on the page made ahead starts with empty history, like one made on demand.
  EXPECT_FALSE(view->canGoBack());
  EXPECT_TRUE(view->backList().empty());
  auto picture = view->snapshot();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, 375);
  EXPECT_EQ(picture->height, 667);
  run("document.querySelectorAll('button')[0].click()");
  ASSERT_TRUE(webkit_test::pumpUntil([&] { return !recorder->messages.empty(); }));
  EXPECT_EQ(recorder->messages[0], "handleEvent {\"event\":\"claimReward\"}");
  // The next page made ahead serves the next such view.
  Scheduler::shared().advance(1.5);
  auto another = WebView::make({0, 0, 320, 400});
  URLRequest request;
  request.url = page("terms");
  another->loadRequest(request);
  ASSERT_TRUE(webkit_test::pumpUntil([&] { return another->snapshot() != nullptr; }));
  EXPECT_EQ(another->title(), "Terms of Service");
  // The picture takes the new view's 320-point width.
  EXPECT_EQ(another->snapshot()->width, 320);
}

// Stops WebKit makes by its own policy are failures the screens see; only
// a stop this engine asked for is -999. Nothing is downloaded.
struct PolicyStop {
  // Shown by `SCOPED_TRACE`, so a failure names its case.
  const char* name;
  std::string address;  // "ODD" is replaced by the odd pages' origin
  // The code expected in "fail provisional <code>" for this case.
  long code;
};

TEST_F(WebKitEngineTest, PolicyStopsFailTheLoadWithWhyAndDownloadNothing) {
  webkit_test::OddPages odd;
  // An empty origin means the odd pages' server did not start, and no case could run.
  ASSERT_FALSE(odd.origin().empty());
  const PolicyStop cases[] = {
      {"a download", "ODD/download", 102},
      {"a type WebKit cannot show", "ODD/unshowable", 100},
      {"a restricted port", "http://127.0.0.1:25/pages/terms", 103},
  };
  for (const PolicyStop& c : cases) {
    SCOPED_TRACE(c.name);
    recorder->events.clear();
    std::string address = c.address;
    // Only a leading "ODD" is replaced, so "ODD/download" becomes the odd origin followed by
    // "/download".
    if (address.rfind("ODD", 0) == 0) address.replace(0, 3, odd.origin());
    loadAndSettle(address);
    // Exactly a start and a provisional failure: no commit, no finish and no second failure.
    ASSERT_EQ(recorder->events.size(), 2u) << ::testing::PrintToString(recorder->events);
    EXPECT_EQ(recorder->events[0], "start");
    EXPECT_EQ(recorder->events[1], "fail provisional " + std::to_string(c.code));
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(view->estimatedProgress(), 1.0);
  }
  // The download's address was requested exactly once across all three cases.
  EXPECT_EQ(odd.hits("/download"), 1);
}

TEST_F(WebKitEngineTest, ARedirectThePolicyCancelsEndsAsCancelled) {
  webkit_test::OddPages odd;
  recorder->policy = [](const NavigationAction& action) {
    return action.request.url.find("qyxsdk=") != std::string::npos ? NavigationActionPolicy::Cancel
                                                                   : NavigationActionPolicy::Allow;
  };
  // The redirect's target carries "qyxsdk=", so the policy cancels it at its own decision while
  // the first request goes through.
  loadAndSettle(odd.origin() + "/redirect");
  ASSERT_EQ(recorder->decisions.size(), 2u);
  // The second decision is the redirect's target, "/landing?qyxsdk=close".
  EXPECT_NE(recorder->decisions[1].request.url.find("/landing?qyxsdk=close"), std::string::npos);
  EXPECT_EQ(recorder->events,
            (std::vector<std::string>{"start",
                                      "fail provisional " + std::to_string(kURLErrorCancelled)}));
  // The cancelled target is never fetched from the server.
  EXPECT_EQ(odd.hits("/landing"), 0);
}

// The response policy sees each page's status and whether it is the main
// frame's; a refused main-frame response fails the load with the refusal,
// never as cancelled (-999); a frame's refusal leaves the page loaded.
TEST_F(WebKitEngineTest, AResponseThePolicyRefusesFailsTheLoadWithItsStatus) {
  webkit_test::OddPages odd;
  // Refuses any status from 400 up and any "/inner" response, and allows all others.
  recorder->responsePolicy = [](const NavigationResponse& response) {
    return response.statusCode >= 400 || response.url.find("/inner") != std::string::npos
               ? NavigationResponsePolicy::Cancel
               : NavigationResponsePolicy::Allow;
  };
  const struct {
    const char* path;
    int status;
    std::vector<std::string> events;
  } cases[] = {
      {"/broken", 500, {"start", "fail provisional 102"}},
      {"/missing", 404, {"start", "fail provisional 102"}},
      {"/landing", 200, {"start", "commit", "finish"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    recorder->events.clear();
    recorder->responses.clear();
    loadAndSettle(odd.origin() + c.path);
    // Each of these pages yields a single response, and that response is the main frame's.
    ASSERT_EQ(recorder->responses.size(), 1u);
    EXPECT_EQ(recorder->responses[0].url, odd.origin() + c.path);
    EXPECT_EQ(recorder->responses[0].statusCode, c.status);
    EXPECT_TRUE(recorder->responses[0].forMainFrame);
    EXPECT_EQ(recorder->events, c.events);
    EXPECT_EQ(view->estimatedProgress(), 1.0);
  }
  recorder->events.clear();
  recorder->responses.clear();
  URLRequest framed;
  framed.url = odd.origin() + "/framed";
  view->loadRequest(framed);
  // The frame's response comes apart from the page's, so the wait needs both the end of the load
  // and two responses.
  ASSERT_TRUE(webkit_test::pumpUntil([&] { return ended() && recorder->responses.size() == 2; }));
  EXPECT_TRUE(recorder->responses[0].forMainFrame);
  // The frame's "/inner" response is refused by the policy, yet the page still finishes.
  EXPECT_FALSE(recorder->responses[1].forMainFrame) << recorder->responses[1].url;
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "commit", "finish"}));
}

// Pins what WebKitGTK 4.1 tells of embedded frames: a frame's navigation
// reaches the navigation decision, and nothing in the action says it is not
// the main frame's (the action has no frame; see docs/web_pages.md).
TEST_F(WebKitEngineTest, AFramesNavigationReachesTheDecisionAsTheMainFramesWould) {
  webkit_test::OddPages odd;
  loadAndSettle(odd.origin() + "/framed");
  // The frame's request reaching the server shows its navigation went through, since no policy is
  // set here.
  ASSERT_TRUE(webkit_test::pumpUntil([&] { return odd.hits("/inner") == 1; }));
  Scheduler::shared().settle();
  ASSERT_EQ(recorder->decisions.size(), 2u);
  EXPECT_EQ(recorder->decisions[1].request.url, odd.origin() + "/inner?qyxsdk=close");
  // The frame's navigation arrives marked as targeting the main frame, while the view's URL stays
  // on "/framed".
  EXPECT_TRUE(recorder->decisions[1].targetsMainFrame);
  EXPECT_EQ(view->URL(), odd.origin() + "/framed");
}

// Without a shader cache of the game's, Mesa's goes to the sandbox, in a
// folder that is owner-only from the start.
TEST(WebKitEngineEnvironmentTest, TheShaderCacheFolderIsInTheSandboxAndOwnerOnly) {
  ::unsetenv("MESA_SHADER_CACHE_DIR");
  ASSERT_EQ(WebKitEngine::begin(), "");
  ASSERT_NE(std::getenv("MESA_SHADER_CACHE_DIR"), nullptr);
  const std::string folder = std::getenv("MESA_SHADER_CACHE_DIR");
  EXPECT_EQ(folder, (Sandbox::directory() / "mesa-cache").string());
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0) << folder;
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // The mask keeps all permission bits, including set-id and sticky, so 0700 means owner-only and
  // nothing else.
  EXPECT_EQ(info.st_mode & 07777, 0700u);
}

// A game that chose its own shader cache keeps it: the engine's start leaves
// the variable, and makes no cache folder in the sandbox.
TEST(WebKitEngineEnvironmentTest, TheGamesOwnShaderCacheIsKept) {
  const std::string own = (Sandbox::directory() / "the-games-shader-cache").string();
  ::setenv("MESA_SHADER_CACHE_DIR", own.c_str(), 1);
  ASSERT_EQ(WebKitEngine::begin(), "");
  ASSERT_NE(std::getenv("MESA_SHADER_CACHE_DIR"), nullptr);
  EXPECT_EQ(std::string(std::getenv("MESA_SHADER_CACHE_DIR")), own);
  // No "mesa-cache" folder is made in the sandbox while the game's own cache is set.
  EXPECT_FALSE(std::filesystem::exists(Sandbox::directory() / "mesa-cache"));
}

}  // namespace
}  // namespace platform::web
