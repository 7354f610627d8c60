// The SDK as a game sees it: this program includes nothing of sdk/ but the
// game's include set, starts the SDK the way a game does (prepareForLaunch,
// then the entry point) and drives the public operations against the local
// account service and gateway.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dev_service/dev_service.h"
#include "platform/app/application.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/locale.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/sandbox.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/views/window.h"
#include "platform/web/web_view.h"
#include "sdk/include/virnel_login_kit.h"
#include "tests/support/product_code.h"
#include "tests/support/recording_game.h"
#include "tests/support/test_bundle.h"

namespace {

using sdk::VirnelLoginKit;

using Game = test_support::RecordingGame;

// Application delegate for these tests: at launch it registers the shared recording game for login
// callbacks and then starts the SDK with it as the init callback, so the game is in place before
// init begins.
class Host : public platform::ApplicationDelegate {
 public:
  // Shares ownership with the fixture's `game`, so what the SDK reports to the delegate's game is
  // what the tests read from `game->heard`.
  explicit Host(std::shared_ptr<Game> game) : game_(std::move(game)) {}
  bool didFinishLaunching(const platform::Dictionary&) override {
    VirnelLoginKit::setFunctionLoginCallback(game_);
    VirnelLoginKit::initSDKWithProductCode(test_support::kProductCode, game_);
    return true;
  }

 private:
  std::shared_ptr<Game> game_;
};

// The top screen of a shown window (the SDK shows its screens in a window of
// its own), or null when no window shows one.
platform::ui::ViewController* shownScreen() {
  // Windows are checked in the order the application lists them; the first visible one whose root
  // yields a screen wins, and a visible window with no root controller is passed over.
  for (platform::ui::Window* window : platform::ui::Application::sharedApplication().windows()) {
    if (window->isHidden()) continue;
    auto* root = window->rootViewController();
    // The cast is null for a root that is not a navigation stack; then the root itself is the
    // shown screen.
    auto* stack = dynamic_cast<platform::ui::NavigationController*>(root);
    if (auto* top = stack ? stack->topViewController() : root) return top;
  }
  return nullptr;
}

// What logTaskEvent's completion reported; `calls` counts completions, so 0 means no answer came.
struct TaskAnswer {
  int calls = 0;
  std::string message;
  bool success = false;
};

// Each test gets its own local service and a bundle whose identifier, version, gateway and style
// `mainurl` point at it.
class GameIncludeSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.start());
    const test_support::TestBundle bundle(test_support::TestBundle::Start::Kept);
    bundle.info({{"CFBundleIdentifier", "com.velmora.host"},
                 {"CFBundleShortVersionString", "1.0.0"},
                 {"GATEWAY_BASE_URL", service.baseUrl()}});
    bundle.style({{"mainurl", service.baseUrl()}});
  }
  // The scheduler is settled before the service stops, so work the test left queued still runs
  // while the service answers.
  void TearDown() override {
    platform::Scheduler::shared().settle();
    service.stop();
  }

  // Order matters: the scriptable web engine is chosen first, then prepareForLaunch, then the app
  // main loop; a fatal failure here returns only from launch, when init never reports
  // `qgSDKInitDone`.
  void launch() {
    // The scriptable pages, chosen before the launch wiring would start
    // WebKitGTK (sdk_wiring_webkit_test starts it).
    platform::web::WebView::useEngine({});
    VirnelLoginKit::prepareForLaunch();
    platform::ApplicationMain(0, nullptr, [this] { return std::make_shared<Host>(game); });
    platform::Scheduler::shared().advance(0.2);
    ASSERT_TRUE(waitFor([&] { return game->heard.count("qgSDKInitDone") >= 1; })) << "no init";
  }
  // False when pumpUntil stops pumping before the condition holds.
  bool waitFor(const std::function<bool()>& condition) {
    return platform::Scheduler::shared().pumpUntil(condition);
  }
  // The answer lives in a shared_ptr so the completion can still write to it after this method
  // returns; a copy is returned.
  TaskAnswer logTask(const std::string& name, bool expectAnswer) {
    auto answer = std::make_shared<TaskAnswer>();
    VirnelLoginKit::logTaskEvent(
        name, platform::Value(3),
        [answer](const std::string& message, bool success, const sdk::VirnelNetResult&) {
          ++answer->calls;
          answer->message = message;
          answer->success = success;
        });
    if (expectAnswer) {
      EXPECT_TRUE(waitFor([&] { return answer->calls > 0; })) << "no task-event answer";
    } else {
      // With no answer expected, 11 s of scheduler time pass so a late completion would show up as
      // `calls > 0`.
      platform::Scheduler::shared().advance(11);
    }
    return *answer;
  }

  dev_service::DevService service;
  std::shared_ptr<Game> game = std::make_shared<Game>();
};

