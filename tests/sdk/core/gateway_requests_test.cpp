// The gateway requests as they leave the client (scripted transport): the
// signed read URLs, the pop-up query, the task-event body and signature, and
// how replies are classified. Every token and signature below was computed
// once outside the code (MD5 of the documented texts) and written down here.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gateway_fixture.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/value.h"
#include "sdk/core/net/orvels_net_manager.h"

namespace gateway_test {
namespace {

using platform::Dictionary;
using platform::Value;
using test_support::ScriptedTransport;

// Builds the expected user-centre read URL by joining the gateway, the fixed path, then uid, ts,
// product code and token with slashes; an empty uid leaves two slashes side by side, as in
// ".../user-center//1767225600/...".
std::string userCentreUrl(const std::string& uid, const std::string& ts, const std::string& token) {
  return std::string(kGateway) + "/account/v1/public/user-center/" + uid + "/" + ts + "/" + kCode +
         "/" + token;
}

// Same layout as the user-centre URL under the popup path; the tables give both paths the same
// token for a given uid and ts.
std::string popupUrl(const std::string& uid, const std::string& ts, const std::string& token) {
  return std::string(kGateway) + "/account/v1/public/games/popup/" + uid + "/" + ts + "/" + kCode +
         "/" + token;
}

// Each case sets the clock, makes one read and checks only the newest request. Rounding examples:
// +0.4 and +0.5 both give 1767225600 (the half goes to the even second), +0.6 gives 1767225601,
// and +1.5 goes up to the even 1767225602.
TEST_F(GatewayRequests, UserCentreUrlCarriesTheRoundedTimeAndItsToken) {
  // token = md5("userId=<uid>&ts=<ts>&<code>"); ts is "%.0f" of the wall
  // clock, which rounds halves to even.
  const struct {
    double clock;  // seconds after 2026-01-01 00:00:00 UTC
    // The uid passed to findUserInfoWithUid, not the session's "10001"; the "abc" and empty cases
    // show that the URL piece and the token follow this argument.
    const char* uid;
    const char* ts;
    const char* token;
  } cases[] = {
      {0.0, "10001", "1767225600", "433d483e69aed2085a8960a8fea57c52"},
      {0.4, "10001", "1767225600", "433d483e69aed2085a8960a8fea57c52"},
      {0.5, "10001", "1767225600", "433d483e69aed2085a8960a8fea57c52"},
      {0.6, "10001", "1767225601", "5db14569cd4a3a79f1ddda1400432207"},
      {1.5, "10001", "1767225602", "e0a3c257778e85f32dc9eab34fbce6b7"},
      {0.0, "abc", "1767225600", "5b91b04484a941a9f31d0c48f7cbc8f8"},
      {0.0, "", "1767225600", "a0ebdb578080ef7b4d3764f80f3d09a6"},
  };
  // setClock jumps by the difference to the target, so every case sets an absolute time and the
  // cases do not depend on their order.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.uid) + " at +" + std::to_string(c.clock));
    setClock(c.clock);
    net().findUserInfoWithUid(c.uid, nullptr);
    // Runs the queued request so the transport has recorded it before the checks.
    platform::Scheduler::shared().settle();
    // An ASSERT failure inside the loop returns from the whole test and skips the remaining cases.
    ASSERT_FALSE(transport->requests().empty());
    // Requests pile up across cases, so only back() belongs to this case.
    EXPECT_EQ(transport->requests().back().url, userCentreUrl(c.uid, c.ts, c.token));
    EXPECT_EQ(transport->requests().back().method, "GET");
  }
}

// The ts is whole seconds, so +0.1 and +0.3 both round to 1767225600 and give the same URL and
// token; +1.0 moves to 1767225601, which changes both.
TEST_F(GatewayRequests, ReadsInOneSecondShareTheirUrlAndTheNextSecondChangesIt) {
  std::vector<std::string> urls;
  for (double clock : {0.1, 0.3, 1.0}) {
    setClock(clock);
    net().findUserInfoWithUid("10001", nullptr);
    platform::Scheduler::shared().settle();
    urls.push_back(transport->requests().back().url);
  }
  const std::string first =
      userCentreUrl("10001", "1767225600", "433d483e69aed2085a8960a8fea57c52");
  const std::string later =
      userCentreUrl("10001", "1767225601", "5db14569cd4a3a79f1ddda1400432207");
  EXPECT_EQ(urls, (std::vector<std::string>{first, first, later}));
}

// The uid piece comes from the session provider (the fixture's "10001"), not from the query; each
// dictionary pair is appended after "?" in insertion order, without sorting.
TEST_F(GatewayRequests, PopupReadUsesTheCurrentUidAndAppendsTheQueryAsGiven) {
  const std::string base = popupUrl("10001", "1767225600", "433d483e69aed2085a8960a8fea57c52");
  const struct {
    const char* name;
    // nullopt and an empty dictionary both give the bare base with no "?".
    std::optional<Dictionary> query;
    std::string url;  // as the transport sends it (its 13 characters escaped)
  } cases[] = {
      {"absent", std::nullopt, base},
      {"empty", Dictionary{}, base},
      {"two pairs in the dictionary's order", Dictionary{{"b", 2}, {"a", "1"}}, base + "?b=2&a=1"},
      {"space and percent escaped by the transport", Dictionary{{"note", "50% off now"}},
       base + "?note=50%25%20off%20now"},
      {"ampersand and equals sign sent as they are", Dictionary{{"x", "1&y=2"}}, base + "?x=1&y=2"},
      {"text forms of other values", Dictionary{{"on", true}, {"ratio", 0.5}},
       base + "?on=1&ratio=0.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Expected escaping: "%" becomes %25 and " " becomes %20, but "&" and "=" inside a value pass
    // through unchanged, so "x" = "1&y=2" reads as two pairs. true is sent as "1" and 0.5 as
    // "0.5".
    net().findNoticeWithDict(c.query, nullptr);
    platform::Scheduler::shared().settle();
    ASSERT_FALSE(transport->requests().empty());
    EXPECT_EQ(transport->requests().back().url, c.url);
  }
}

// With an empty session uid, the URL gets an empty piece between two slashes and the same token as
// the user-centre read for an empty uid.
TEST_F(GatewayRequests, PopupReadWithoutALoggedInUserHasAnEmptyUidPiece) {
  setCurrentUid("");
  net().findNoticeWithDict(std::nullopt, nullptr);
  platform::Scheduler::shared().settle();
  ASSERT_FALSE(transport->requests().empty());
  EXPECT_EQ(transport->requests().back().url,
            popupUrl("", "1767225600", "a0ebdb578080ef7b4d3764f80f3d09a6"));
}

// Worked case: uid "42abc" is signed as that text but sent as the integer 42; "abc" and "" are
// both sent as 0, yet their signs differ because the signed texts differ.
TEST_F(GatewayRequests, TaskEventBodyHasIntegersAndSignsTheirTexts) {
  // sign = md5("eventCode=<name>&ts=<ts>&uid=<uid>&<code>") over the texts;
  // the body's "ts" and "uid" are the integers their leading digits give.
  const struct {
    const char* name;
    double clock;
    const char* uid;
    // The value must come back with its own type: "5" stays text, 7 an integer and 2.5 a real.
    Value value;
    long long sentTs;
    long long sentUid;
    const char* sign;
  } cases[] = {
      {"level_up", 0.0, "10001", Value("5"), 1767225600, 10001, "bd34892adf8518c43c1e2480d0e4c053"},
      {"level_up", 0.0, "abc", Value("5"), 1767225600, 0, "4cbf32d48ce6dfb4cbb2876955e77d6c"},
      {"level_up", 0.0, "42abc", Value(7), 1767225600, 42, "bf8ac397a2eca6f230a81bfa8f65925b"},
      {"level_up", 0.0, "", Value(""), 1767225600, 0, "9f0aba261cd29621e219e54e6d073fa2"},
      {"daily_login", 0.6, "10001", Value(2.5), 1767225601, 10001,
       "a1dad98d0378d7202d57740660cece92"},
      // ts at x.5 s: "%.0f" rounds the half to the even second.
      {"level_up", 0.5, "10001", Value("5"), 1767225600, 10001, "bd34892adf8518c43c1e2480d0e4c053"},
      {"level_up", 1.5, "10001", Value("5"), 1767225602, 10001, "2d138305e496012a9ff9caedfd17088c"},
  };
  // Case +0.5 expects the same sign as +0.0 because both round to the ts 1767225600.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " uid=" + c.uid);
    setClock(c.clock);
    // Here the uid comes from the network manager's session provider, not from the session store.
    setCurrentUid(c.uid);
    // A null completion still sends the event.
    net().logTaskEvent(c.name, c.value, nullptr);
    platform::Scheduler::shared().settle();

    const auto requests = transport->requests();
    ASSERT_FALSE(requests.empty());
    // The event URL is just the gateway plus the path, with no uid, ts or token pieces; these
    // travel in the body.
    EXPECT_EQ(requests.back().url, std::string(kGateway) + kTaskEventPath);
    EXPECT_EQ(requests.back().method, "POST");
    const Value body = lastBody();
    ASSERT_TRUE(body.isDictionary());
    EXPECT_EQ(*body.get("productCode"), Value(kCode));
    // The type check rejects a textual "1767225600", not just a wrong number.
    ASSERT_TRUE(body.get("ts")->isInteger());
    EXPECT_EQ(*body.get("ts"), Value(c.sentTs));
    ASSERT_TRUE(body.path({"userData", "uid"})->isInteger());
    EXPECT_EQ(*body.path({"userData", "uid"}), Value(c.sentUid));
    EXPECT_EQ(*body.path({"eventData", "name"}), Value(c.name));
    EXPECT_EQ(*body.path({"eventData", "value"}), c.value);
    EXPECT_EQ(body.path({"eventData", "value"})->type(), c.value.type());
    EXPECT_EQ(*body.get("sign"), Value(c.sign));
    // The key order is fixed, with sign last.
    EXPECT_EQ(body.asDictionary()->keys(),
              (std::vector<std::string>{"productCode", "ts", "userData", "eventData", "sign"}));
  }
}

struct ReplyCase {
  const char* name;
  ScriptedTransport::Reply reply;
  long long code;
  std::string message;
  // How many transport attempts this single read makes.
  std::size_t attempts;
};

// Both success true and success false complete with code 0; a reply without the "success" key
// gives -10002, an empty body -10000, and a transport failure -9999 after a second attempt.
TEST_F(GatewayRequests, RepliesAreCheckedForTheSuccessMarker) {
  const ReplyCase cases[] = {
      {"accepted", ScriptedTransport::json(Dictionary{{"success", true}, {"data", "x"}}), 0, "", 1},
      {"refused, still well-formed", ScriptedTransport::json(Dictionary{{"success", false}}), 0, "",
       1},
      {"no marker", ScriptedTransport::json(Dictionary{{"result", true}}), -10002,
       "Network data format error", 1},
      {"empty body", ScriptedTransport::raw(""), -10000, "Network data is empty", 1},
      {"no connection: tried twice", ScriptedTransport::failure(), -9999,
       "无外网连接或者网络不稳定", 2},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The script key is the token this read's URL carries for uid 10001 in the starting second, so
    // the scripted reply answers this read.
    transport->script("433d483e69aed2085a8960a8fea57c52", {c.reply});
    // attempts() is cumulative over the test, so the count for this case is the difference.
    const std::size_t before = transport->attempts();
    sdk::testing::Captured captured;
    net().findUserInfoWithUid("10001", captured.completion());
    ASSERT_TRUE(captured.wait());
    EXPECT_TRUE(captured.onMainThread);
    EXPECT_EQ(captured.code(), c.code);
    EXPECT_EQ(captured.message(), c.message);
    EXPECT_EQ(transport->attempts() - before, c.attempts);
  }
}

// Unlike the user-centre read, a failed task event carries the URL error's localized description
// as its message; it also makes two attempts.
TEST_F(GatewayRequests, TaskEventTransportFailureCarriesTheErrorDescription) {
  transport->script(kTaskEventPath, {ScriptedTransport::failure()});
  sdk::testing::Captured captured;
  net().logTaskEvent("level_up", Value("1"), captured.completion());
  ASSERT_TRUE(captured.wait());
  EXPECT_EQ(captured.code(), -9999);
  EXPECT_EQ(
      captured.message(),
      platform::URLError::withCode(platform::kURLErrorCannotConnectToHost).localizedDescription);
  EXPECT_EQ(transport->attempts(kTaskEventPath), 2u);
}

}  // namespace
}  // namespace gateway_test
