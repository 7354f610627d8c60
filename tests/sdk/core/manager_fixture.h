// Test scaffolding for the manager, its hub and the callback helper: the
// local account service on 127.0.0.1, a main bundle whose "mainurl" points
// at it, a game object that records every callback it hears, and a host
// delegate that starts the SDK the way a game does.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dev_service/dev_service.h"
#include "net_fixture.h"
#include "platform/app/application.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/services/call_log.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/manager/sdk_wiring.h"
#include "sdk/core/session/user.h"
#include "sdk/include/virnel_login_kit.h"
#include "tests/support/hand_over_scope.h"
#include "tests/support/product_code.h"
#include "tests/support/recording_game.h"
#include "tests/support/recording_hand_overs.h"

namespace manager_test {

inline constexpr const char* kProductCode = test_support::kProductCode;
inline constexpr const char* kRegisterVisitor = "v2/user/registerVisitor";
inline constexpr const char* kAutoLogin = "v2/user/autoLogin";
inline constexpr const char* kRoleInfo = "v2/auth/setGameRoleInfo";
inline constexpr const char* kOnline = "v2/auth/asyUonline";

using Heard = test_support::Heard;
using Game = test_support::RecordingGame;

// The host's application delegate: registers the game as login callback,
// then starts the SDK with it as init callback.
class HostDelegate : public platform::ApplicationDelegate {
 public:
  explicit HostDelegate(std::shared_ptr<Game> game) : game_(std::move(game)) {}
  bool didFinishLaunching(const platform::Dictionary&) override {
    sdk::VirnelLoginKit::setFunctionLoginCallback(game_);
    sdk::VirnelLoginKit::initSDKWithProductCode(kProductCode, game_);
    return true;
  }

 private:
  std::shared_ptr<Game> game_;
};

// The account service, a main bundle pointing at it, and the host app.
class ManagerServiceTest : public ::testing::Test {
 protected:
  ManagerServiceTest() = default;
  // A service with these options, started by the test itself (not SetUp)
  // when `startInSetUp` is false.
  ManagerServiceTest(dev_service::ServiceOptions options, bool startInSetUp)
      : service(std::move(options)), startServiceInSetUp_(startInSetUp) {}

  platform::Dictionary extraInfo;
  platform::Dictionary extraStyle;

  void SetUp() override {
    if (startServiceInSetUp_) {
      ASSERT_TRUE(service.start());
      installBundle();
    }
    platform::services::CallLog::shared().clear();
    handOverScope.install(handOvers);
  }
  void TearDown() override {
    platform::Scheduler::shared().settle();
    service.stop();
  }

  // The main bundle, its "mainurl" pointing at `mainUrl` (default: the service).
  void installBundle(std::optional<std::string> mainUrl = std::nullopt) {
    platform::Dictionary info{{"CFBundleIdentifier", "com.velmora.host"},
                              {"CFBundleShortVersionString", "1.0.0"}};
    info.merge(extraInfo);
    platform::Dictionary style{{"mainurl", mainUrl.value_or(service.baseUrl())}};
    style.merge(extraStyle);
    sdk::testing::installMainBundle(info, style);
  }

  // The entry point with the host delegate, up to the first init success.
  void launch() {
    game = std::make_shared<Game>();
    delegate = std::make_shared<HostDelegate>(game);
    sdk::registerSdkLoad(handOvers.set());
    platform::ApplicationMain(0, nullptr, [this] { return delegate; });
    advance(0.2);  // the empty push token opens the product gate
    ASSERT_TRUE(waitFor([&] { return game->heard.count("qgSDKInitDone") >= 1; }))
        << "the SDK did not initialise";
  }

  // The quick start, until the game has heard `logins` logins in all.
  void quickStart(std::size_t logins = 1) {
    sdk::VirnelLoginKit::fastlyStartGame();
    ASSERT_TRUE(waitFor([&] { return game->heard.count("loginUid") >= logins; }))
        << "no login reached the game";
  }

  bool waitFor(const std::function<bool()>& condition) {
    return platform::Scheduler::shared().pumpUntil(condition);
  }
  static void advance(double seconds) { platform::Scheduler::shared().advance(seconds); }
  std::size_t requests(std::string_view path) const { return service.requestCount(path); }

  // The calls that reached the manager's hand-overs, by name.
  std::vector<std::string> seamCalls() const { return handOvers.calls.names(); }

  // Recording fakes of the screen coordinator, overlay, alerts, purchases.
  test_support::RecordingHandOvers handOvers;

  dev_service::DevService service;
  std::shared_ptr<Game> game;
  std::shared_ptr<HostDelegate> delegate;

  // Last: the hand-overs go before the fixture's other members.
  test_support::HandOverScope handOverScope;

 private:
  bool startServiceInSetUp_ = true;
};

}  // namespace manager_test
