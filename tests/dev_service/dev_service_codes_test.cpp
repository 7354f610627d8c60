// Verification codes and the password reset on the local service: a sent
// code lands in the outbox, a reset with it changes the stored password once,
// and each refusal names its cause.
#include <gtest/gtest.h>

#include "dev_service/code_outbox.h"
#include "dev_service/dev_service.h"
#include "dev_service/protocol_codec.h"
#include "service_client.h"

namespace dev_service::testing {
namespace {

constexpr const char* kProduct = "12345678901234567890123456789012";
// SetUp seeds this address with the password oldpass1. Tests send it in other letter cases to show
// addresses match without regard to case.
constexpr const char* kEmail = "player@example.com";

// sendType is JSON so that a test can pass a number, decimal text, other text or null and see how
// each is taken.
nlohmann::json sendCodeParams(const std::string& email, const nlohmann::json& sendType) {
  nlohmann::json params = deviceParams("DEV-C", kProduct);
  params["email"] = email;
  params["sendType"] = sendType;
  return params;
}

// newPasswordMd5 is sent as it is. Callers pass md5Hex of the plain password, or an empty string
// to test the missing-password refusal.
nlohmann::json resetParams(const std::string& email, const std::string& code,
                           const std::string& newPasswordMd5) {
  nlohmann::json params = deviceParams("DEV-C", kProduct);
  params["email"] = email;
  params["code"] = code;
  params["newPassword"] = newPasswordMd5;
  return params;
}

// The address goes in as username and the MD5 hex as password, the same form a reset sends, so a
// login after a reset checks the stored value.
nlohmann::json loginParams(const std::string& email, const std::string& passwordMd5) {
  nlohmann::json params = deviceParams("DEV-C", kProduct);
  params["username"] = email;
  params["password"] = passwordMd5;
  return params;
}

class CodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.start());
    // Every test starts with one email account for kEmail whose password is oldpass1.
    ASSERT_TRUE(service.seedEmailAccount(kEmail, "oldpass1", kProduct));
  }

  // The reply's error id, or 0 for an accepted reply.
  long long outcome(const Reply& reply) {
    const auto json = reply.json();
    // -1 marks a reply that is not JSON at all, apart from 0 for an accepted reply.
    if (!json) return -1;
    if ((*json)["result"] == true) return 0;
    // A refused reply must also be a well-formed refusal before its error id is read.
    EXPECT_TRUE(isRefusal(reply));
    return (*json)["error"]["id"].get<long long>();
  }

  // Sends type 4, the type whose code findPassByEmail accepts here. Returns the outbox's latest
  // code for the address, or an empty string if none was recorded.
  std::string sendResetCode(const std::string& email = kEmail) {
    EXPECT_EQ(outcome(call(service, "v2/user/sendCodeByEmail", sendCodeParams(email, 4))), 0);
    return service.lastCodeFor(email).value_or("");
  }

  DevService service;
};

TEST_F(CodesTest, ASentCodeLandsInTheOutbox) {
  // Nothing is in the outbox before the first send.
  EXPECT_FALSE(service.lastCodeFor(kEmail));
  // The send type arrives as a number or as decimal text.
  ASSERT_EQ(outcome(call(service, "v2/user/sendCodeByEmail", sendCodeParams(kEmail, 4))), 0);
  ASSERT_EQ(
      outcome(call(service, "v2/user/sendCodeByEmail", sendCodeParams("New@Example.com", "1"))), 0);

  const auto sent = service.sentCodes();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].email, kEmail);
  EXPECT_EQ(sent[0].sendType, 4);
  EXPECT_EQ(sent[1].email, "new@example.com");
  EXPECT_EQ(sent[1].sendType, 1);
  // Each code is exactly six decimal digits.
  for (const SentCode& code : sent) {
    ASSERT_EQ(code.code.size(), 6u);
    EXPECT_EQ(code.code.find_first_not_of("0123456789"), std::string::npos) << code.code;
  }
  EXPECT_EQ(service.lastCodeFor("NEW@example.com"), sent[1].code);
  EXPECT_EQ(service.lastCodeFor(kEmail), sent[0].code);
}

