// A whole session with the log captured - start-up, guest login, role
// report, re-validation with a stored password, a login announced again, a
// binding, online-time reports, integration checks, a forced session end
// and the game's logout: no log line carries a session token, a login token
// or the password.
#include <gtest/gtest.h>

#include <set>

#include "manager_fixture.h"
#include "platform/foundation/log.h"
#include "sdk/core/session/orvels_key_chain_manager.h"
#include "sdk/include/virnel_role_info.h"

namespace manager_test {
namespace {

using dev_service::Fault;
using dev_service::FaultKind;

constexpr const char* kPassword = "Zq81-Pa55-word";

class LogSecrets : public ManagerServiceTest {
 protected:
  void SetUp() override {
    extraInfo = {{"isDebug", true}};  // integration checks carry the session too
    ManagerServiceTest::SetUp();
  }
  void keepLoginToken() {
    if (!game->lastToken().empty()) secrets.insert(game->lastToken());
  }
  void report() {
    sdk::VirnelRoleInfo role;
    role.game_role_id = game->lastUid();
    role.server_id = "s1";
    sdk::VirnelLoginKit::setGameRoleInfo(role);
    platform::Scheduler::shared().settle();
  }

  platform::LogCapture log;  // from before the launch to the end
  std::set<std::string> secrets{kPassword};
};

TEST_F(LogSecrets, NoLogLineOfAWholeSessionCarriesASecret) {
  ASSERT_NO_FATAL_FAILURE(launch());
  ASSERT_NO_FATAL_FAILURE(quickStart());
  keepLoginToken();
  report();

  sdk::User::sharedInstance().lastUser()->setPwd(kPassword);
  ASSERT_NO_FATAL_FAILURE(quickStart(2));  // re-validation keeps the password
  keepLoginToken();
  ASSERT_EQ(sdk::User::sharedInstance().currentUser()->pwd(), kPassword);
  sdk::VirnelLoginKit::loginWithMenuShow(true);
  platform::NotificationCenter::defaultCenter().post(sdk::kConstBind, {},
                                                     platform::Dictionary{{"bindType", 1}});
  advance(120);
  sdk::VirnelLoginKit::logEventWithName("vm_login_success", std::nullopt);
  platform::Scheduler::shared().settle();

  service.scriptFault(kRoleInfo, Fault{FaultKind::Refuse, 1, 40007, "Session ended"});
  report();
  ASSERT_NO_FATAL_FAILURE(quickStart(4));
  keepLoginToken();
  sdk::VirnelLoginKit::logout();
  platform::Scheduler::shared().settle();

  // Every session token the service saw, and the stored one.
  for (const auto& entry : service.journal()) {
    for (const char* key : {"auth_token", "authToken"}) {
      const std::string token = entry.text(key).value_or("");
      if (!token.empty() && token != dev_service::kPlaceholderAuthToken) secrets.insert(token);
    }
  }
  const auto stored = sdk::OrvelsKeyChainManager::sharedInstance().getKeyChainDataWithKey(
      sdk::User::kLastUserInfoKey);
  ASSERT_TRUE(stored && stored->get("auth_token"));
  secrets.insert(stored->get("auth_token")->description());
  ASSERT_GE(secrets.size(), 5u);  // password, 3 login tokens, at least one session token
  ASSERT_GT(service.requestCount("labs/third-party-integration"), 0u);

  const auto lines = log.lines();
  ASSERT_GT(lines.size(), 50u);
  for (const auto& line : lines) {
    for (const auto& secret : secrets) {
      EXPECT_EQ(line.find(secret), std::string::npos) << "a secret in: " << line;
    }
  }
}

}  // namespace
}  // namespace manager_test
