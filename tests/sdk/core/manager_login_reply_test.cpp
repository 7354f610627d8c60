// A login reply that passes both checks of the request layer but names no
// account (no user dictionary, no uid or no login token) is a failure: the
// guest login shows the "data error" text and stores nothing; the quick
// start's re-validation falls back to a guest login.
#include <gtest/gtest.h>

#include "manager_fixture.h"
#include "reply_front.h"
#include "sdk/core/net/orvels_net_error_interface.h"
#include "sdk/core/session/orvels_key_chain_manager.h"

namespace manager_test {
namespace {

struct ReplyCase {
  const char* name;
  const char* body;
};

// Each passes the transport check ("result" present) and the server check
// ("result" true).
const ReplyCase kReplies[] = {
    {"no payload", R"({"result": true})"},
    {"no user dictionary", R"({"result": true, "data": {"auth_token": "s-1"}})"},
    {"user data not a dictionary", R"({"result": true, "data": {"user_data": "guest"}})"},
    {"no uid", R"({"result": true, "data": {"user_data": {"token": "t-1"}, "auth_token": "s-1"}})"},
    {"empty uid",
     R"({"result": true, "data": {"user_data": {"uid": "", "token": "t-1"}, "auth_token": "s-1"}})"},
    {"null uid",
     R"({"result": true, "data": {"user_data": {"uid": null, "token": "t-1"}, "auth_token": "s-1"}})"},
    {"no token",
     R"({"result": true, "data": {"user_data": {"uid": "9001"}, "auth_token": "s-1"}})"},
    {"empty token",
     R"({"result": true, "data": {"user_data": {"uid": "9001", "token": ""}, "auth_token": "s-1"}})"},
    {"uid of the wrong type",
     R"({"result": true, "data": {"user_data": {"uid": [1], "token": "t-1"}, "auth_token": "s-1"}})"},
};

class LoginReply : public ManagerServiceTest {
 protected:
  void SetUp() override {
    ManagerServiceTest::SetUp();
    front = std::make_unique<sdk::testing::ReplyFront>(service.port());
    ASSERT_TRUE(front->start());
    installBundle(front->baseUrl());
    logins = platform::NotificationCenter::defaultCenter().addObserver(
        sdk::kConstLogin, [this](const platform::Notification&) { ++loginPosts; });
  }
  void TearDown() override {
    ManagerServiceTest::TearDown();
    front->stop();
  }

  static std::optional<platform::Value> storedLastUser() {
    return sdk::OrvelsKeyChainManager::sharedInstance().getKeyChainDataWithKey(
        sdk::User::kLastUserInfoKey);
  }

  std::unique_ptr<sdk::testing::ReplyFront> front;
  platform::NotificationCenter::Token logins;
  int loginPosts = 0;
};

TEST_F(LoginReply, GuestReplyWithoutAnAccountShowsTheDataErrorAndStoresNothing) {
  ASSERT_NO_FATAL_FAILURE(launch());
  const auto alerts = [this] { return handOvers.alerts->alerts(); };
  for (const ReplyCase& c : kReplies) {
    SCOPED_TRACE(c.name);
    const std::size_t before = alerts().size();
    front->script(kRegisterVisitor, c.body);
    sdk::VirnelLoginKit::fastlyStartGame();
    ASSERT_TRUE(waitFor([&] { return alerts().size() == before + 1; }));
    EXPECT_EQ(alerts().back().title, sdk::OrvelsNetErrorInterface::localized("Message"));
    EXPECT_EQ(alerts().back().message, sdk::OrvelsNetErrorInterface::localized("data error"));
    EXPECT_EQ(loginPosts, 0);
    EXPECT_EQ(game->heard.count("loginUid"), 0u);
    EXPECT_FALSE(sdk::VirnelLoginKit::userID());
    EXPECT_FALSE(storedLastUser());
  }
  EXPECT_EQ(requests(kRegisterVisitor), 0u);  // every guest login got a scripted reply

  // A reply that names an account still logs in.
  sdk::VirnelLoginKit::fastlyStartGame();
  ASSERT_TRUE(waitFor([&] { return game->heard.count("loginUid") == 1; }));
  EXPECT_EQ(loginPosts, 1);
  EXPECT_TRUE(storedLastUser());
}

TEST_F(LoginReply, ReValidationReplyWithoutAnAccountFallsBackToAGuest) {
  ASSERT_NO_FATAL_FAILURE(launch());
  ASSERT_NO_FATAL_FAILURE(quickStart());
  const std::string uid = game->lastUid();
  ASSERT_FALSE(uid.empty());
  std::size_t heardLogins = 1;
  for (const ReplyCase& c : kReplies) {
    SCOPED_TRACE(c.name);
    const std::size_t guests = requests(kRegisterVisitor);
    front->script(kAutoLogin, c.body);
    ASSERT_NO_FATAL_FAILURE(quickStart(++heardLogins));
    EXPECT_EQ(front->served(kAutoLogin), static_cast<std::size_t>(&c - kReplies + 1));
    EXPECT_EQ(requests(kRegisterVisitor), guests + 1);  // the guest login instead
    EXPECT_EQ(game->lastUid(), uid);
    const auto stored = storedLastUser();
    ASSERT_TRUE(stored);
    EXPECT_EQ(platform::describe(stored->get("uid")), uid);
  }
  EXPECT_EQ(loginPosts, static_cast<int>(heardLogins));
}

}  // namespace
}  // namespace manager_test