TEST_F(CodesTest, SendRefusals) {
  struct Row {
    std::string email;
    nlohmann::json sendType;
    long long id;
  };
  // Each row pairs a bad send with the error id it must name. Only an unknown address with type 4
  // gets kErrorUnknownEmail; malformed or empty addresses, type 3, non-numeric text and null all
  // get kErrorGeneric.
  const Row rows[] = {
      {"nobody@example.com", 4, kErrorUnknownEmail},  // a reset needs an account
      {"not-an-address", 1, kErrorGeneric},
      {"", 4, kErrorGeneric},
      {kEmail, 3, kErrorGeneric},
      {kEmail, "four", kErrorGeneric},
      {kEmail, nullptr, kErrorGeneric},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(
        outcome(call(service, "v2/user/sendCodeByEmail", sendCodeParams(row.email, row.sendType))),
        row.id)
        << row.email << " " << row.sendType.dump();
  }
  // No refused send leaves a code in the outbox.
  EXPECT_TRUE(service.sentCodes().empty());
}

TEST_F(CodesTest, AResetChangesThePasswordOnce) {
  const std::string code = sendResetCode();
  // The reset names the seeded address in different letter case and still applies to that account.
  ASSERT_EQ(outcome(call(service, "v2/user/findPassByEmail",
                         resetParams("Player@Example.com", code, md5Hex("newpass1")))),
            0);

  EXPECT_EQ(outcome(call(service, "v2/user/loginByName", loginParams(kEmail, md5Hex("newpass1")))),
            0);
  // After the reset, the old password is refused with kErrorWrongPassword.
  EXPECT_EQ(outcome(call(service, "v2/user/loginByName", loginParams(kEmail, md5Hex("oldpass1")))),
            kErrorWrongPassword);
  // The code is used up.
  EXPECT_EQ(outcome(call(service, "v2/user/findPassByEmail",
                         resetParams(kEmail, code, md5Hex("third333")))),
            kErrorWrongCode);
}

TEST_F(CodesTest, ResetRefusals) {
  ASSERT_TRUE(service.seedEmailAccount("other@example.com", "otherpw1", kProduct));
  // Live codes exist at once for another address and for kEmail under types 4 and 1, so each row
  // checks that a code is bound to both its address and its type.
  const std::string otherCode = sendResetCode("other@example.com");
  const std::string code = sendResetCode();
  ASSERT_EQ(outcome(call(service, "v2/user/sendCodeByEmail", sendCodeParams(kEmail, 1))), 0);
  // The type 1 send came last, so lastCodeFor now returns its code rather than the reset code.
  const std::string registrationCode = *service.lastCodeFor(kEmail);
  // A six-digit value that cannot equal the live reset code: if the drawn code happens to be
  // 000000, 111111 is used instead.
  const std::string wrong = code == "000000" ? "111111" : "000000";

  struct Row {
    const char* what;
    std::string email, code, password;
    long long id;
  };
  const Row rows[] = {
      {"wrong code", kEmail, wrong, md5Hex("newpass1"), kErrorWrongCode},
      {"empty code", kEmail, "", md5Hex("newpass1"), kErrorWrongCode},
      {"another address's code", kEmail, otherCode, md5Hex("newpass1"), kErrorWrongCode},
      {"a registration code", kEmail, registrationCode, md5Hex("newpass1"), kErrorWrongCode},
      {"unknown address", "nobody@example.com", code, md5Hex("newpass1"), kErrorUnknownEmail},
      {"no password", kEmail, code, "", kErrorGeneric},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(outcome(call(service, "v2/user/findPassByEmail",
                           resetParams(row.email, row.code, row.password))),
              row.id)
        << row.what;
  }
  // Nothing changed, and the live code still works after the failures.
  EXPECT_EQ(outcome(call(service, "v2/user/loginByName", loginParams(kEmail, md5Hex("oldpass1")))),
            0);
  // The live code was not consumed by the refused attempts, including the no-password row that
  // carried it.
  EXPECT_EQ(outcome(call(service, "v2/user/findPassByEmail",
                         resetParams(kEmail, code, md5Hex("newpass1")))),
            0);
}

