// The web view's engine seam: without a chosen engine it plays the
// scriptable pages; with one, every view made afterwards hands its
// navigations, history, script calls and drawing to its own engine object,
// and what the engine sets reaches the view's observers.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/web/web_view.h"

namespace platform::web {
namespace {

// An engine that records what it is asked.
class FakeEngine : public WebViewEngine {
 public:
  // Keeps references to its view and to the fixture's call list, so both must outlive this engine;
  // the factory given to useEngine passes in each new view.
  explicit FakeEngine(WebView& view, std::vector<std::string>& calls)
      : view_(view), calls_(calls) {}
  // Logs the load and takes its Navigation from the view through EngineAccess, so the view keeps
  // numbering its own navigations.
  Navigation load(const URLRequest& request) override {
    calls_.push_back("load " + request.url);
    return WebView::EngineAccess::nextNavigation(view_, request.url, NavigationType::Other);
  }
  // reload, goForward and the history queries give fixed answers and log nothing; only load, back,
  // stop, script runs and view changes reach the call list.
  std::optional<Navigation> reload() override { return std::nullopt; }
  std::optional<Navigation> goBack() override {
    calls_.push_back("back");
    return std::nullopt;
  }
  std::optional<Navigation> goForward() override { return std::nullopt; }
  void stopLoading() override { calls_.push_back("stop"); }
  bool canGoBack() const override { return true; }
  bool canGoForward() const override { return false; }
  std::vector<std::string> backList() const override { return {"http://127.0.0.1/a"}; }
  std::vector<std::string> forwardList() const override { return {}; }
  bool isLoading() const override { return true; }
  // Completes before returning, with 3.0 and no error, so the test can read the answer without
  // draining the scheduler.
  void evaluateJavaScript(const std::string& script, JavaScriptCompletion completion) override {
    calls_.push_back("run " + script);
    completion(Value(3.0), std::nullopt);
  }
  // The view calls this when its frame or opacity changes; the test expects one line for each
  // change.
  void viewChanged() override { calls_.push_back("changed"); }
  // A width of 2 lets the test tell this picture apart from any other.
  std::shared_ptr<const WebSnapshot> snapshot() const override {
    auto picture = std::make_shared<WebSnapshot>();
    picture->width = 2;
    return picture;
  }

 private:
  WebView& view_;
  std::vector<std::string>& calls_;
};

class WebViewEngineTest : public ::testing::Test {
 protected:
  // The engine choice outlives a test, so it is cleared here; views made by later tests then get
  // no engine.
  void TearDown() override { WebView::useEngine({}); }
  std::vector<std::string> calls;
};

// Without an engine the script call yields no value but an error, delivered only once the main
// queue is drained.
TEST_F(WebViewEngineTest, WithoutAnEngineTheScriptablePagesRunNoScripts) {
  auto view = WebView::make({0, 0, 320, 480});
  EXPECT_EQ(view->engine(), nullptr);
  EXPECT_EQ(view->snapshot(), nullptr);
  std::optional<WebError> error;
  view->evaluateJavaScript("1 + 2", [&](std::optional<Value> value, std::optional<WebError> e) {
    EXPECT_FALSE(value.has_value());
    error = e;
  });
  EXPECT_FALSE(error.has_value()) << "answered in a later turn";
  Scheduler::shared().drainMain();
  ASSERT_TRUE(error.has_value());
}

// useEngine applies only to views made afterwards: the view made before it keeps no engine, and
// the factory builds a separate engine for each later view.
TEST_F(WebViewEngineTest, ViewsMadeAfterTheChoiceUseTheirOwnEngine) {
  auto before = WebView::make({0, 0, 320, 480});
  WebView::useEngine([this](WebView& view) { return std::make_unique<FakeEngine>(view, calls); });
  auto view = WebView::make({0, 0, 320, 480});
  EXPECT_EQ(before->engine(), nullptr);
  ASSERT_NE(view->engine(), nullptr);

  URLRequest request;
  request.url = "http://127.0.0.1/b";
  const Navigation navigation = view->loadRequest(request);
  EXPECT_EQ(navigation.url, "http://127.0.0.1/b");
  EXPECT_TRUE(view->canGoBack());
  EXPECT_EQ(view->backList(), std::vector<std::string>{"http://127.0.0.1/a"});
  EXPECT_TRUE(view->isLoading());
  view->goBack();
  view->stopLoading();
  std::optional<Value> answer;
  view->evaluateJavaScript(
      "1 + 2", [&](std::optional<Value> value, std::optional<WebError>) { answer = value; });
  EXPECT_EQ(answer, Value(3.0));
  // Each of these two changes reaches the engine as one viewChanged call, the two "changed" lines
  // expected below.
  view->setFrame({0, 0, 300, 400});
  view->setOpaque(false);
  ASSERT_NE(view->snapshot(), nullptr);
  EXPECT_EQ(view->snapshot()->width, 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"load http://127.0.0.1/b", "back", "stop", "run 1 + 2",
                                             "changed", "changed"}));
}

// The EngineAccess setters play what an engine reports: title and progress reach the observers in
// order, the URL is only read back, and nextNavigation hands out increasing identifiers.
TEST_F(WebViewEngineTest, WhatTheEngineSetsReachesTheObservers) {
  WebView::useEngine([this](WebView& view) { return std::make_unique<FakeEngine>(view, calls); });
  auto view = WebView::make({0, 0, 320, 480});
  std::vector<std::string> titles;
  std::vector<double> progress;
  auto t = view->observeTitle([&](const std::string& title) { titles.push_back(title); });
  auto p = view->observeEstimatedProgress([&](double value) { progress.push_back(value); });
  WebView::EngineAccess::setTitle(*view, "Page");
  WebView::EngineAccess::setProgress(*view, 0.5);
  WebView::EngineAccess::setProgress(*view, 1.0);
  WebView::EngineAccess::setURL(*view, "http://127.0.0.1/b");
  EXPECT_EQ(titles, std::vector<std::string>{"Page"});
  EXPECT_EQ(progress, (std::vector<double>{0.5, 1.0}));
  EXPECT_EQ(view->title(), "Page");
  EXPECT_EQ(view->URL(), "http://127.0.0.1/b");
  const auto a = WebView::EngineAccess::nextNavigation(*view, "x", NavigationType::Other);
  const auto b = WebView::EngineAccess::nextNavigation(*view, "y", NavigationType::Other);
  EXPECT_LT(a.identifier, b.identifier);
}

}  // namespace
}  // namespace platform::web
