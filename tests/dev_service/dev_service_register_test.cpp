// Registration and binding on the local service: registering with a code
// creates an e-mail account, the address check answers by where the address
// is registered, binding with a code turns the guest into an e-mail account
// under the same uid, binding to an existing account hands the guest over,
// and the address of a deleted account is free again on every route.
#include <gtest/gtest.h>

#include "dev_service/code_outbox.h"
#include "dev_service/dev_service.h"
#include "dev_service/protocol_codec.h"
#include "service_client.h"

namespace dev_service::testing {
namespace {

constexpr const char* kProduct = "12345678901234567890123456789012";
// Accounts seeded under this product count as registered elsewhere in the address check.
constexpr const char* kOtherProduct = "abcdefabcdefabcdefabcdefabcdefab";
constexpr const char* kEmail = "new@example.com";

class RegisterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(service.start()); }

  // The default token "anon" belongs to no session; bindMail with it is refused with 40007.
  nlohmann::json params(const std::string& token = "anon") {
    return deviceParams("DEV-R", kProduct, token);
  }

  // The reply's error id, or 0 for an accepted reply.
  static long long outcome(const Reply& reply) {
    const auto json = reply.json();
    // A body that is not JSON yields -1, which matches no expected id, so the comparison fails.
    if (!json) return -1;
    if ((*json)["result"] == true) return 0;
    return (*json)["error"]["id"].get<long long>();
  }

  std::string sendCode(const std::string& email, int sendType) {
    nlohmann::json p = params();
    p["email"] = email;
    p["sendType"] = sendType;
    EXPECT_EQ(outcome(call(service, "v2/user/sendCodeByEmail", p)), 0);
    // The code is read back from the service's record of the last code sent to that address, or is
    // empty when there is none.
    return service.lastCodeFor(email).value_or("");
  }

  Reply registerUser(const std::string& email, const std::string& code) {
    nlohmann::json p = params();
    p["username"] = email;
    // The password is sent as the MD5 hex of the plain text, as it is in bindMail and bindMaster.
    p["password"] = md5Hex("secret1");
    p["vcode"] = code;
    return call(service, "v2/user/registerUser", p);
  }

  // A guest of the device and its session token and uid.
  std::pair<std::string, std::string> guest() {
    const auto json = call(service, "v2/user/registerVisitor", params()).json();
    EXPECT_TRUE(json);
    const auto& data = (*json)["data"];
    // The guest's token and uid come from data.auth_token and data.user_data.uid.
    return {data["auth_token"].get<std::string>(), data["user_data"]["uid"].get<std::string>()};
  }

  // The uid must be the uid of the token's session: a foreign uid is refused with 40007, like a
  // missing session.
  Reply bindMail(const std::string& token, const std::string& uid, const std::string& email,
                 const std::string& code) {
    nlohmann::json p = params(token);
    p["uid"] = uid;
    p["email"] = email;
    p["code"] = code;
    p["password"] = md5Hex("secret1");
    return call(service, "v2/auth/bindMail", p);
  }

  // Only the session token and the address's credentials are sent; the guest's uid is not.
  Reply bindMaster(const std::string& token, const std::string& email,
                   const std::string& password) {
    nlohmann::json p = params(token);
    p["email"] = email;
    p["password"] = md5Hex(password);
    return call(service, "v2/auth/bindMaster", p);
  }

  // Registers the address and deletes the new account at once; its uid.
  std::string registerAndDelete(const std::string& email) {
    const Reply reply = registerUser(email, sendCode(email, kSendTypeRegister));
    EXPECT_EQ(outcome(reply), 0) << reply.body;
    const auto data = (*reply.json())["data"];
    // rmUser is sent with the new account's own token and uid, so it deletes that account.
    nlohmann::json p = params(data["auth_token"].get<std::string>());
    p["uid"] = data["user_data"]["uid"];
    p["tStatus"] = "1";
    EXPECT_EQ(outcome(call(service, "v2/auth/rmUser", p)), 0);
    return data["user_data"]["uid"].get<std::string>();
  }

