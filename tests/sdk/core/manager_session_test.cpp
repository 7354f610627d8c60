// After a login: the analytics user ids and login events in their order, the
// online-time report (at once, then every 60 s, never doubled by another
// login, stopped by a logout); the game's own logout and a screen's logout.
#include <gtest/gtest.h>

#include "manager_fixture.h"
#include "platform/services/call_log.h"

namespace manager_test {
namespace {

using platform::Dictionary;
using platform::Value;
using platform::services::CallLog;
using Names = std::vector<std::string>;

// The names of the calls logged from the first one named `from` on.
Names callsFrom(const std::string& from) {
  const Names all = CallLog::shared().names();
  const auto first = std::find(all.begin(), all.end(), from);
  return Names(first, all.end());
}

class AfterLogin : public ManagerServiceTest {
 protected:
  void SetUp() override {
    ManagerServiceTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(launch());
    CallLog::shared().clear();
    ASSERT_NO_FATAL_FAILURE(quickStart());
    uid = game->lastUid();
  }
  std::string uid;
};

TEST_F(AfterLogin, TheServicesHearTheLoginInOrder) {
  // The guest's first login also sends the registration events; the login
  // calls follow them.
  EXPECT_EQ(callsFrom("Facebook.setUserID"),
            (Names{"Facebook.setUserID", "Facebook.logEvent", "AppsFlyer.logEvent",
                   "AppsFlyer.setCustomerUserID", "Firebase.logEvent", "Firebase.setUserID"}));
  auto& log = CallLog::shared();
  EXPECT_EQ(log.last("Facebook", "setUserID")->args, Value(uid));
  EXPECT_EQ(log.last("Facebook", "logEvent")->args.get("name")->description(),
            "fb_custom_login_user_name");
  const auto appsFlyer = log.last("AppsFlyer", "logEvent");
  EXPECT_EQ(platform::describe(appsFlyer->args.get("name")), "af_login");
  EXPECT_EQ(*appsFlyer->args.get("values"),
            Value(Dictionary{{"af_customer_user_id", uid}, {"af_customer_username", ""}}));
  EXPECT_EQ(log.last("AppsFlyer", "setCustomerUserID")->args, Value(uid));
  const auto firebase = log.last("Firebase", "logEvent");
  EXPECT_EQ(platform::describe(firebase->args.get("name")), "login");
  EXPECT_EQ(*firebase->args.get("parameters"),
            Value(Dictionary{{"content", uid}, {"character", ""}}));
  EXPECT_EQ(log.last("Firebase", "setUserID")->args, Value(uid));
}

TEST_F(AfterLogin, OnlineTimeIsReportedAtOnceThenEverySixtySeconds) {
  ASSERT_TRUE(waitFor([&] { return requests(kOnline) == 1; }));
  advance(59.9);
  EXPECT_EQ(requests(kOnline), 1u);
  advance(0.1);
  EXPECT_EQ(requests(kOnline), 2u);
  advance(60);
  EXPECT_EQ(requests(kOnline), 3u);
  // Each report carries the session.
  for (const auto& entry : service.journalFor(kOnline)) {
    EXPECT_TRUE(entry.signatureOk);
    EXPECT_EQ(entry.text("uid").value_or(""), "");  // the common parameters only
    EXPECT_TRUE(entry.replyBody.find("\"result\":true") != std::string::npos) << entry.replyBody;
  }
}

TEST_F(AfterLogin, AnotherLoginDoesNotDoubleTheReport) {
  ASSERT_TRUE(waitFor([&] { return requests(kOnline) == 1; }));
  advance(30);
  sdk::VirnelLoginKit::loginWithMenuShow(false);  // logged in: announced again
  ASSERT_NO_FATAL_FAILURE(quickStart(3));         // and a quick start logs in again
  EXPECT_EQ(game->heard.count("loginUid"), 3u);
  platform::Scheduler::shared().settle();
  EXPECT_EQ(requests(kOnline), 1u);
  advance(30);
  EXPECT_EQ(requests(kOnline), 2u);
  advance(60);
  EXPECT_EQ(requests(kOnline), 3u);
  // The login events went out again each time.
  EXPECT_EQ(CallLog::shared().count("AppsFlyer", "setCustomerUserID"), 3u);
}

TEST_F(AfterLogin, GameLogoutCompletesSynchronouslyAndStopsTheReport) {
  ASSERT_TRUE(waitFor([&] { return requests(kOnline) == 1; }));
  std::vector<std::string> posted;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      "", [&](const platform::Notification& n) { posted.push_back(n.name); });
  CallLog::shared().clear();
  handOvers.calls.clear();

