// Test scaffolding for the account-service client: a main bundle in the
// test's sandbox (Info.plist and KQBundle.bundle/ColorStyle.plist), the local
// account service on a free loopback port, and helpers that wait for a
// request's completion on the main queue.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "dev_service/dev_service.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/value.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "tests/support/product_code.h"
#include "tests/support/test_bundle.h"

namespace sdk::testing {

inline constexpr const char* kProductCode = test_support::kProductCode;

// Writes a main bundle with the given Info.plist and style list into the
// sandbox and makes it the main bundle. Call before the SDK's singletons are
// first used (each test runs in a process of its own).
inline std::filesystem::path installMainBundle(const platform::Dictionary& info,
                                               const platform::Dictionary& style) {
  const test_support::TestBundle bundle(test_support::TestBundle::Start::Kept);
  bundle.info(info);
  bundle.style(style);
  return bundle.root();
}

// Collects one request's outcome (main queue).
struct Captured {
  int calls = 0;
  bool onMainThread = false;
  RequestResult result;

  RequestCompletion completion() {
    return [this](const RequestResult& r) {
      ++calls;
      onMainThread = platform::isMainThread();
      result = r;
    };
  }
  bool wait(int count = 1) {
    return platform::Scheduler::shared().pumpUntil([&] { return calls >= count; });
  }
  long long code() const {
    const auto* v = result.get("error_code");
    return v ? v->integerValue() : 12345;
  }
  std::string message() const { return platform::describe(result.get("error_msg")); }
};

// The local account service plus a main bundle whose "mainurl" points at it.
class ServiceTest : public ::testing::Test {
 protected:
  // Extra Info.plist keys for a test (set before SetUp runs).
  platform::Dictionary extraInfo;
  platform::Dictionary extraStyle;
  bool setProductCode = true;

  void SetUp() override {
    ASSERT_TRUE(service.start());
    platform::Dictionary info{{"CFBundleIdentifier", "com.velmora.tests"},
                              {"CFBundleShortVersionString", "3.1.4"}};
    info.merge(extraInfo);
    platform::Dictionary style{{"mainurl", service.baseUrl()}};
    style.merge(extraStyle);
    installMainBundle(info, style);
    if (setProductCode) OrvelProduct::sharedInstance().setProductID(kProductCode);
  }

  void TearDown() override {
    platform::Scheduler::shared().settle();
    service.stop();
  }

  OrvelsNetManager& net() { return OrvelsNetManager::sharedInstance(); }

  dev_service::DevService service;
};

}  // namespace sdk::testing
