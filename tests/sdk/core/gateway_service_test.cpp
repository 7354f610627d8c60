// The gateway requests against the local service on 127.0.0.1: the service
// verifies each path token and event signature the client makes, the reads
// bring back what their callers use, and the facade's task event gets the
// service's answer.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dev_service/dev_service.h"
#include "net_fixture.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/value.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/core/session/user.h"
#include "sdk/include/virnel_login_kit.h"

namespace {

using platform::Dictionary;
using platform::Value;

// Journal keys, written without a leading slash.
constexpr const char* kUserCentre = "account/v1/public/user-center";
constexpr const char* kPopup = "account/v1/public/games/popup";
constexpr const char* kTaskEvent = "quest/v1/public/quest/event";

class GatewayService : public ::testing::Test {
 protected:
  void SetUp() override {
    // If the service cannot start, the ASSERT ends SetUp and the test body does not run.
    ASSERT_TRUE(service.start());
    // Both the main URL and the gateway point at the local service, so every read and event
    // reaches it.
    sdk::testing::installMainBundle(
        {}, {{"mainurl", service.baseUrl()}, {"GATEWAY_BASE_URL", service.origin()}});
    sdk::OrvelProduct::sharedInstance().setProductID(sdk::testing::kProductCode);
    // Logs in through the session store; the journal shows that the popup read takes its uid
    // "10001" from here.
    logIn("10001");
  }
  void TearDown() override {
    // Settling first lets queued requests and completions finish while the service is still up.
    platform::Scheduler::shared().settle();
    service.stop();
  }

  static void logIn(std::string uid) {
    // Each call replaces the current user with a fresh model that carries only the uid.
    auto user = std::make_shared<sdk::CurUserModel>();
    user->setUid(std::move(uid));
    sdk::User::sharedInstance().setCurrentUser(user);
  }
  static sdk::OrvelsNetManager& net() { return sdk::OrvelsNetManager::sharedInstance(); }

  // The reply body of a completed request.
  static Value body(const sdk::testing::Captured& captured) {
    // The completion's result keeps the service's reply body under "data"; a missing key gives a
    // null Value.
    const Value* data = captured.result.get("data");
    return data ? *data : Value();
  }

  dev_service::DevService service;
};

// Expects code 0, the reply's own success flag, the user id "10001" as text, and a delete page
// under the service origin. The journal must then hold one verified entry whose ts is the starting
// second.
TEST_F(GatewayService, UserCentreReadIsVerifiedAndBringsTheCentresData) {
  sdk::testing::Captured captured;
  net().findUserInfoWithUid("10001", captured.completion());
  ASSERT_TRUE(captured.wait());
  ASSERT_EQ(captured.code(), 0);
  const Value reply = body(captured);
  EXPECT_EQ(*reply.get("success"), Value(true));
  EXPECT_EQ(*reply.path({"data", "user", "id"}), Value("10001"));
  ASSERT_NE(reply.path({"data", "deleteURL"}), nullptr);
  EXPECT_EQ(reply.path({"data", "deleteURL"})->description(),
            service.origin() + "/pages/delete-account");

  const auto entries = service.journalFor(kUserCentre);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].signatureOk);
  EXPECT_EQ(entries[0].text("ts"), "1767225600");
}

TEST_F(GatewayService, UserCentreFailureReachesTheCallerAsABody) {
  // The switch's second field set to true makes the user-centre read fail at the service.
  service.setGatewaySwitches({dev_service::PopupReply::NoticePage, true});
  sdk::testing::Captured captured;
  net().findUserInfoWithUid("10001", captured.completion());
  ASSERT_TRUE(captured.wait());
  // A refusal by the service still completes with code 0; the failure shows only inside the body
  // as success false with an error message.
  EXPECT_EQ(captured.code(), 0);
  EXPECT_EQ(*body(captured).get("success"), Value(false));
  EXPECT_TRUE(body(captured).path({"errors", "message"})->isString());
}

TEST_F(GatewayService, PopupReadBringsTheNoticeAddressAndCarriesTheQuery) {
  const struct {
    const char* name;
    dev_service::PopupReply mode;
    std::optional<Dictionary> query;
    std::optional<std::string> page;  // the "data" address's page, if any
    // The pairs the service decoded, in order, as a JSON array of [key, value] arrays.
    const char* pairs;                // the query pairs the service read
  } cases[] = {
      {"notice, no query", dev_service::PopupReply::NoticePage, std::nullopt, "notice", "[]"},
      {"invisible background, two pairs", dev_service::PopupReply::InvisibleBackgroundPage,
       Dictionary{{"a", 1}, {"b", 2}}, "invisible-background", R"([["a","1"],["b","2"]])"},
      {"no address, escaped and split values", dev_service::PopupReply::NoAddress,
       Dictionary{{"note", "50% off"}, {"x", "1&y=2"}}, std::nullopt,
       R"([["note","50% off"],["x","1"],["y","2"]])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service.setGatewaySwitches({c.mode, false});
    // Clearing the journal per case makes the single popup entry belong to this case.
    service.clearJournal();
    sdk::testing::Captured captured;
    net().findNoticeWithDict(c.query, captured.completion());
    ASSERT_TRUE(captured.wait());
    ASSERT_EQ(captured.code(), 0);
    const Value reply = body(captured);
    EXPECT_EQ(*reply.get("success"), Value(true));
    if (c.page) {
      ASSERT_NE(reply.get("data"), nullptr);
      EXPECT_EQ(reply.get("data")->description(), service.origin() + "/pages/" + *c.page);
    } else {
      // NoAddress leaves out the "data" key altogether.
      EXPECT_EQ(reply.get("data"), nullptr);
    }
    const auto entries = service.journalFor(kPopup);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].signatureOk);
    EXPECT_EQ(entries[0].text("uid"), "10001");
    EXPECT_EQ(entries[0].paramsJson, c.pairs);
  }
}

// Each case logs in through the session store, which is where the facade reads the uid.
TEST_F(GatewayService, TaskEventAnswersTheGameWithTheServicesVerdict) {
  const struct {
    const char* uid;
    std::string message;
    bool success;
  } cases[] = {
      {"10001", "success", true},
      // Sent as 0 but signed as "abc": the service cannot verify it.
      {"abc", "The event signature does not match", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uid);
    logIn(c.uid);
    std::vector<std::pair<std::string, bool>> answers;
    sdk::VirnelLoginKit::logTaskEvent(
        "level_up", Value(5),
        [&](const std::string& message, bool success, const sdk::VirnelNetResult& result) {
          // result.result is true in both cases, because the transport got a well-formed reply
          // even when the service rejected the signature.
          EXPECT_TRUE(result.result);
          answers.emplace_back(message, success);
        });
    // pumpUntil returns false if the block never runs, so the ASSERT fails instead of hanging.
    ASSERT_TRUE(platform::Scheduler::shared().pumpUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers.front(), std::make_pair(c.message, c.success));
  }
  // The journal is not cleared in the loop, so both events appear in order.
  const auto entries = service.journalFor(kTaskEvent);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0].signatureOk);
  // userData carries the uid as a JSON integer: 10001 for "10001" and 0 for "abc".
  EXPECT_EQ(entries[0].text("userData"), R"({"uid":10001})");
  EXPECT_EQ(entries[1].text("userData"), R"({"uid":0})");
}

}  // namespace