TEST_F(CodesTest, ANewCodeReplacesTheEarlierOne) {
  const std::string first = sendResetCode();
  std::string second = sendResetCode();
  // Two draws may repeat; send again until they differ.
  for (int i = 0; i < 5 && second == first; ++i) second = sendResetCode();
  ASSERT_NE(first, second);
  // Issuing a second code for the same address and type makes the first one fail with
  // kErrorWrongCode.
  EXPECT_EQ(outcome(call(service, "v2/user/findPassByEmail",
                         resetParams(kEmail, first, md5Hex("newpass1")))),
            kErrorWrongCode);
  EXPECT_EQ(outcome(call(service, "v2/user/findPassByEmail",
                         resetParams(kEmail, second, md5Hex("newpass1")))),
            0);
}

TEST(CodesConsoleTest, WithRequestLoggingTheCodeIsPrinted) {
  ServiceOptions options;
  options.logRequests = true;
  DevService service(options);
  ASSERT_TRUE(service.start());
  ::testing::internal::CaptureStderr();
  const auto reply = call(service, "v2/user/sendCodeByEmail", sendCodeParams("new@example.com", 1));
  const std::string console = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ((*reply.json())["result"], true);
  EXPECT_NE(console.find("verification code for new@example.com (send type 1): " +
                         service.lastCodeFor("new@example.com").value_or("?")),
            std::string::npos)
      << console;
}

TEST(CodeOutboxTest, ACodeWorksOnceForItsAddressAndType) {
  CodeOutbox outbox;
  const std::string code = outbox.issue("A@Example.com", kSendTypeRegister);
  // A code fails under another type or another address, works once for its own address in any
  // letter case, and then fails on reuse.
  EXPECT_FALSE(outbox.consume("a@example.com", kSendTypeResetPassword, code));
  EXPECT_FALSE(outbox.consume("b@example.com", kSendTypeRegister, code));
  EXPECT_TRUE(outbox.consume("a@EXAMPLE.com", kSendTypeRegister, code));
  EXPECT_FALSE(outbox.consume("a@example.com", kSendTypeRegister, code));
  EXPECT_EQ(outbox.lastCodeFor("a@example.com"), code) << "still listed after use";
}

TEST(CodesFixedTest, AServiceWithAFixedCodeSendsItToEveryAddress) {
  ServiceOptions options;
  options.fixedCode = "246810";
  // With fixedCode set, each address is sent that code instead of a drawn one.
  DevService service(options);
  ASSERT_TRUE(service.start());
  for (const char* email : {"a@example.com", "b@example.com"}) {
    const auto reply = call(service, "v2/user/sendCodeByEmail", sendCodeParams(email, 1));
    ASSERT_EQ((*reply.json())["result"], true) << email;
    EXPECT_EQ(service.lastCodeFor(email), "246810") << email;
  }
}

TEST(CodeOutboxTest, AFixedCodeIsEveryCodeAndStillWorksOnce) {
  // A fixed code is issued to every address, but it is still consumed only once per address and
  // type.
  CodeOutbox outbox("246810");
  EXPECT_EQ(outbox.issue("a@example.com", kSendTypeRegister), "246810");
  EXPECT_EQ(outbox.issue("b@example.com", kSendTypeResetPassword), "246810");
  EXPECT_TRUE(outbox.consume("a@example.com", kSendTypeRegister, "246810"));
  EXPECT_FALSE(outbox.consume("a@example.com", kSendTypeRegister, "246810"));
  EXPECT_TRUE(outbox.consume("b@example.com", kSendTypeResetPassword, "246810"));
}

}  // namespace
}  // namespace dev_service::testing
