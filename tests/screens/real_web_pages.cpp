/*
 * Starts a real web engine and a local service once per process, gives the service's address, and
 * waits for a screen's web page to appear. webPageShown finds the first web view in the screen's
 * tree, pumps the scheduler while running the simulator until that view is no longer loading and
 * has a snapshot, then advances one more second.
 */
#include "real_web_pages.h"

#include <gtest/gtest.h>

#include <chrono>

#include "dev_service/dev_service.h"
#include "platform/foundation/dispatch.h"
#include "platform/web/web_view.h"
#include "platform/web/webkit_engine.h"

namespace test_support {
namespace {

namespace ui = platform::ui;
namespace web = platform::web;

// A function-local static, so the process holds one service, built on the first call.
dev_service::DevService& service() {
  static dev_service::DevService running;
  return running;
}

// The first web view in a view tree, depth first.
web::WebView* findWebView(ui::View& view) {
  if (auto* web = dynamic_cast<web::WebView*>(&view)) return web;
  for (const auto& subview : view.subviews()) {
    if (auto* web = findWebView(*subview)) return web;
  }
  return nullptr;
}

}  // namespace

void startRealWebPages() {
  // Both starts are stored in statics, so each runs once; a failed start is remembered and fails
  // every later case as well.
  static const std::string problem = platform::web::WebKitEngine::start();
  ASSERT_EQ(problem, "") << "the web engine did not start";
  static const bool started = service().start();
  ASSERT_TRUE(started) << "the local service did not start";
}

std::string localServiceOrigin() {
  return service().origin();
}

bool webPageShown(ScreenStage& stage, const std::shared_ptr<ui::ViewController>& screen) {
  web::WebView* web = findWebView(screen->view());
  if (!web) return false;
  // Each turn runs the simulator until idle so the view's work moves on; the wait gives up after
  // 15 seconds.
  const bool shown = platform::Scheduler::shared().pumpUntil(
      [&] {
        stage.sim().runUntilIdle();
        return !web->isLoading() && web->snapshot() != nullptr;
      },
      std::chrono::seconds(15));
  // This second passes whether or not the page showed.
  stage.sim().advance(1.0);
  return shown;
}

}  // namespace test_support
