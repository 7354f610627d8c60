// The manager's answers to the service's refusals, driven by the scripted
// transport (no server): what the guest login and the role report show for
// each kind of reply, and how many attempts each took.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net_fixture.h"
#include "platform/foundation/dispatch.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/core/session/game_role_info.h"
#include "sdk/core/session/user.h"
#include "tests/support/hand_over_scope.h"
#include "tests/support/recording_hand_overs.h"
#include "tests/support/scripted_transport.h"

namespace {

using platform::Value;
using test_support::ScriptedTransport;

// The transport's scripts and attempt counts are keyed by these relative paths, without the
// "mainurl" base.
constexpr const char* kGuestPath = "v2/user/registerVisitor";
constexpr const char* kRolePath = "v2/auth/setGameRoleInfo";

// Every request goes to the scripted transport, and `fakes` records what the manager hands over
// (alerts and other calls), so each case is judged only by attempts, alerts and the stored user.
class ScriptedReplies : public ::testing::Test {
 protected:
  void SetUp() override {
    // Nothing listens at this address: every request goes to the transport.
    sdk::testing::installMainBundle({}, {{"mainurl", "http://127.0.0.1:9/"}});
    sdk::OrvelProduct::sharedInstance().setProductID(sdk::testing::kProductCode);
    // Set before the manager is first created, so the manager's requests already go to
    // `transport`.
    sdk::OrvelsNetManager::sharedInstance().setTransport(transport);
    handOverScope.install(fakes);
    // Created only after the transport and the hand-overs are in place.
    sdk::PelnorManager::defaultManager();
  }
  void TearDown() override {
    // Lets any queued attempt or completion finish while the scripted transport is still
    // installed.
    platform::Scheduler::shared().settle();
    // Clears the shared client's transport so that later tests do not send to this fixture's
    // transport.
    sdk::OrvelsNetManager::sharedInstance().setTransport(nullptr);
  }

  // Sends and lets every attempt and the completion run.
  template <typename Send>
  void sendAndSettle(Send send) {
    // Cleared per send so that `calls.count(...)` sees only this send's hand-overs, while the
    // alerts list keeps growing across cases.
    fakes.calls.clear();
    send();
    platform::Scheduler::shared().settle();
  }

  // Shared because the net manager keeps a reference to it through `setTransport`.
  std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
  test_support::RecordingHandOvers fakes;

  // Last: the hand-overs go before the fixture's other members.
  test_support::HandOverScope handOverScope;
};

struct GuestCase {
  const char* name;
  ScriptedTransport::Reply reply;
  std::optional<std::string> alert;  // the alert's message, if one is shown
  // The transport attempts this one send should make; a transport failure is retried once, so it
  // takes 2.
  std::size_t attempts;
};

TEST_F(ScriptedReplies, GuestLoginRefusalsShowTheServiceMessageOnly) {
  const GuestCase cases[] = {
      {"refusal with a number id", ScriptedTransport::refusal(Value(40000), "Too many guests"),
       "Too many guests", 1},
      {"refusal without an id", ScriptedTransport::refusal(std::nullopt, "No id here"),
       "No id here", 1},
      {"refusal with a text id", ScriptedTransport::refusal(Value("E-7"), "Odd id"), "Odd id", 1},
      {"transport failure: retried once, silent", ScriptedTransport::failure(), std::nullopt, 2},
      {"empty body: silent", ScriptedTransport::raw(""), std::nullopt, 1},
      {"not JSON: silent", ScriptedTransport::raw("<html>"), std::nullopt, 1},
  };
  // The transport's counts keep growing across cases, so each case compares against the total left
  // by the case before it.
  std::size_t attemptsBefore = 0;
  for (const GuestCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case scripts exactly one reply for the guest path.
    transport->script(kGuestPath, {c.reply});
    const std::size_t alertsBefore = fakes.alerts->alerts().size();
    sendAndSettle([] { sdk::PelnorManager::loginuAsTeepUser(); });
    EXPECT_EQ(transport->attempts(kGuestPath) - attemptsBefore, c.attempts);
    attemptsBefore = transport->attempts(kGuestPath);
    const auto alerts = fakes.alerts->alerts();
    if (c.alert) {
      ASSERT_EQ(alerts.size(), alertsBefore + 1);
      EXPECT_EQ(alerts.back().message, *c.alert);
      // A plain alert has tag 0, unlike the forced-logout tag used for the role report.
      EXPECT_EQ(alerts.back().tag, 0);
    } else {
      EXPECT_EQ(alerts.size(), alertsBefore);
    }
    // None of these replies logs anyone in, including the silent ones.
    EXPECT_FALSE(sdk::User::sharedInstance().isLogined());
  }
}

struct RoleCase {
  const char* name;
  ScriptedTransport::Reply reply;
  bool sessionEnded;  // the forced-logout alert, the user id cleared
  std::size_t attempts;
};

TEST_F(ScriptedReplies, RoleReportEndsTheSessionOnlyOnTheSessionEndedId) {
  const RoleCase cases[] = {
      {"40007 ends the session", ScriptedTransport::refusal(Value(40007), "Logged in elsewhere"),
       true, 1},
      {"40007 as text ends it too", ScriptedTransport::refusal(Value("40007"), "Elsewhere"), true,
       1},
      {"another id", ScriptedTransport::refusal(Value(40006), "Nope"), false, 1},
      {"no id", ScriptedTransport::refusal(std::nullopt, "Nope"), false, 1},
      {"acceptance", ScriptedTransport::accepted(), false, 1},
      {"transport failure", ScriptedTransport::failure(), false, 2},
  };
  for (const RoleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh user with uid "u-1" for each case, because a session-ended case clears the uid that
    // later cases check.
    auto player = std::make_shared<sdk::CurUserModel>();
    player->setUid("u-1");
    player->setToken("t-1");
    sdk::User::sharedInstance().updateCurrentUser(player);
    transport->script(kRolePath, {c.reply});
    const std::size_t attemptsBefore = transport->attempts(kRolePath);
    // An empty role is enough, since only the reply decides the outcome.
    sendAndSettle([] { sdk::PelnorManager::setRoleInfo(sdk::GameRoleInfo()); });
    EXPECT_EQ(transport->attempts(kRolePath) - attemptsBefore, c.attempts);
    const auto alerts = fakes.alerts->alerts();
    if (c.sessionEnded) {
      // Asserted first, because `back()` on an empty list would be undefined.
      ASSERT_FALSE(alerts.empty());
      EXPECT_EQ(alerts.back().tag, sdk::kForcedLogoutAlertTag);
      EXPECT_FALSE(sdk::User::sharedInstance().currentUser()->uid().has_value());
    } else {
      // Counted from `calls`, which is cleared on each send, because the alerts list also holds
      // the alerts of earlier cases.
      EXPECT_EQ(fakes.calls.count("showAlert"), 0u);
      EXPECT_EQ(sdk::User::sharedInstance().currentUser()->uid(), "u-1");
    }
  }
}

}  // namespace
