// Password change and account deletion on the local service: a change needs
// the current password (40028 otherwise) and afterwards only the new one logs
// in; a deletion marks the account deleted, ends its sessions and refuses its
// logins; both need a live session of the account they name (40007). The
// user-centre data names the deletion page until the gateway is told not to.
#include <gtest/gtest.h>

#include "dev_service/dev_service.h"
#include "dev_service/protocol_codec.h"
#include "service_client.h"

namespace dev_service::testing {
namespace {

// Product code sent by every helper through deviceParams; the user-centre test also uses it as a
// path segment and as the text appended to the signed query.
constexpr const char* kCode = "12345678901234567890123456789012";
constexpr const char* kEmail = "player@example.com";

// Each test gets its own running service with one seeded email account whose password is secret1;
// every helper sends passwords as md5Hex of the plain text, never the plain text itself.
class PasswordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.start());
    // A failed seeding stops SetUp before seeded is dereferenced, and the test body is then
    // skipped.
    const auto seeded = service.seedEmailAccount(kEmail, "secret1", kCode);
    ASSERT_TRUE(seeded);
    uid = seeded->uid;
    // The token comes from a real login through the endpoint, which also proves the seeded
    // password works before any test changes or deletes the account.
    token = loginToken("secret1");
    ASSERT_FALSE(token.empty());
  }

  // Returns the whole envelope so callers can read either the session token or the refusal id.
  nlohmann::json loginReply(const std::string& password) {
    nlohmann::json params = deviceParams("DEV-P", kCode);
    params["username"] = kEmail;
    params["password"] = md5Hex(password);
    return *call(service, "v2/user/loginByName", params).json();
  }

  // An empty string stands for a refused login, so tests check emptiness and never the token's
  // value.
  std::string loginToken(const std::string& password) {
    const auto reply = loginReply(password);
    return reply["result"] == true ? reply["data"]["auth_token"].get<std::string>() : "";
  }

  // Yields 0 for any reply whose result is not false, so an expected refusal id fails visibly when
  // the call was accepted.
  long long refusalId(const nlohmann::json& reply) {
    return reply["result"] == false ? reply["error"]["id"].get<long long>() : 0;
  }

  // The uid travels apart from the session token so a test can pair a valid token with a uid it
  // does not belong to.
  nlohmann::json change(const std::string& oldPassword, const std::string& newPassword,
                        const std::string& withToken, const std::string& forUid) {
    nlohmann::json params = deviceParams("DEV-P", kCode, withToken);
    params["uid"] = forUid;
    params["oldPassword"] = md5Hex(oldPassword);
    params["newPassword"] = md5Hex(newPassword);
    return *call(service, "v2/auth/changePassword", params).json();
  }

  // The default "1" confirms the deletion; passing "0" is how DeletionRefusals expects
  // kErrorGeneric.
  nlohmann::json remove(const std::string& withToken, const std::string& forUid,
                        const std::string& status = "1") {
    nlohmann::json params = deviceParams("DEV-P", kCode, withToken);
    params["uid"] = forUid;
    params["tStatus"] = status;
    return *call(service, "v2/auth/rmUser", params).json();
  }

  DevService service;
  // Both are filled by SetUp: the seeded account's uid and the token from logging in with secret1.
  std::string uid;
  std::string token;
};

TEST_F(PasswordTest, AChangedPasswordReplacesTheOldOne) {
  const auto reply = change("secret1", "secret2", token, uid);
  ASSERT_EQ(reply["result"], true) << reply.dump();
  // The old password is now refused as a wrong password, while the new one yields a session token.
  EXPECT_EQ(refusalId(loginReply("secret1")), kErrorWrongPassword);
  EXPECT_FALSE(loginToken("secret2").empty());
}

TEST_F(PasswordTest, ChangeRefusals) {
  struct Row {
    const char* what;
    std::string oldPassword, token, uid;
    long long id;
  };
  // The rows are built inside the test body after SetUp, so token and uid hold the live session;
  // "anon" sends no session, the 32-hex token is one the service never issued, and 4100999 pairs
  // the valid token with a different uid.
  const Row rows[] = {
      {"wrong current password", "secret9", token, uid, 40028},
      {"no session", "secret1", "anon", uid, kErrorInvalidSession},
      {"unknown session", "secret1", "0123456789abcdef0123456789abcdef", uid, kErrorInvalidSession},
      {"another account's uid", "secret1", token, "4100999", kErrorInvalidSession},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(refusalId(change(row.oldPassword, "secret2", row.token, row.uid)), row.id)
        << row.what;
  }
  // Every row above was refused, so the original password must still log in.
  EXPECT_FALSE(loginToken("secret1").empty()) << "the password is unchanged";
}

TEST_F(PasswordTest, ADeletedAccountCanNoLongerLogIn) {
  const auto reply = remove(token, uid);
  ASSERT_EQ(reply["result"], true) << reply.dump();
  // The login is refused as an unknown email rather than a wrong password, so the deleted account
  // no longer resolves by name.
  EXPECT_EQ(refusalId(loginReply("secret1")), kErrorUnknownEmail);
  const auto autoLogin =
      *call(service, "v2/user/autoLogin", deviceParams("DEV-P", kCode, token)).json();
  EXPECT_EQ(refusalId(autoLogin), kErrorInvalidSession) << "its sessions are revoked";
  EXPECT_EQ(refusalId(remove(token, uid)), kErrorInvalidSession) << "a second deletion";
}

TEST_F(PasswordTest, DeletionRefusals) {
  // The unconfirmed deletion runs first, while the session is still valid, so this refusal can
  // only come from tStatus.
  EXPECT_EQ(refusalId(remove(token, uid, "0")), kErrorGeneric) << "not confirmed";
  EXPECT_EQ(refusalId(remove("anon", uid)), kErrorInvalidSession);
  EXPECT_EQ(refusalId(remove(token, "4100999")), kErrorInvalidSession);
  EXPECT_FALSE(loginToken("secret1").empty()) << "the account is still there";
}

TEST_F(PasswordTest, TheUserCentreNamesTheDeletionPageUntilSwitchedOff) {
  // Segments are the uid, a fixed timestamp and the product code, then md5Hex of
  // "userId=<uid>&ts=<timestamp>&" followed by the code.
  const std::string path = "account/v1/public/user-center/" + uid + "/1767225600/" + kCode + "/" +
                           md5Hex("userId=" + uid + "&ts=1767225600&" + kCode);
  // Reports whether the user-centre reply's data carries a deleteURL key.
  const auto deletionPage = [&] {
    const auto reply = get(service, path).json().value_or(nlohmann::json());
    return reply["data"].contains("deleteURL");
  };
  EXPECT_TRUE(deletionPage());
  // The gateway switch takes a JSON boolean, and gatewaySwitches reflects the new setting at once.
  ASSERT_EQ((*adminPost(service, "gateway", R"({"deleteURL": false})").json())["result"], true);
  EXPECT_FALSE(service.gatewaySwitches().userCenterDeleteURL);
  EXPECT_FALSE(deletionPage());
  // A non-boolean value such as the string "no" is refused.
  EXPECT_EQ((*adminPost(service, "gateway", R"({"deleteURL": "no"})").json())["result"], false);
  ASSERT_EQ((*adminPost(service, "gateway", R"({"deleteURL": true})").json())["result"], true);
  EXPECT_TRUE(deletionPage());
}

}  // namespace
}  // namespace dev_service::testing
