// Test scaffolding for the gateway requests on the scripted transport: a main
// bundle whose gateway is an address where nothing listens, the product code
// set, a session whose current uid the test chooses, and helpers to read
// back what was sent.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net_fixture.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/json.h"
#include "platform/foundation/value.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "tests/support/scripted_transport.h"

namespace gateway_test {

// Nothing listens here; the scripted transport answers instead.
inline constexpr const char* kGateway = "http://127.0.0.1:9";
inline constexpr const char* kTaskEventPath = "/quest/v1/public/quest/event";
// The product code the tables' tokens and signatures were computed with.
inline constexpr const char* kCode = "12345678901234567890123456789012";

class GatewayRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    sdk::testing::installMainBundle({}, {{"mainurl", "http://127.0.0.1:9/"},
                                         {"GATEWAY_BASE_URL", std::string(kGateway) + "/"}});
    sdk::OrvelProduct::sharedInstance().setProductID(kCode);
    net().setTransport(transport);
    setCurrentUid("10001");
  }
  void TearDown() override {
    platform::Scheduler::shared().settle();
    net().setTransport(nullptr);
  }

  static sdk::OrvelsNetManager& net() { return sdk::OrvelsNetManager::sharedInstance(); }

  static void setCurrentUid(std::string uid) {
    net().setSessionProvider([uid] { return sdk::SessionSnapshot{uid, "token", ""}; });
  }

  // Moves the wall clock to 2026-01-01 00:00:00 UTC + `offset` seconds.
  static void setClock(double offset) {
    auto& scheduler = platform::Scheduler::shared();
    scheduler.jumpWall(1767225600.0 + offset - scheduler.since1970());
  }

  // The last attempt's body parsed as JSON (null when it is not JSON).
  platform::Value lastBody() const {
    const auto requests = transport->requests();
    if (requests.empty()) return {};
    return platform::json::parse(requests.back().body).value.value_or(platform::Value());
  }

  std::shared_ptr<test_support::ScriptedTransport> transport =
      std::make_shared<test_support::ScriptedTransport>();
};

}  // namespace gateway_test