  // Returns bindval from ckMaster: 1 for an unregistered address, 2 for one registered under the
  // other product, 3 for one registered under this product; -1 when the reply is not JSON.
  long long bindval(const std::string& email) {
    nlohmann::json p = params();
    p["email"] = email;
    const auto json = call(service, "v2/user/ckMaster", p).json();
    EXPECT_TRUE(json && (*json)["result"] == true);
    return json ? (*json)["data"]["bindval"].get<long long>() : -1;
  }

  DevService service;
};

TEST_F(RegisterTest, ACodeOfTypeOneRegistersTheAddressOnce) {
  const std::string code = sendCode(kEmail, kSendTypeRegister);
  const Reply reply = registerUser(kEmail, code);
  ASSERT_EQ(outcome(reply), 0);
  const auto user = (*reply.json())["data"]["user_data"];
  EXPECT_EQ(user["username"], kEmail);
  EXPECT_EQ(user["isGuest"], false);
  EXPECT_EQ(user["openType"], 1);
  EXPECT_FALSE((*reply.json())["data"]["auth_token"].get<std::string>().empty());
  // A second registration of the same address, even with a fresh register code, is refused with
  // 40045.
  EXPECT_EQ(outcome(registerUser(kEmail, sendCode(kEmail, kSendTypeRegister))), 40045);
}

TEST_F(RegisterTest, RegistrationRefusesAWrongUsedOrForeignCode) {
  const std::string bindCode = sendCode(kEmail, kSendTypeBind);
  // A code sent for binding does not register the address it was sent to, and it gets the same
  // 40011 as a made-up code.
  EXPECT_EQ(outcome(registerUser(kEmail, bindCode)), 40011) << "a binding code";
  EXPECT_EQ(outcome(registerUser(kEmail, "000000x")), 40011);
  // A username that is not an address gets 40000, an id distinct from the bad-code refusal.
  EXPECT_EQ(outcome(registerUser("not-an-address", "1")), 40000);
}

TEST_F(RegisterTest, TheAddressCheckAnswersByWhereTheAddressIsRegistered) {
  // One address is seeded under this product and one under the other, to cover bindval 3 and 2.
  ASSERT_TRUE(service.seedEmailAccount("here@example.com", "secret1", kProduct));
  ASSERT_TRUE(service.seedEmailAccount("there@example.com", "secret1", kOtherProduct));
  EXPECT_EQ(bindval("nobody@example.com"), 1);
  EXPECT_EQ(bindval("there@example.com"), 2);
  EXPECT_EQ(bindval("HERE@example.com"), 3);
}

TEST_F(RegisterTest, BindMailTurnsTheGuestIntoAnEmailAccountUnderTheSameUid) {
  const auto [token, uid] = guest();
  // A bind-type code turns the guest into an account without changing its uid.
  const Reply reply = bindMail(token, uid, kEmail, sendCode(kEmail, kSendTypeBind));
  ASSERT_EQ(outcome(reply), 0) << reply.body;
  const auto data = (*reply.json())["data"];
  EXPECT_EQ(data["user_data"]["uid"], uid);
  EXPECT_EQ(data["user_data"]["username"], kEmail);
  EXPECT_EQ(data["user_data"]["isGuest"], false);
  EXPECT_EQ(data["user_data"]["openType"], 1);
  // The guest's session token stays valid for the bound account.
  EXPECT_EQ(data["auth_token"], token) << "the session goes on";
  EXPECT_EQ(bindval(kEmail), 3);
  // A second bind on the same guest is refused with 40000, even with a valid code for a new
  // address.
  EXPECT_EQ(outcome(bindMail(token, uid, "other@example.com",
                             sendCode("other@example.com", kSendTypeBind))),
            40000)
      << "bound already";
}

