// One scripted session of the host test app with the whole SDK against the
// local account service and gateway: init, the quick start (login, role
// report, the "login" task event), a purchase, the user centre, and the
// logout, judged by the screen's log lines and the service's journal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "dev_service/dev_service.h"
#include "host_app/app_delegate.h"
#include "host_app/view_controller.h"
#include "platform/app/application.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/sandbox.h"
#include "platform/render/renderer.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/text/pango_text_measurer.h"
#include "platform/ui/text/text_measurer.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/window.h"
#include "platform/web/web_view.h"
#include "sdk/include/virnel_login_kit.h"
#include "tests/support/test_bundle.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;

// A copy of the shipped resources whose "mainurl" and gateway are the service.
void installBundle(const dev_service::DevService& service) {
  const test_support::TestBundle bundle;
  ASSERT_NO_FATAL_FAILURE(bundle.copyShippedMainBundle());
  ASSERT_NO_FATAL_FAILURE(bundle.mergeStyle({{"mainurl", service.baseUrl()}}));
  ASSERT_NO_FATAL_FAILURE(
      bundle.mergeInfo({{"GATEWAY_BASE_URL", service.origin()},
                        {"HostProductCode", host::AppDelegate::kDefaultProductCode}}));
}

class HostSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.start());
    ASSERT_NO_FATAL_FAILURE(installBundle(service));
    host::ViewController::setAnimatesBackground(false);
  }
  void TearDown() override {
    platform::Scheduler::shared().settle();
    sim.reset();
    service.stop();
  }

  // Moves time in small steps until `condition` holds (at most `seconds`).
  bool until(const std::function<bool()>& condition, double seconds = 30) {
    auto& clock = platform::Scheduler::shared();
    for (double waited = 0; waited < seconds; waited += 0.25) {
      if (clock.pumpUntil(condition, std::chrono::milliseconds(200))) return true;
      clock.advance(0.25);
    }
    return condition();
  }
  // The button's action, as a tap would fire it (an SDK window, such as the
  // guest-binding tip after a purchase, may lie over the screen).
  void tap(const std::string& title) {
    for (ui::Button* button : delegate->rootScreen()->buttons()) {
      if (button->currentTitle() == title) {
        button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        return;
      }
    }
    FAIL() << "no button " << title;
  }

  // The top screen of a shown SDK window, or null.
  ui::ViewController* sdkTop() const {
    for (ui::Window* window : ui::Application::sharedApplication().windows()) {
      if (window == delegate->window() || window->isHidden()) continue;
      auto* root = window->rootViewController();
      auto* stack = dynamic_cast<ui::NavigationController*>(root);
      if (auto* top = stack ? stack->topViewController() : root) return top;
    }
    return nullptr;
  }

  dev_service::DevService service;
  std::unique_ptr<ui::Simulator> sim;
  std::shared_ptr<host::AppDelegate> delegate;
  platform::LogCapture log;
};

TEST_F(HostSessionTest, LoginRoleTaskEventPurchaseUserCentreLogout) {
  platform::web::WebView::useEngine({});  // the scriptable pages, not WebKitGTK
  sdk::VirnelLoginKit::prepareForLaunch();
  sim = std::make_unique<ui::Simulator>(ui::SimulatedDevice::iPhone8Plus());
  delegate = std::make_shared<host::AppDelegate>();
  // The entry point runs the SDK's load hook, then the launch.
  platform::ApplicationMain(0, nullptr, [this] { return delegate; });
  ASSERT_TRUE(until([&] { return log.contains("初始化成功"); })) << "no init";
  EXPECT_TRUE(log.contains("国家码："));

  tap("FastBeginGame");
  ASSERT_TRUE(until([&] { return log.contains("登录成功:"); })) << "no login";
  EXPECT_TRUE(log.contains("是游客登录"));
  ASSERT_TRUE(until([&] { return service.requestCount("v2/auth/setGameRoleInfo") >= 1; }));
  ASSERT_TRUE(until([&] { return log.contains("logTaskEventSuccss"); })) << "no task event";
  EXPECT_EQ(service.requestCount("quest/v1/public/quest/event"), 1u);

  tap("Pay");
  ASSERT_TRUE(until([&] { return log.contains("支付成功，订单号："); })) << "no purchase";

  // A guest hears the guest-binding tip after the purchase; the player goes on.
  ASSERT_TRUE(until([&] { return sdkTop() != nullptr; })) << "no guest tip";
  ASSERT_EQ(sdkTop()->className(), "GuestTipViewController");
  sdkTop()->action("actionOnContinueBtn:")(nullptr);
  ASSERT_TRUE(until([&] { return sdkTop() == nullptr; })) << "the tip stays";

  tap("UserCenter");
  // A guest gets the guest user centre in the SDK's window.
  ASSERT_TRUE(until([&] {
    return sdkTop() && sdkTop()->className() == "UserCenterViewController";
  })) << "no user centre";

  tap("Logout");
  ASSERT_TRUE(until([&] { return !sdk::VirnelLoginKit::userID(); })) << "still logged in";
}

// The host test app as host_main launches it, with the real web engine the
// SDK's launch wiring starts: the game notice and the task centre show their
// pages drawn by WebKitGTK (pictures in artifacts/host_app).
class HostRealPagesTest : public HostSessionTest {
 protected:
  void SetUp() override {
    // Before the local service starts its threads: the engine's start sets
    // the environment.
    sdk::VirnelLoginKit::prepareForLaunch();
    HostSessionTest::SetUp();
  }

  // The SDK window's page once it has loaded and been drawn, or null.
  platform::web::WebView* loadedPage(const std::string& title) const {
    for (const char* name : {"CustomWebView", "WKWebView"}) {
      auto* page = dynamic_cast<platform::web::WebView*>(sim->findByClass(name));
      if (page && page->title() == title && !page->isLoading() && page->snapshot()) return page;
    }
    return nullptr;
  }

  // The screen once the window's fade-in and the progress bar's fade-out
  // are over.
  void picture(const std::string& name) {
    sim->advance(1.5);
    platform::render::Renderer renderer;
    EXPECT_TRUE(renderer.writeScreenPNG(fs::path(SDK_ARTIFACTS_DIR) / "host_app" / name));
  }
};

TEST_F(HostRealPagesTest, TheNoticeAndTheTaskCentreShowRealPages) {
  ui::TextMeasurer::install(std::make_shared<ui::PangoTextMeasurer>());
  sim = std::make_unique<ui::Simulator>(ui::SimulatedDevice::iPhone8());
  delegate = std::make_shared<host::AppDelegate>();
  platform::ApplicationMain(0, nullptr, [this] { return delegate; });
  ASSERT_TRUE(until([&] { return log.contains("初始化成功"); })) << "no init";
  tap("FastBeginGame");
  ASSERT_TRUE(until([&] { return log.contains("登录成功:"); })) << "no login";

  tap("GameNotice");
  ASSERT_TRUE(until([&] { return loadedPage("Notice") != nullptr; }, 120)) << "no notice page";
  EXPECT_NE(loadedPage("Notice")->engine(), nullptr) << "drawn by WebKitGTK";
  picture("game-notice-webkit.png");
  sdkTop()->action("acitonOnCloseBtn:")(nullptr);
  ASSERT_TRUE(until([&] { return sdkTop() == nullptr; }));

  tap("TaskCenter");
  ASSERT_TRUE(until([&] { return loadedPage("Task centre") != nullptr; }, 120))
      << "no task-centre page";
  picture("task-centre-webkit.png");
  ui::TextMeasurer::install(nullptr);
}

}  // namespace
