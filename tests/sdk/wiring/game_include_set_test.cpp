// The SDK as a game sees it: this program includes nothing of sdk/ but the
// game's include set, starts the SDK the way a game does (prepareForLaunch,
// then the entry point) and drives the public operations against the local
// account service and gateway.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dev_service/dev_service.h"
#include "platform/app/application.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/sandbox.h"
#include "sdk/include/virnel_login_kit.h"
#include "tests/support/product_code.h"
#include "tests/support/recording_game.h"

namespace {

using sdk::VirnelLoginKit;

using Game = test_support::RecordingGame;

class Host : public platform::ApplicationDelegate {
 public:
  explicit Host(std::shared_ptr<Game> game) : game_(std::move(game)) {}
  bool didFinishLaunching(const platform::Dictionary&) override {
    VirnelLoginKit::setFunctionLoginCallback(game_);
    VirnelLoginKit::initSDKWithProductCode(test_support::kProductCode, game_);
    return true;
  }

 private:
  std::shared_ptr<Game> game_;
};

struct TaskAnswer {
  int calls = 0;
  std::string message;
  bool success = false;
};

class GameIncludeSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.start());
    const auto root = platform::Sandbox::directory() / "HostApp.app";
    std::filesystem::create_directories(root / "KQBundle.bundle");
    platform::plist::writeFileAtomically(
        root / "Info.plist",
        platform::Value(platform::Dictionary{{"CFBundleIdentifier", "com.velmora.host"},
                                             {"CFBundleShortVersionString", "1.0.0"},
                                             {"GATEWAY_BASE_URL", service.baseUrl()}}),
        false);
    platform::plist::writeFileAtomically(
        root / "KQBundle.bundle" / "ColorStyle.plist",
        platform::Value(platform::Dictionary{{"mainurl", service.baseUrl()}}), false);
    platform::Bundle::setMainBundlePath(root);
  }
  void TearDown() override {
    platform::Scheduler::shared().settle();
    service.stop();
  }

  void launch() {
    VirnelLoginKit::prepareForLaunch();
    platform::ApplicationMain(0, nullptr, [this] { return std::make_shared<Host>(game); });
    platform::Scheduler::shared().advance(0.2);
    ASSERT_TRUE(waitFor([&] { return game->heard.count("qgSDKInitDone") >= 1; })) << "no init";
  }
  bool waitFor(const std::function<bool()>& condition) {
    return platform::Scheduler::shared().pumpUntil(condition);
  }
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
      platform::Scheduler::shared().advance(11);
    }
    return *answer;
  }

  dev_service::DevService service;
  std::shared_ptr<Game> game = std::make_shared<Game>();
};

TEST_F(GameIncludeSetTest, BeforeLoginTheAccountOperationsOnlyLog) {
  launch();
  platform::LogCapture log;
  VirnelLoginKit::enterUserCenter();
  EXPECT_TRUE(log.contains("notlogin")) << "enterUserCenter before login";
  EXPECT_TRUE(VirnelLoginKit::getUserBindInfo().empty());
  EXPECT_FALSE(VirnelLoginKit::userID());
  EXPECT_EQ(logTask("level_up", false).calls, 0);
  EXPECT_TRUE(log.contains("please logTaskEvent after login success"));
}

TEST_F(GameIncludeSetTest, InitQuickStartQueriesRoleTaskEventAndLogout) {
  launch();
  VirnelLoginKit::fastlyStartGame();
  ASSERT_TRUE(waitFor([&] { return game->heard.count("loginUid") >= 1; })) << "no login";

  ASSERT_TRUE(VirnelLoginKit::userID());
  EXPECT_EQ(*VirnelLoginKit::userID(), game->lastUid());
  EXPECT_EQ(VirnelLoginKit::getUserToken(), game->lastToken());
  EXPECT_TRUE(VirnelLoginKit::isUserGuest());
  EXPECT_EQ(VirnelLoginKit::getUserAccount(), "") << "a guest has no account name";
  const platform::Dictionary nation = VirnelLoginKit::getNationCode();
  EXPECT_TRUE(nation.contains("ip"));

  sdk::VirnelRoleInfo role;
  role.server_name = "S1";
  role.server_id = std::string("1");
  role.game_role_name = "Ann";
  role.game_role_id = "r-1";
  VirnelLoginKit::setGameRoleInfo(role);
  ASSERT_TRUE(waitFor([&] { return service.requestCount("v2/auth/setGameRoleInfo") >= 1; }));

  const TaskAnswer answer = logTask("level_up", true);
  EXPECT_EQ(answer.message, "success");
  EXPECT_TRUE(answer.success);

  VirnelLoginKit::logout();
  ASSERT_TRUE(waitFor([&] { return game->heard.count("gameLogoutComplete") >= 1; }));
  EXPECT_FALSE(VirnelLoginKit::userID());
}

}  // namespace
