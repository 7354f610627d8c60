// The facade's task event on the scripted transport: when it sends at all,
// what the game's block is told for each kind of reply, and what the body
// carries for the value the game gives. Also the facade's nation codes.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gateway_fixture.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/locale.h"
#include "platform/foundation/log.h"
#include "platform/foundation/value.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/core/session/user.h"
#include "sdk/include/virnel_login_kit.h"

namespace gateway_test {
namespace {

using platform::Dictionary;
using platform::Value;
using sdk::VirnelLoginKit;
using test_support::ScriptedTransport;

// Holds one call of the game's block: its message, its success flag and the transport result.
struct Answer {
  std::string message;
  bool success = false;
  sdk::VirnelNetResult result;
};

// Logs in through the session store as well as the fixture's session provider, because the facade
// checks the stored user.
class TaskEvent : public GatewayRequests {
 protected:
  void SetUp() override {
    GatewayRequests::SetUp();
    logIn("10001");
  }

  // The session store's current user (its uid is what the facade checks).
  static void logIn(std::optional<std::string> uid) {
    auto user = std::make_shared<sdk::CurUserModel>();
    user->setUid(std::move(uid));
    sdk::User::sharedInstance().setCurrentUser(user);
  }

  // Sends one event and lets everything run; the answers the block got.
  std::vector<Answer> send(const std::string& name, const Value& value) {
    // The block captures answers by reference, so settle() must run every queued task before the
    // vector is returned.
    std::vector<Answer> answers;
    VirnelLoginKit::logTaskEvent(
        name, value,
        [&](const std::string& message, bool success, const sdk::VirnelNetResult& result) {
          answers.push_back({message, success, result});
        });
    platform::Scheduler::shared().settle();
    return answers;
  }
};

// In both cases the facade only logs: the block is not called and the transport sees no attempt.
TEST_F(TaskEvent, NothingIsSentNorAnsweredWithoutAUserOrAName) {
  const struct {
    const char* name;
    std::optional<std::string> uid;
    std::string eventName;
    const char* logged;
  } cases[] = {
      {"nobody logged in", std::nullopt, "level_up", "please logTaskEvent after login success"},
      {"empty event name", "10001", "", "eventNameIsEmpty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    logIn(c.uid);
    // The capture starts after logIn, so it holds only what the send logs.
    platform::LogCapture log;
    EXPECT_TRUE(send(c.eventName, Value("1")).empty());
    EXPECT_TRUE(log.contains(c.logged));
    EXPECT_EQ(transport->attempts(), 0u);
  }
}

// success true always yields the message "success" and ignores the server's own message. success
// false passes the server's message on, or "" when there is none. A transport failure or a missing
// marker gives success false and result.result false.
TEST_F(TaskEvent, TheBlockHearsTheGatewaysAnswer) {
  const std::string noConnection =
      platform::URLError::withCode(platform::kURLErrorCannotConnectToHost).localizedDescription;
  const struct {
    const char* name;
    ScriptedTransport::Reply reply;
    std::string message;
    bool success;
    bool transportOk;
  } cases[] = {
      {"accepted", ScriptedTransport::json(Dictionary{{"success", true}, {"message", "ignored"}}),
       "success", true, true},
      {"refused with a message",
       ScriptedTransport::json(Dictionary{{"success", false}, {"message", "Unknown quest"}}),
       "Unknown quest", false, true},
      {"refused without a message", ScriptedTransport::json(Dictionary{{"success", false}}), "",
       false, true},
      {"no connection", ScriptedTransport::failure(), noConnection, false, false},
      {"no success marker", ScriptedTransport::json(Dictionary{{"message", "odd"}}),
       "Network data format error", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Re-scripting the event path per case gives each send its own reply.
    transport->script(kTaskEventPath, {c.reply});
    const std::vector<Answer> answers = send("level_up", Value("3"));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].message, c.message);
    EXPECT_EQ(answers[0].success, c.success);
    EXPECT_EQ(answers[0].result.result, c.transportOk);
  }
}

// Integers, reals and text keep their type in eventData.value; a null value is sent as the empty
// text "".
TEST_F(TaskEvent, TheValueIsSentAsGivenAndNullAsEmptyText) {
  const struct {
    const char* name;
    Value given;
    Value sent;
  } cases[] = {
      {"integer", Value(12), Value(12)},
      {"real", Value(1.25), Value(1.25)},
      {"text", Value("gold"), Value("gold")},
      {"null", Value(), Value("")},
  };
  transport->script(kTaskEventPath, {ScriptedTransport::json(Dictionary{{"success", true}})});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    send("level_up", c.given);
    const Value body = lastBody();
    const Value* sent = body.path({"eventData", "value"});
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(*sent, c.sent);
    EXPECT_EQ(sent->type(), c.sent.type());
  }
}

// With no block, the event is still sent once and nothing is called back.
TEST_F(TaskEvent, AnEmptyBlockIsNeverCalled) {
  transport->script(kTaskEventPath, {ScriptedTransport::json(Dictionary{{"success", true}})});
  VirnelLoginKit::logTaskEvent("level_up", Value("1"), nullptr);
  platform::Scheduler::shared().settle();
  EXPECT_EQ(transport->attempts(kTaskEventPath), 1u);
}

TEST(NationCode, KeysBeforeAndAfterAnInitReply) {
  const struct {
    const char* name;
    const char* locale;
    std::optional<std::string> ip;  // as an init reply set it
    std::optional<std::string> countryCode;
    Dictionary expected;
  } cases[] = {
      {"before any init success", "en_US", std::nullopt, std::nullopt,
       Dictionary{{"countryCode", "US"}, {"ip", "0.0.0.0"}, {"ipCountryCode", ""}}},
      {"after an init reply", "de_DE", "203.0.113.7", "DE",
       Dictionary{{"countryCode", "DE"}, {"ip", "203.0.113.7"}, {"ipCountryCode", "DE"}}},
      {"a locale without a region", "en", "203.0.113.7", "DE",
       Dictionary{{"ip", "203.0.113.7"}, {"ipCountryCode", "DE"}}},
  };
  auto& product = sdk::OrvelProduct::sharedInstance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The locale override alone decides countryCode; ip and ipCountryCode follow only the product
    // setters.
    platform::Locale::setOverride(c.locale);
    if (c.ip) product.setIntellectua(*c.ip);
    if (c.countryCode) product.setIntellectuaCountryCode(*c.countryCode);
    EXPECT_EQ(VirnelLoginKit::getNationCode(), c.expected);
  }
}

}  // namespace
}  // namespace gateway_test