TEST_F(GameIncludeSetTest, BeforeLoginTheAccountOperationsOnlyLog) {
  launch();
  // The capture starts after launch, so only lines logged by the operations below are matched.
  platform::LogCapture log;
  VirnelLoginKit::enterUserCenter();
  platform::Scheduler::shared().advance(1);
  EXPECT_TRUE(log.contains("+[PelnorManager userCenter]notlogin")) << "enterUserCenter";
  EXPECT_EQ(shownScreen(), nullptr);
  EXPECT_TRUE(VirnelLoginKit::getUserBindInfo().empty());
  EXPECT_FALSE(VirnelLoginKit::userID());
  EXPECT_EQ(logTask("level_up", false).calls, 0);
  EXPECT_TRUE(log.contains("please logTaskEvent after login success"));
}

TEST_F(GameIncludeSetTest, TheUserCentreOpensOnlyAfterLogin) {
  // The shipped resources (the centre's interface file and texts), pointed
  // at the service, on a simulated phone.
  const test_support::TestBundle bundle;
  ASSERT_NO_FATAL_FAILURE(bundle.copyShippedMainBundle());
  ASSERT_NO_FATAL_FAILURE(bundle.mergeStyle({{"mainurl", service.baseUrl()}}));
  ASSERT_NO_FATAL_FAILURE(bundle.mergeInfo({{"GATEWAY_BASE_URL", service.origin()}}));
  // The simulated phone exists before launch, so the SDK's windows are made on it.
  platform::ui::Simulator sim(platform::ui::SimulatedDevice::iPhone8());
  launch();

  VirnelLoginKit::enterUserCenter();
  sim.advance(1);
  EXPECT_EQ(shownScreen(), nullptr) << "before login";

  VirnelLoginKit::fastlyStartGame();
  ASSERT_TRUE(waitFor([&] { return game->heard.count("loginUid") >= 1; })) << "no login";
  // The same call that showed nothing before login now shows the centre, because `loginUid` has
  // been heard.
  VirnelLoginKit::enterUserCenter();
  sim.advance(1);
  ASSERT_NE(shownScreen(), nullptr) << "after login";
  EXPECT_EQ(shownScreen()->className(), "UserCenterViewController") << "a guest's centre";
}

TEST_F(GameIncludeSetTest, InitQuickStartQueriesRoleTaskEventAndLogout) {
  launch();
  VirnelLoginKit::fastlyStartGame();
  ASSERT_TRUE(waitFor([&] { return game->heard.count("loginUid") >= 1; })) << "no login";

  // The quick start made a guest of this device on the service.
  const auto guest =
      service.guestAccount(VirnelLoginKit::getDeviceID(), test_support::kProductCode);
  ASSERT_TRUE(guest);
  ASSERT_TRUE(VirnelLoginKit::userID());
  EXPECT_EQ(*VirnelLoginKit::userID(), guest->uid);
  EXPECT_EQ(game->lastUid(), guest->uid);
  EXPECT_FALSE(VirnelLoginKit::getUserToken().empty());
  EXPECT_EQ(VirnelLoginKit::getUserToken(), game->lastToken());
  EXPECT_TRUE(VirnelLoginKit::isUserGuest());
  EXPECT_EQ(VirnelLoginKit::getUserAccount(), "") << "a guest has no account name";
  // The locale's country, and the address and country the service gave at init.
  platform::Locale::setOverride("en_GB");
  EXPECT_EQ(VirnelLoginKit::getNationCode(),
            (platform::Dictionary{{"countryCode", "GB"},
                                  {"ip", "127.0.0.1"},
                                  {"ipCountryCode", service.options().countryCode}}));

  sdk::VirnelRoleInfo role;
  role.server_name = "S1";
  role.server_id = std::string("1");
  role.game_role_name = "Ann";
  role.game_role_id = "r-1";
  VirnelLoginKit::setGameRoleInfo(role);
  // Waits for the service to receive the report, then checks the first journal entry field by
  // field, with the uid being the guest's.
  ASSERT_TRUE(waitFor([&] { return service.requestCount("v2/auth/setGameRoleInfo") >= 1; }));
  const auto reported = service.journalFor("v2/auth/setGameRoleInfo").front();
  EXPECT_EQ(reported.text("uid"), guest->uid);
  EXPECT_EQ(reported.text("gameRoleName"), "Ann");
  EXPECT_EQ(reported.text("gameRoleId"), "r-1");
  EXPECT_EQ(reported.text("serverId"), "1");
  EXPECT_EQ(reported.text("serverName"), "S1");

  const TaskAnswer answer = logTask("level_up", true);
  EXPECT_EQ(answer.message, "success");
  EXPECT_TRUE(answer.success);

  // Logout is complete once `gameLogoutComplete` is heard; only then is the user ID expected to be
  // empty.
  VirnelLoginKit::logout();
  ASSERT_TRUE(waitFor([&] { return game->heard.count("gameLogoutComplete") >= 1; }));
  EXPECT_FALSE(VirnelLoginKit::userID());
}

}  // namespace