TEST_F(RegisterTest, BindMailRefusals) {
  ASSERT_TRUE(service.seedEmailAccount("taken@example.com", "secret1", kProduct));
  const auto [token, uid] = guest();
  // The first two calls send a missing session and then a foreign uid; both get 40007.
  EXPECT_EQ(outcome(bindMail("anon", uid, kEmail, sendCode(kEmail, kSendTypeBind))), 40007);
  EXPECT_EQ(outcome(bindMail(token, "4100999", kEmail, sendCode(kEmail, kSendTypeBind))), 40007);
  // A register-type code is refused for binding with 40011, the mirror of the registration test.
  EXPECT_EQ(outcome(bindMail(token, uid, kEmail, sendCode(kEmail, kSendTypeRegister))), 40011);
  // Binding a taken address gets 40045, the same id as registering a taken address.
  EXPECT_EQ(outcome(bindMail(token, uid, "taken@example.com",
                             sendCode("taken@example.com", kSendTypeBind))),
            40045);
  // Revoking the guest's sessions makes the same token that worked above fail with 40007.
  service.revokeSessions(uid);
  EXPECT_EQ(outcome(bindMail(token, uid, kEmail, sendCode(kEmail, kSendTypeBind))), 40007);
}

TEST_F(RegisterTest, BindMasterHandsTheGuestToTheAccountOfTheAddress) {
  // The seeded account's uid is kept so it can be compared with the uid the bind returns.
  auto master = service.seedEmailAccount("there@example.com", "secret1", kOtherProduct);
  ASSERT_TRUE(master);
  const auto [token, uid] = guest();
  // Unknown address gets 40001, wrong password 40002, no session 40007; none of these ends the
  // guest's session, so the bind that follows still succeeds.
  EXPECT_EQ(outcome(bindMaster(token, "nobody@example.com", "secret1")), 40001);
  EXPECT_EQ(outcome(bindMaster(token, "there@example.com", "secret2")), 40002);
  EXPECT_EQ(outcome(bindMaster("anon", "there@example.com", "secret1")), 40007);
  const Reply reply = bindMaster(token, "there@example.com", "secret1");
  ASSERT_EQ(outcome(reply), 0) << reply.body;
  const auto data = (*reply.json())["data"];
  EXPECT_EQ(data["user_data"]["uid"], master->uid);
  EXPECT_EQ(data["user_data"]["isGuest"], false);
  EXPECT_EQ(data["user_data"]["openType"], 1);
  EXPECT_EQ(data["user_data"]["username"], "there@example.com");
  // The reply carries the address account's uid and a new session token.
  EXPECT_NE(data["auth_token"], token);
  // The guest's old token is refused afterwards, and registerVisitor on the same device then gives
  // a guest with a different uid.
  EXPECT_EQ(outcome(bindMaster(token, "there@example.com", "secret1")), 40007)
      << "the guest's session ended with it";
  EXPECT_NE(guest().second, uid) << "the device gets a new guest";
}

TEST_F(RegisterTest, ADeletedAccountsAddressIsFreeOnEveryRoute) {
  // The address check calls it unregistered, so the player is sent to
  // registration: registering and binding must then take it.
  const std::string deletedUid = registerAndDelete(kEmail);
  // Deleting the account makes the check report the address as unregistered.
  EXPECT_EQ(bindval(kEmail), 1);
  const Reply again = registerUser(kEmail, sendCode(kEmail, kSendTypeRegister));
  ASSERT_EQ(outcome(again), 0) << again.body;
  const std::string newUid = (*again.json())["data"]["user_data"]["uid"].get<std::string>();
  // Registering again creates an account with a different uid from the deleted one.
  EXPECT_NE(newUid, deletedUid) << "a new account, not the deleted one back";
  EXPECT_EQ(bindval(kEmail), 3) << "taken again by the new account";
  // The new account holds the address, so another registration is refused with 40045 again.
  EXPECT_EQ(outcome(registerUser(kEmail, sendCode(kEmail, kSendTypeRegister))), 40045);

  const std::string bound = "bound@example.com";
  // The same check on the binding route, with a second address that is registered and then
  // deleted.
  registerAndDelete(bound);
  EXPECT_EQ(bindval(bound), 1);
  const auto [token, uid] = guest();
  const Reply reply = bindMail(token, uid, bound, sendCode(bound, kSendTypeBind));
  ASSERT_EQ(outcome(reply), 0) << reply.body;
  // The bind keeps the guest's uid even though the address once belonged to a deleted account.
  EXPECT_EQ((*reply.json())["data"]["user_data"]["uid"], uid);
  EXPECT_EQ(bindval(bound), 3);
  EXPECT_EQ(outcome(registerUser(bound, sendCode(bound, kSendTypeRegister))), 40045);
}

}  // namespace
}  // namespace dev_service::testing
