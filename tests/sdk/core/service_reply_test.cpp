// The one reply check: each kind of result gives its typed outcome; the
// delivery helper drops the reply when its owner is gone; the 40007 forced
// logout happens only where a caller opts in and a user is logged in.
#include "sdk/core/net/service_reply.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/core/session/user.h"
#include "tests/support/hand_over_scope.h"
#include "tests/support/recording_hand_overs.h"

namespace {

using platform::Dictionary;
using platform::Value;

// Wraps a server reply the way a finished request hands it over. Error code 0 and an empty error
// message mean the request itself went through, and the reply dictionary sits under "data" for the
// check to judge.
sdk::RequestResult arrived(Dictionary reply) {
  return {{"error_code", 0LL}, {"error_msg", ""}, {"data", std::move(reply)}};
}

// Builds an arrived reply with result false. The "id" key is set only when an id is given, so the
// absent case has no id at all rather than a null one.
sdk::RequestResult refused(std::optional<Value> id, const char* message) {
  Dictionary error{{"message", message}};
  if (id) error.set("id", *id);
  return arrived({{"result", false}, {"error", std::move(error)}});
}

TEST(ServiceReply, AcceptanceGivesThePayload) {
  const auto reply =
      sdk::ServiceReply::check(arrived({{"result", true}, {"data", Dictionary{{"uid", "u-1"}}}}));
  ASSERT_TRUE(reply.accepted());
  // The accepted payload's own "data" dictionary is checked before it is read, so a missing one
  // fails here instead of dereferencing nothing.
  ASSERT_TRUE(reply.payload()->data);
  EXPECT_EQ(platform::describe(reply.payload()->data->get("uid")), "u-1");
  EXPECT_FALSE(reply.refusal());
  EXPECT_FALSE(reply.transportFailure());
}

TEST(ServiceReply, TransportFailuresCarryCodeAndText) {
  const struct {
    long long code;
    const char* text;
  } cases[] = {{sdk::kRequestTransportFailed, "(ErrorCode:-1004)Could not connect"},
               {sdk::kRequestEmptyBody, "Network data is empty"},
               {sdk::kRequestParseFailed, "Network data parsing failed"}};
  // Each case has only a code and a text and no "data" key. The check must report it as a
  // transport failure with both passed through unchanged, and never as accepted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const auto reply = sdk::ServiceReply::check({{"error_code", c.code}, {"error_msg", c.text}});
    ASSERT_TRUE(reply.transportFailure());
    EXPECT_EQ(reply.transportFailure()->code, c.code);
    EXPECT_EQ(reply.transportFailure()->text, c.text);
    EXPECT_FALSE(reply.accepted());
  }
}

TEST(ServiceReply, RefusalIdsMayBeAbsentOrNotANumber) {
  const struct {
    const char* name;
    std::optional<Value> id;
    std::optional<long long> number;
    const char* text;
  } cases[] = {
      {"integer", Value(40007), 40007, "40007"},
      {"decimal text", Value("40001"), 40001, "40001"},
      {"other text", Value("E-7"), std::nullopt, "E-7"},
      {"absent", std::nullopt, std::nullopt, "(null)"},
  };
  // The same refusal is tried with four kinds of id. An integer and decimal text both give a
  // number, other text keeps only its text, and a missing id gives no number and the text
  // "(null)".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto reply = sdk::ServiceReply::check(refused(c.id, "Nope"));
    ASSERT_TRUE(reply.refusal());
    EXPECT_EQ(reply.refusal()->id, c.number);
    EXPECT_EQ(reply.refusal()->idText, c.text);
    EXPECT_EQ(reply.refusal()->message, "Nope");
  }
}

// Stands in for the owner of a reply and only counts how many replies reached it.
struct Screen {
  int replies = 0;
};

class Delivery : public ::testing::Test {
 protected:
  void SetUp() override { handOverScope.install(fakes); }

  // Installs a current user with a uid and token, which is what the forced-logout case needs to
  // count as logged in.
  static void logIn() {
    auto user = std::make_shared<sdk::CurUserModel>();
    user->setUid("u-1");
    user->setToken("t-1");
    sdk::User::sharedInstance().updateCurrentUser(user);
  }
  // The completion gets only a weak pointer, so it never keeps the screen alive; each delivered
  // reply adds one to the screen's count.
  static sdk::RequestCompletion to(std::weak_ptr<Screen> screen, sdk::ReplyOptions options = {}) {
    return sdk::deliverTo<Screen>(
        std::move(screen), [](Screen& s, const sdk::ServiceReply&) { ++s.replies; }, options);
  }

  // Declared before the scope, so it is destroyed after it. The scope installs these fakes in
  // SetUp, and this order tears the scope down while the fakes it was given still exist.
  test_support::RecordingHandOvers fakes;

  // Last: the hand-overs go before the fixture's other members.
  test_support::HandOverScope handOverScope;
};

TEST_F(Delivery, AGoneOwnerDropsTheReply) {
  auto screen = std::make_shared<Screen>();
  auto completion = to(screen);
  completion(arrived({{"result", true}}));
  EXPECT_EQ(screen->replies, 1);
  // A weak copy taken before the reset shows that the completion held no strong reference. Once
  // the last shared pointer goes, the screen is destroyed and the second reply has no target.
  const std::weak_ptr<Screen> weak = screen;
  screen.reset();
  completion(arrived({{"result", true}}));  // nothing to deliver to
  EXPECT_TRUE(weak.expired());
}

TEST_F(Delivery, SessionEndedShowsTheForcedLogoutOnlyWhereOptedInWithAUser) {
  const struct {
    const char* name;
    bool optIn;
    bool loggedIn;
    bool forcedLogout;
  } cases[] = {
      {"opted in, logged in", true, true, true},
      {"opted in, nobody logged in", true, false, false},
      {"not opted in", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the uid first keeps one case's login from carrying into the next; only cases that
    // want a user log in again.
    sdk::User::sharedInstance().currentUser()->setUid(std::nullopt);
    if (c.loggedIn) logIn();
    // Only this case's calls to the fakes are counted.
    fakes.calls.clear();
    auto screen = std::make_shared<Screen>();
    // The refusal carries id 40007. Whether it becomes a forced logout depends on the option and
    // on a uid being present.
    to(screen, {.forcedLogoutOnSessionEnded = c.optIn})(refused(Value(40007), "Elsewhere"));
    EXPECT_EQ(fakes.calls.count("showAlert"), c.forcedLogout ? 1u : 0u);
    EXPECT_EQ(screen->replies, c.forcedLogout ? 0 : 1) << "a forced logout consumes the reply";
    if (c.forcedLogout) {
      EXPECT_EQ(fakes.alerts->alerts().back().tag, sdk::kForcedLogoutAlertTag);
      // The alert text is the server's message, a line break, then a fixed request to log in
      // again.
      EXPECT_EQ(fakes.alerts->alerts().back().message, "Elsewhere\nPlease login again!");
      EXPECT_EQ(sdk::User::sharedInstance().currentUser()->uid(), "u-1")
          << "the session stays until the alert's OK";
    }
  }
}

}  // namespace