  sdk::VirnelLoginKit::logout();
  // Heard before logout() returned, on this thread.
  EXPECT_EQ(game->heard.names().back(), "gameLogoutComplete");
  EXPECT_EQ(game->heard.threadOf("gameLogoutComplete"), std::this_thread::get_id());
  EXPECT_EQ(game->heard.count("userLogout"), 0u);
  EXPECT_TRUE(posted.empty());  // no "CONST_LOGOUT"
  EXPECT_EQ(seamCalls(), (Names{"dismissMenu", "dissmissWindow"}));
  EXPECT_EQ(CallLog::shared().names(),
            (Names{"Facebook.setUserID", "Facebook.clearUserData", "AppsFlyer.setCustomerUserID",
                   "Firebase.setUserID"}));
  EXPECT_EQ(CallLog::shared().last("AppsFlyer", "setCustomerUserID")->args, Value(""));
  EXPECT_EQ(CallLog::shared().last("Firebase", "setUserID")->args, Value(""));

  auto& store = sdk::User::sharedInstance();
  EXPECT_TRUE(store.isLogoutByUser());
  EXPECT_FALSE(store.isLogined());
  EXPECT_FALSE(sdk::VirnelLoginKit::userID());
  EXPECT_EQ(store.lastUser()->uid(), uid);  // the next launch still knows the player
  EXPECT_FALSE(sdk::PelnorManager::defaultManager().hasOnlineTimer());

  advance(300);
  EXPECT_EQ(requests(kOnline), 1u);

  // A second logout has nobody to log out.
  sdk::VirnelLoginKit::logout();
  EXPECT_EQ(game->heard.count("gameLogoutComplete"), 1u);
}

TEST_F(AfterLogin, LogoutFromAScreenTellsTheGameAndStopsTheReport) {
  ASSERT_TRUE(waitFor([&] { return requests(kOnline) == 1; }));
  CallLog::shared().clear();
  sdk::User::sharedInstance().logoutCurUser();
  platform::NotificationCenter::defaultCenter().post(sdk::kConstLogout);
  EXPECT_EQ(game->heard.names().back(), "userLogout");
  EXPECT_EQ(game->heard.count("gameLogoutComplete"), 0u);
  EXPECT_EQ(CallLog::shared().names(),
            (Names{"Facebook.setUserID", "Facebook.clearUserData", "AppsFlyer.setCustomerUserID",
                   "Firebase.setUserID"}));
  advance(120);
  EXPECT_EQ(requests(kOnline), 1u);

  // The next login starts the report again.
  ASSERT_NO_FATAL_FAILURE(quickStart(2));
  ASSERT_TRUE(waitFor([&] { return requests(kOnline) == 2; }));
  advance(60);
  EXPECT_EQ(requests(kOnline), 3u);
}

// The AppsFlyer and Firebase login values end at the first absent value.
TEST_F(AfterLogin, LoginValuesEndAtTheFirstAbsentValue) {
  struct Case {
    std::optional<std::string> uid;
    std::optional<std::string> account;
    Dictionary appsFlyer;
    Dictionary firebase;
  };
  const Case cases[] = {
      {"u1",
       "ann@example.com",
       {{"af_customer_user_id", "u1"}, {"af_customer_username", "ann@example.com"}},
       {{"content", "u1"}, {"character", "ann@example.com"}}},
      {"u1", std::nullopt, {{"af_customer_user_id", "u1"}}, {{"content", "u1"}}},
      {std::nullopt, "ann@example.com", {}, {}},
  };
  auto current = sdk::User::sharedInstance().currentUser();
  for (const auto& c : cases) {
    current->setUid(c.uid);
    current->setAccount(c.account);
    CallLog::shared().clear();
    platform::NotificationCenter::defaultCenter().post(sdk::kConstLogin);
    EXPECT_EQ(*CallLog::shared().last("AppsFlyer", "logEvent")->args.get("values"),
              Value(c.appsFlyer));
    EXPECT_EQ(*CallLog::shared().last("Firebase", "logEvent")->args.get("parameters"),
              Value(c.firebase));
    EXPECT_EQ(CallLog::shared().last("AppsFlyer", "setCustomerUserID")->args,
              Value(c.uid.value_or("")));
  }
}

}  // namespace
}  // namespace manager_test
