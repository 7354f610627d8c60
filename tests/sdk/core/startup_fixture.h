// Test helpers for the SDK's start-up: a host bundle written into the test's
// sandbox, a host application delegate like the host app's (without its
// window), and recording doubles for the init request and the token upload.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/app/application.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/user_defaults.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/manager/sdk_wiring.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/include/virnel_init_callback.h"
#include "sdk/include/virnel_login_kit.h"
#include "tests/support/product_code.h"
#include "tests/support/recording_hand_overs.h"
#include "tests/support/test_bundle.h"

namespace startup_test {

inline constexpr const char* kProductCode = test_support::kProductCode;

// The host's main bundle in the sandbox: Info.plist (always naming the
// host), KQBundle.bundle with its style list, and any other file.
class HostBundle : public test_support::TestBundle {
 public:
  HostBundle() : TestBundle(Start::Kept) {}

  void info(platform::Dictionary values) const {
    values.set("CFBundleIdentifier", "com.example.host");
    TestBundle::info(values);
  }
};

// One recorded hand-over of a request, completed by the test on main.
struct Sent {
  sdk::RequestCompletion completion;
  bool onMainThread = false;
  std::optional<std::string> storedPushToken;  // "PUSH_TOKEN_KEY" when it was sent
  double at = 0;
};

class RequestDouble {
 public:
  void record(sdk::RequestCompletion completion) {
    Sent sent{std::move(completion), platform::isMainThread(),
              platform::UserDefaults::standard().stringForKey(sdk::kPushTokenKey),
              platform::Scheduler::shared().uptime()};
    std::lock_guard lock(mutex_);
    sent_.push_back(std::move(sent));
  }
  std::size_t count() const {
    std::lock_guard lock(mutex_);
    return sent_.size();
  }
  Sent at(std::size_t i) const {
    std::lock_guard lock(mutex_);
    return sent_.at(i);
  }
  // Completes the i-th request on the main thread.
  void complete(std::size_t i, const sdk::RequestResult& result) const { at(i).completion(result); }
  void completeLast(const sdk::RequestResult& result) const { complete(count() - 1, result); }

 private:
  mutable std::mutex mutex_;
  std::vector<Sent> sent_;
};

// Request results as the account-service client delivers them.
inline sdk::RequestResult serverSuccess(platform::Dictionary payload = {}) {
  return {{"error_code", 0},
          {"error_msg", ""},
          {"data", platform::Dictionary{{"result", true}, {"data", payload}}}};
}
inline sdk::RequestResult serverRefusal(int id, const std::string& message) {
  return {{"error_code", 0},
          {"error_msg", ""},
          {"data", platform::Dictionary{
                       {"result", false},
                       {"error", platform::Dictionary{{"id", id}, {"message", message}}}}}};
}
inline sdk::RequestResult transportFailure() {
  return {{"error_code", -9999}, {"error_msg", "Could not connect to the server."}};
}

// The host app's delegate without its window: the launch sequence starts
// the SDK; push results are forwarded to the facade.
class HostAppDelegate : public platform::ApplicationDelegate,
                        public sdk::VirnelInitCallback,
                        public std::enable_shared_from_this<HostAppDelegate> {
 public:
  std::function<void()> atLaunch;  // runs first in didFinishLaunching
  int initDone = 0;

  bool didFinishLaunching(const platform::Dictionary&) override {
    if (atLaunch) atLaunch();
    platform::UserDefaults::standard().boolForKey("app_config_orientation_key");
    platform::logLine("初始化");
    sdk::VirnelLoginKit::initSDKWithProductCode(kProductCode, weak_from_this());
    return true;
  }
  void didRegisterForRemoteNotificationsWithDeviceToken(const platform::Bytes& token) override {
    sdk::VirnelLoginKit::applicationRegisterForRemoteNotificationsWithDeviceToken(token);
  }
  void didFailToRegisterForRemoteNotifications(const platform::AppError&) override {
    sdk::VirnelLoginKit::applicationdidFailToRegisterForRemoteNotifications();
  }
  void qgSDKInitDone() override { ++initDone; }
};

// Replaces the request hand-overs with the doubles and the pieces not under
// test with quiet stand-ins.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startup = std::make_shared<test_support::ScriptedStartupServices>();
    startup->onSendInit = [this](sdk::RequestCompletion c) { inits.record(std::move(c)); };
    startup->onSendNewToken = [this](sdk::RequestCompletion c) { uploads.record(std::move(c)); };
    startup->onQuickStart = [this] { ++quickStarts; };
    startup->onIntegrationCheck = [this](bool success, const std::string& slug,
                                         const platform::Dictionary& extra) {
      std::lock_guard lock(checksMutex);
      checks.push_back({{"success", success}, {"slug", slug}, {"extra", extra}});
    };
    sdk::HandOverSet set;
    set.startup = startup;
    sdk::HandOvers::install(set);
    sdk::registerSdkLoad(set);
  }

  // Runs the entry point with the host delegate (the manager's load hook,
  // then the launch); the first activation is left queued on main.
  void launch() {
    delegate = std::make_shared<HostAppDelegate>();
    platform::ApplicationMain(0, nullptr, [this] { return delegate; });
  }

  std::vector<platform::Dictionary> integrationChecks() {
    std::lock_guard lock(checksMutex);
    return checks;
  }

  static void advance(double seconds) { platform::Scheduler::shared().advance(seconds); }

  std::shared_ptr<test_support::ScriptedStartupServices> startup;
  HostBundle bundle;
  RequestDouble inits;
  RequestDouble uploads;
  std::atomic<int> quickStarts{0};
  std::shared_ptr<HostAppDelegate> delegate;
  std::mutex checksMutex;
  std::vector<platform::Dictionary> checks;
};

}  // namespace startup_test
