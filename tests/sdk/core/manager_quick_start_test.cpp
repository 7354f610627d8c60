// The quick start against the local account service: a fresh sandbox logs
// in a guest, a later launch with the same sandbox re-validates the stored
// session, any failure of that falls back to a guest login, and a quick start
// asked for before the initialisation runs once right after it.
#include <gtest/gtest.h>

#include "manager_fixture.h"
#include "platform/foundation/log.h"
#include "platform/foundation/sandbox.h"
#include "sdk/core/session/orvels_device.h"
#include "sdk/core/session/orvels_key_chain_manager.h"
#include "tests/support/earlier_launch.h"

namespace manager_test {
namespace {

using dev_service::Fault;
using dev_service::FaultKind;
using platform::Dictionary;
using platform::Value;

std::optional<Value> keychainCopy() {
  return sdk::OrvelsKeyChainManager::sharedInstance().getKeyChainDataWithKey(
      sdk::User::kLastUserInfoKey);
}

class QuickStart : public ManagerServiceTest {
 protected:
  // The guest account the service holds for this device.
  std::optional<dev_service::AccountRecord> guest() const {
    return service.guestAccount(sdk::OrvelsDevice::sharedInstance().deviceID(), kProductCode);
  }
};

TEST_F(QuickStart, FreshSandboxLogsInAGuest) {
  ASSERT_NO_FATAL_FAILURE(launch());
  ASSERT_NO_FATAL_FAILURE(quickStart());

  EXPECT_EQ(requests(kAutoLogin), 0u);  // nobody logged in before
  EXPECT_EQ(requests(kRegisterVisitor), 1u);
  const auto account = guest();
  ASSERT_TRUE(account);
  EXPECT_EQ(game->heard.names().back(), "loginUid " + account->uid + " type=0");
  EXPECT_EQ(game->heard.threadOf("loginUid"), std::this_thread::get_id());  // main queue

  EXPECT_EQ(sdk::VirnelLoginKit::userID(), account->uid);
  EXPECT_TRUE(sdk::VirnelLoginKit::isUserGuest());
  EXPECT_TRUE(sdk::VirnelLoginKit::isNewUser());
  EXPECT_FALSE(sdk::User::sharedInstance().isLogoutByUser());

  const auto stored = keychainCopy();
  ASSERT_TRUE(stored && stored->isDictionary());
  EXPECT_EQ(platform::describe(stored->get("uid")), account->uid);
  EXPECT_TRUE(stored->get("isGuest") && stored->get("isGuest")->boolValue());
  ASSERT_TRUE(stored->get("auth_token"));
  EXPECT_EQ(stored->get("auth_token")->description().size(), 32u);
}

// Two launches sharing the sandbox, and a service that keeps its accounts
// and sessions in a database file between its runs.
class QuickStartAcrossLaunches : public ManagerServiceTest {
 protected:
  QuickStartAcrossLaunches() : ManagerServiceTest(persistentService(), false) {}
  static dev_service::ServiceOptions persistentService() {
    dev_service::ServiceOptions options;
    options.databasePath = (platform::Sandbox::directory() / "account-service.sqlite").string();
    return options;
  }
};

TEST_F(QuickStartAcrossLaunches, SecondLaunchReValidatesTheSameAccount) {
  const std::string firstUid = test_support::runEarlierLaunch([this] {
    dev_service::DevService earlier(persistentService());
    if (!earlier.start()) return std::string("no service");
    installBundle(earlier.baseUrl());
    launch();
    quickStart();
    const std::string uid = game ? game->lastUid() : std::string();
    platform::Scheduler::shared().settle();
    const std::size_t guests = earlier.requestCount(kRegisterVisitor);
    earlier.stop();
    return guests == 1 ? uid : std::string("no guest login");
  });
  ASSERT_FALSE(firstUid.empty());
  ASSERT_NE(firstUid, "failed");
  ASSERT_NE(firstUid, "no guest login");

  ASSERT_TRUE(service.start());
  installBundle();
  ASSERT_NO_FATAL_FAILURE(launch());
  EXPECT_EQ(sdk::User::sharedInstance().lastUser()->uid(), firstUid);  // from the keychain
  ASSERT_NO_FATAL_FAILURE(quickStart());
  EXPECT_EQ(requests(kAutoLogin), 1u);
  EXPECT_EQ(requests(kRegisterVisitor), 0u);  // no new guest
  EXPECT_EQ(game->lastUid(), firstUid);
  EXPECT_EQ(game->heard.names().back(), "loginUid " + firstUid + " type=0");
  EXPECT_FALSE(sdk::VirnelLoginKit::isNewUser());
}

TEST_F(QuickStart, ReValidationKeepsTheStoredPassword) {
  ASSERT_NO_FATAL_FAILURE(launch());
  ASSERT_NO_FATAL_FAILURE(quickStart());
  sdk::User::sharedInstance().lastUser()->setPwd("kept-password");
  ASSERT_NO_FATAL_FAILURE(quickStart(2));  // logged in: a quick start logs in again
  EXPECT_EQ(requests(kAutoLogin), 1u);
  EXPECT_EQ(sdk::User::sharedInstance().currentUser()->pwd(), "kept-password");
}

struct FallbackCase {
  const char* name;
  std::function<void(dev_service::DevService&, const std::string& uid)> breakSession;
};

TEST_F(QuickStart, AnyReValidationFailureFallsBackToAGuestLogin) {
  const FallbackCase cases[] = {
      {"revoked session",
       [](dev_service::DevService& s, const std::string& uid) { s.revokeSessions(uid); }},
      {"refusal", [](dev_service::DevService& s,
                     const std::string&) { s.scriptFault(kAutoLogin, Fault{FaultKind::Refuse}); }},
      {"dropped connection",
       [](dev_service::DevService& s, const std::string&) {
         s.scriptFault(kAutoLogin, Fault{FaultKind::CloseConnection, 2});
       }},
      {"reply that is not JSON",
       [](dev_service::DevService& s, const std::string&) {
         s.scriptFault(kAutoLogin, Fault{FaultKind::NonJson, 1});
       }},
  };
  ASSERT_NO_FATAL_FAILURE(launch());
  ASSERT_NO_FATAL_FAILURE(quickStart());
  const std::string uid = game->lastUid();
  std::size_t logins = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t guests = requests(kRegisterVisitor);
    c.breakSession(service, uid);
    ASSERT_NO_FATAL_FAILURE(quickStart(++logins));
    EXPECT_EQ(requests(kRegisterVisitor), guests + 1);
    EXPECT_EQ(game->lastUid(), uid);  // the device's guest again, with a new session
    EXPECT_EQ(game->heard.count("loginUid"), logins);
  }
}

TEST_F(QuickStart, GuestRefusalShowsTheServerMessageAndTellsNobody) {
  ASSERT_NO_FATAL_FAILURE(launch());
  const auto alerts = [this] { return handOvers.alerts->alerts(); };
  service.scriptFault(kRegisterVisitor, Fault{FaultKind::Refuse, 1, 40000, "Too many guests"});
  sdk::VirnelLoginKit::fastlyStartGame();
  ASSERT_TRUE(waitFor([&] { return !alerts().empty(); }));
  EXPECT_EQ(alerts()[0].title, "Message");
  EXPECT_EQ(alerts()[0].message, "Too many guests");
  EXPECT_EQ(alerts()[0].button, "OK");
  EXPECT_EQ(alerts()[0].tag, 0);

  // A transport failure is silent.
  service.scriptFault(kRegisterVisitor, Fault{FaultKind::CloseConnection, 2});
  sdk::VirnelLoginKit::fastlyStartGame();
  ASSERT_TRUE(waitFor([&] { return requests(kRegisterVisitor) == 3; }));
  platform::Scheduler::shared().settle();
  EXPECT_EQ(alerts().size(), 1u);
  EXPECT_EQ(game->heard.count("loginUid"), 0u);
  EXPECT_FALSE(sdk::VirnelLoginKit::userID());
}

TEST_F(QuickStart, AskedBeforeInitialisationRunsOnceRightAfterIt) {
  service.scriptFault("v2/system/init", Fault{FaultKind::Refuse, 1});
  game = std::make_shared<Game>();
  delegate = std::make_shared<HostDelegate>(game);
  platform::ApplicationMain(0, nullptr, [this] { return delegate; });
  platform::LogCapture log;
  sdk::VirnelLoginKit::fastlyStartGame();
  sdk::VirnelLoginKit::fastlyStartGame();
  EXPECT_EQ(log.count("notinit"), 2u);
  advance(0.2);  // the first init request is refused, the retry 1 s later succeeds
  ASSERT_TRUE(waitFor([&] { return requests("v2/system/init") == 1; }));
  platform::Scheduler::shared().settle();
  EXPECT_EQ(requests(kRegisterVisitor), 0u);
  advance(1.0);
  ASSERT_TRUE(waitFor([&] { return game->heard.count("loginUid") == 1; }));
  platform::Scheduler::shared().settle();
  EXPECT_EQ(requests(kRegisterVisitor), 1u);
  // The login follows the init success.
  const auto heard = game->heard.names();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], "qgSDKInitDone");

  // A later init success does not start another.
  sdk::VirnelLoginKit::defaultManager().setDeviceToken("");
  ASSERT_TRUE(waitFor([&] { return game->heard.count("qgSDKInitDone") == 2; }));
  platform::Scheduler::shared().settle();
  EXPECT_EQ(requests(kRegisterVisitor), 1u);
}

}  // namespace
}  // namespace manager_test
