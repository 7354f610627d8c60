// The purchase routes: server orders with 22-digit numbers for a live
// session, and receipt uploads credited once per store transaction.
#include <gtest/gtest.h>

#include <set>

#include "service_client.h"

namespace dev_service::testing {
namespace {

// Product key passed as the second argument of deviceParams for orders; ticket uploads are sent
// without it.
constexpr const char* kProduct = "12345678901234567890123456789012";

class PurchaseRoutesTest : public ::testing::Test {
 protected:
  // Every test starts with one guest registered for device DEV-P, and its session token is kept in
  // token.
  void SetUp() override {
    ASSERT_TRUE(service.start());
    // The session token is read from data.authToken of the registerVisitor reply.
    const auto guest = *call(service, "v2/user/registerVisitor", deviceParams("DEV-P")).json();
    token = guest["data"]["authToken"];
  }
  // Sends createOrder for the fixed goods id under the given session token and returns the decoded
  // reply; the dereference assumes the body parses as JSON.
  nlohmann::json order(const std::string& sessionToken) {
    auto params = deviceParams("DEV-P", kProduct, sessionToken);
    params["goodsId"] = "com.velmora.gold100";
    return *call(service, "v2/auth/createOrder", params).json();
  }
  // Uploads a receipt with a fixed ticket string; whether it is credited depends on the
  // transaction id, not the order number, as TicketsAreCreditedOncePerTransaction shows.
  nlohmann::json ticket(const std::string& orderNo, const std::string& transactionId) {
    auto params = deviceParams("DEV-P");
    params["ticket"] = "UkVDRUlQVA==";
    params["orderNo"] = orderNo;
    params["transactionId"] = transactionId;
    return *call(service, "v2/user/postAppstoreTicket", params).json();
  }

  DevService service;
  std::string token;
};

TEST_F(PurchaseRoutesTest, OrdersHaveNewTwentyTwoDigitNumbers) {
  std::set<std::string> numbers;
  for (int i = 0; i < 5; ++i) {
    const auto reply = order(token);
    ASSERT_EQ(reply["result"], true) << reply.dump();
    // The payload (the reply's "data") carries the order number itself.
    ASSERT_TRUE(reply["data"].contains("orderNo")) << reply.dump();
    // The order fields sit directly in data, with no second data object nested inside it.
    EXPECT_FALSE(reply["data"].contains("data")) << reply.dump();
    EXPECT_EQ(reply["data"]["goodsId"], "com.velmora.gold100");
    const std::string number = reply["data"]["orderNo"];
    EXPECT_EQ(number.size(), 22u);
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;
    // A leading zero is refused too, so each number has a nonzero first digit followed by 21 more
    // digits.
    EXPECT_NE(number[0], '0');
    numbers.insert(number);
  }
  // The set drops duplicates, so a size of 5 shows that each of the five orders got its own
  // number.
  EXPECT_EQ(numbers.size(), 5u);
}

TEST_F(PurchaseRoutesTest, OrderWithoutALiveSessionIsRefusedWith40007) {
  // The token "anon" belongs to no session, so the order is refused with kErrorInvalidSession.
  const auto reply = order("anon");
  EXPECT_EQ(reply["result"], false);
  EXPECT_EQ(reply["error"]["id"], kErrorInvalidSession);
}

TEST_F(PurchaseRoutesTest, TicketsAreCreditedOncePerTransaction) {
  const auto first = ticket("1234567890123456789012", "1000000000000001");
  const auto again = ticket("1234567890123456789012", "1000000000000001");
  // A renewal uses the first transaction id as its order number and carries a new transaction id;
  // it is credited because that transaction id has not been seen.
  const auto renewal = ticket("1000000000000001", "1000000000000002");
  // All three uploads are accepted; only the credited flag tells the repeat apart.
  for (const auto* reply : {&first, &again, &renewal}) EXPECT_EQ((*reply)["result"], true);
  EXPECT_EQ(first["data"]["credited"], true);
  EXPECT_EQ(again["data"]["credited"], false);
  EXPECT_EQ(renewal["data"]["credited"], true);
}

TEST_F(PurchaseRoutesTest, RefusalsAreScriptedWithFaults) {
  // Two refusals are queued on the ticket route, and each is used up by one call in the order
  // scripted: the first call gets 20003, the second the generic error.
  service.scriptFault("v2/user/postAppstoreTicket",
                      Fault{FaultKind::Refuse, 1, 20003, "Bad receipt"});
  service.scriptFault("v2/user/postAppstoreTicket",
                      Fault{FaultKind::Refuse, 1, kErrorGeneric, "UnDefinedError"});
  const auto rejected = ticket("1234567890123456789012", "1000000000000001");
  const auto undefined = ticket("1234567890123456789012", "1000000000000001");
  EXPECT_EQ(rejected["error"]["id"], 20003);
  EXPECT_EQ(undefined["error"]["message"], "UnDefinedError");
  // With both faults used up, the same transaction is credited, so the refused uploads did not
  // count as credits.
  EXPECT_EQ(ticket("1234567890123456789012", "1000000000000001")["data"]["credited"], true);
}

}  // namespace
}  // namespace dev_service::testing
