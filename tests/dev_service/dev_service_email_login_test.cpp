// E-mail accounts on the local service: a seeded account logs in with the
// MD5 of its password and its reply names the address; an unknown address
// gets 40001, a wrong password 40002; automatic login of an e-mail account
// names the address too.
#include <gtest/gtest.h>

#include "dev_service/dev_service.h"
#include "dev_service/protocol_codec.h"
#include "service_client.h"

namespace dev_service::testing {
namespace {

// Every account, login and device call in this file uses this one product code, so seeded accounts
// and logins share it.
constexpr const char* kCode = "12345678901234567890123456789012";

// Callers pass the password already hashed with md5Hex, or a raw one to see it refused; the device
// id stays "DEV-E" for all logins.
nlohmann::json loginParams(const std::string& email, const std::string& passwordMd5) {
  nlohmann::json params = deviceParams("DEV-E", kCode);
  params["username"] = email;
  params["password"] = passwordMd5;
  return params;
}

class EmailLoginTest : public ::testing::Test {
 protected:
  // A failed start stops the test in SetUp, before its body runs against a service that is not
  // there.
  void SetUp() override { ASSERT_TRUE(service.start()); }
  DevService service;
};

TEST_F(EmailLoginTest, ASeededAccountLogsInAndIsNamedByItsAddress) {
  const auto seeded = service.seedEmailAccount("Player@Example.com", "secret1", kCode);
  ASSERT_TRUE(seeded);
  EXPECT_FALSE(seeded->isGuest);
  EXPECT_FALSE(service.seedEmailAccount("player@example.com", "other", kCode)) << "taken";

  const auto reply =
      *call(service, "v2/user/loginByName", loginParams("player@example.com", md5Hex("secret1")))
           .json();
  ASSERT_EQ(reply["result"], true) << reply.dump();
  const auto& user = reply["data"]["user_data"];
  EXPECT_EQ(user["uid"], seeded->uid);
  EXPECT_EQ(user["username"], "player@example.com");
  EXPECT_EQ(user["isGuest"], false);
  EXPECT_FALSE(user["token"].get<std::string>().empty());

  const std::string token = reply["data"]["auth_token"];
  // The auth_token from the login, given as deviceParams' third argument, is what autoLogin
  // checks; its reply must name the same address.
  const auto again =
      *call(service, "v2/user/autoLogin", deviceParams("DEV-E", kCode, token)).json();
  ASSERT_EQ(again["result"], true) << again.dump();
  EXPECT_EQ(again["data"]["user_data"]["username"], "player@example.com");
}

TEST_F(EmailLoginTest, RefusalsNameTheirCause) {
  ASSERT_TRUE(service.seedEmailAccount("player@example.com", "secret1", kCode));
  struct Row {
    std::string email, passwordMd5;
    long long id;
  };
  // Each row holds the address, the password field as sent, and the expected error id. An empty
  // address counts as unknown, and an unhashed password is a wrong password rather than a
  // malformed request.
  const Row rows[] = {{"nobody@example.com", md5Hex("secret1"), kErrorUnknownEmail},
                      {"player@example.com", md5Hex("secret2"), kErrorWrongPassword},
                      {"player@example.com", "secret1", kErrorWrongPassword},  // not hashed
                      {"", md5Hex("secret1"), kErrorUnknownEmail}};
  for (const Row& row : rows) {
    const auto reply =
        call(service, "v2/user/loginByName", loginParams(row.email, row.passwordMd5));
    ASSERT_TRUE(isRefusal(reply)) << row.email;
    EXPECT_EQ((*reply.json())["error"]["id"], row.id) << row.email << " " << row.passwordMd5;
  }
}

}  // namespace
}  // namespace dev_service::testing
