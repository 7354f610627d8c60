// The role report: what goes to "v2/auth/setGameRoleInfo", the shared role
// record that every report updates, and the answer 40007, which ends the
// user id at once and asks for the forced-logout alert without telling the
// game.
#include <gtest/gtest.h>

#include "manager_fixture.h"
#include "platform/foundation/log.h"
#include "sdk/core/session/data_tool.h"
#include "sdk/include/virnel_role_info.h"

namespace manager_test {
namespace {

using dev_service::Fault;
using dev_service::FaultKind;

sdk::VirnelRoleInfo knight(const std::string& roleId) {
  sdk::VirnelRoleInfo role;
  role.game_role_id = roleId;
  role.server_id = "s7";
  role.server_name = "testServer";
  role.game_role_name = roleId + "roleName";
  role.game_role_level = "13";
  role.vip_level = "2";
  return role;
}

class RoleReport : public ManagerServiceTest {
 protected:
  void SetUp() override {
    ManagerServiceTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(quickStart());
    uid = game->lastUid();
    alertsBefore = handOvers.alerts->alerts().size();
  }

  // Reports and waits for the answer to arrive on the main queue.
  void report(const sdk::VirnelRoleInfo& role) {
    const std::size_t before = requests(kRoleInfo);
    sdk::VirnelLoginKit::setGameRoleInfo(role);
    ASSERT_TRUE(waitFor([&] { return requests(kRoleInfo) > before; }));
    platform::Scheduler::shared().settle();
  }

  std::string uid;
  // The alerts shown after the set-up's login.
  std::vector<sdk::AlertRequest> alerts() const {
    auto all = handOvers.alerts->alerts();
    all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(alertsBefore));
    return all;
  }
  std::size_t alertsBefore = 0;
};

TEST_F(RoleReport, SendsTheRoleWithTheUserId) {
  ASSERT_NO_FATAL_FAILURE(report(knight(uid)));
  const auto entries = service.journalFor(kRoleInfo);
  ASSERT_EQ(entries.size(), 1u);
  const auto& sent = entries[0];
  EXPECT_TRUE(sent.signatureOk);
  EXPECT_EQ(sent.text("uid"), uid);
  EXPECT_EQ(sent.text("gameRoleId"), uid);
  EXPECT_EQ(sent.text("gameRoleName"), uid + "roleName");
  EXPECT_EQ(sent.text("gameRoleLevel"), "13");
  EXPECT_EQ(sent.text("vipLevel"), "2");
  EXPECT_EQ(sent.text("serverId"), "s7");
  EXPECT_EQ(sent.text("serverName"), "testServer");
  EXPECT_TRUE(sent.text("auth_token"));  // the session goes with it
  EXPECT_TRUE(alerts().empty());
  EXPECT_EQ(sdk::VirnelLoginKit::userID(), uid);

  const auto& shared = sdk::DataTool::sharedInstance().sharedGameRolInfo();
  EXPECT_EQ(shared.game_role_id(), uid);
  EXPECT_EQ(shared.server_id(), "s7");
}

TEST_F(RoleReport, AbsentServerIdIsSentEmpty) {
  auto role = knight(uid);
  role.server_id.reset();
  ASSERT_NO_FATAL_FAILURE(report(role));
  EXPECT_EQ(service.journalFor(kRoleInfo).at(0).text("serverId"), "");
}

TEST_F(RoleReport, SessionEndedAnswerEndsTheUserIdAndAsksForTheForcedLogout) {
  service.scriptFault(kRoleInfo, Fault{FaultKind::Refuse, 1, 40007, "Logged in elsewhere"});
  game->heard.clear();
  ASSERT_NO_FATAL_FAILURE(report(knight(uid)));

  EXPECT_FALSE(sdk::VirnelLoginKit::userID());
  EXPECT_TRUE(sdk::User::sharedInstance().isLogined());  // until the alert is confirmed
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0].title, "Message");
  EXPECT_EQ(alerts()[0].message, "Logged in elsewhere\nPlease login again!");
  EXPECT_EQ(alerts()[0].button, "OK");
  EXPECT_EQ(alerts()[0].tag, sdk::kForcedLogoutAlertTag);
  EXPECT_TRUE(game->heard.names().empty());  // the game hears nothing yet

  // Without a user id, operations that need one refuse; a report too.
  platform::LogCapture log;
  EXPECT_EQ(sdk::PelnorManager::userCenter(), 92);
  sdk::VirnelLoginKit::setGameRoleInfo(knight("r2"));
  EXPECT_TRUE(log.contains("+[PelnorManager setRoleInfo:]notlogin"));
  platform::Scheduler::shared().settle();
  EXPECT_EQ(requests(kRoleInfo), 1u);
  EXPECT_EQ(sdk::DataTool::sharedInstance().sharedGameRolInfo().game_role_id(), "r2");

  // A login announced now still reaches the game, with an empty user id.
  sdk::VirnelLoginKit::loginWithMenuShow(false);
  EXPECT_EQ(game->heard.names(), (std::vector<std::string>{"loginUid  type=0"}));
}

TEST_F(RoleReport, RevokedSessionIsTheSameAnswer) {
  service.revokeSessions(uid);
  ASSERT_NO_FATAL_FAILURE(report(knight(uid)));
  EXPECT_FALSE(sdk::VirnelLoginKit::userID());
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0].tag, sdk::kForcedLogoutAlertTag);
}

TEST_F(RoleReport, OtherFailuresChangeNothing) {
  const Fault faults[] = {
      Fault{FaultKind::Refuse, 1, 40000, "Try later"},
      Fault{FaultKind::Refuse, 1, 40008, "Not 40007"},
      Fault{FaultKind::CloseConnection, 2},
      Fault{FaultKind::MissingResult, 1},
  };
  for (const auto& fault : faults) {
    service.scriptFault(kRoleInfo, fault);
    ASSERT_NO_FATAL_FAILURE(report(knight(uid)));
    EXPECT_EQ(sdk::VirnelLoginKit::userID(), uid);
  }
  EXPECT_TRUE(alerts().empty());
}

}  // namespace
}  // namespace manager_test
