// The real web engine comes with the SDK: its launch wiring starts WebKitGTK
// without waiting for it, a web view made before the engine is ready is a
// WebKit view whose load waits and then shows the page, and a program that
// chose the web views' engine before the launch keeps its choice. One case
// per process, each with a start of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "dev_service/dev_service.h"
#include "platform/foundation/dispatch.h"
#include "platform/web/web_view.h"
#include "platform/web/webkit_engine.h"
#include "sdk/include/virnel_login_kit.h"

namespace {

using platform::web::WebKitEngine;
using platform::web::WebView;

TEST(LaunchWebEngineTest, TheLaunchStartsWebKitAndAnEarlyLoadWaitsForIt) {
  dev_service::DevService service;
  ASSERT_TRUE(service.start());
  sdk::VirnelLoginKit::prepareForLaunch();
  EXPECT_TRUE(WebKitEngine::isStarting()) << "the launch does not wait for the engine";
  auto view = WebView::make({0, 0, 320, 480});
  ASSERT_NE(view->engine(), nullptr) << "a view made while the engine starts is a WebKit view";
  platform::URLRequest request;
  request.url = service.origin() + "/pages/terms";
  view->loadRequest(request);
  EXPECT_TRUE(view->isLoading());
  ASSERT_TRUE(platform::Scheduler::shared().pumpUntil(
      [&] { return view->title() == "Terms of Service" && !view->isLoading(); },
      std::chrono::seconds(20)))
      << "title \"" << view->title() << "\"";
  EXPECT_TRUE(WebKitEngine::isRunning());
  EXPECT_EQ(view->URL(), request.url);
  ASSERT_TRUE(platform::Scheduler::shared().pumpUntil([&] { return view->snapshot() != nullptr; },
                                                      std::chrono::seconds(20)));
  EXPECT_EQ(view->snapshot()->width, 320);
}

TEST(LaunchWebEngineTest, AnEngineChosenBeforeTheLaunchIsKept) {
  WebView::useEngine({});
  sdk::VirnelLoginKit::prepareForLaunch();
  EXPECT_FALSE(WebKitEngine::isStarting());
  EXPECT_FALSE(WebKitEngine::isRunning());
  EXPECT_EQ(WebView::make({0, 0, 320, 480})->engine(), nullptr) << "the scriptable pages";
}

}  // namespace
