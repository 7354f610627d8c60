// The replies the SDK reads, each in the shape the endpoint catalogue gives
// it (the fields named there sit in the payload, the reply body's "data"),
// sent through the scripted transport and read by the SDK's own code: init,
// the account data, "bindval", the agreement, the receipt upload and the
// order. A catalogue service that is not the local one is understood.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/value.h"
#include "purchase_flow_fixture.h"
#include "purchase_test_support.h"
#include "sdk/account_screens/agreement_vc.h"
#include "sdk/account_screens/bind_account_view_controller.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/net/service_reply.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/core/session/user.h"
#include "tests/support/scripted_transport.h"

namespace purchase_flow_test {
namespace {

using platform::Dictionary;
using platform::Value;
using test_support::ScriptedTransport;

// The order number the scripted createOrder reply returns in the order cases.
constexpr const char* kOrderNo = "1234567890123456789012";

class ReplyShapesTest : public PurchaseFlowTest {
 protected:
  // The transport is detached before the base fixture tears down, so nothing in the base teardown
  // reaches the script.
  void TearDown() override {
    sdk::OrvelsNetManager::sharedInstance().setTransport(nullptr);
    PurchaseFlowTest::TearDown();
  }

  // Sends a request and gives the reply as checked, once it arrived.
  static sdk::ServiceReply answerOf(const std::function<void(sdk::RequestCompletion)>& send) {
    std::optional<sdk::ServiceReply> reply;
    send([&reply](const sdk::RequestResult& result) { reply = sdk::ServiceReply::check(result); });
    platform::Scheduler::shared().pumpUntil([&] { return reply.has_value(); });
    platform::Scheduler::shared().settle();
    return reply.value_or(sdk::ServiceReply::check(sdk::RequestResult{}));
  }

  std::size_t savedReceipts() { return flow().history().transactionHistory().size(); }

  // A receipt record in the history, then the upload trigger: what is left.
  std::string uploadOneReceipt() {
    // O-1/T-1 is saved, then the trigger uploads it and the scheduler drains every attempt.
    flow().history().paymentSuccessSaveTransaction(purchases_test::record("O-1", "T-1"));
    flow().beginUpdateHistoryTransaction();
    platform::Scheduler::shared().settle();
    const std::string left = savedReceipts() == 0 ? "removed" : "kept";
    // The record is removed afterwards so a kept one does not stay for the next receipt case.
    flow().history().removeHistoryTransaction(purchases_test::record("O-1", "T-1"));
    return left;
  }

  // The transport is installed only after logging in, so the launch and login run without these
  // scripts.
  std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
};

struct ShapeCase {
  const char* name;
  const char* path;
  ScriptedTransport::Reply reply;
  // Each case compares the string its `read` returns against this value.
  std::string expected;  // what the SDK read (see `read`)
  std::function<std::string()> read;
};

// All cases share one logged-in session and run in order. Each scripts its own path with a reply
// whose fields sit in the payload, then reads the result through SDK code.
TEST_F(ReplyShapesTest, EachReplyIsReadWhereTheCatalogueDefinesIt) {
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  sdk::OrvelsNetManager::sharedInstance().setTransport(transport);

  const auto initRead = [] {
    sdk::PelnorManager::startInitInferceWithproductCode();
    platform::Scheduler::shared().settle();
    const auto& product = sdk::OrvelProduct::sharedInstance();
    return product.intellectua() + " " + product.intellectuaCountryCode();
  };
  const auto guestRead = [] {
    sdk::PelnorManager::loginuAsTeepUser();
    platform::Scheduler::shared().settle();
    const auto user = sdk::User::sharedInstance().currentUser();
    // "(none)" stands for a missing user or a user without a uid.
    return user && user->uid() ? *user->uid() : std::string("(none)");
  };
  const auto bindvalRead = [this] {
    const sdk::ServiceReply reply = answerOf([](sdk::RequestCompletion done) {
      sdk::OrvelsNetManager::sharedInstance().checkAccountIsExist("a@example.com", done);
    });
    const auto* payload = reply.payload();
    // A payload without data, or no payload at all, reaches bindValue as a null pointer.
    return sdk::BindAccountViewController::bindValue(payload && payload->data ? &*payload->data
                                                                              : nullptr);
  };
  const auto agreementRead = [this] {
    const sdk::ServiceReply reply = answerOf([](sdk::RequestCompletion done) {
      sdk::OrvelsNetManager::sharedInstance().getUserAgreements(done);
    });
    // The two documents sit at index 0 and 1 of the same reply.
    return sdk::AgreementVC::documentIn(reply, 0) + " " + sdk::AgreementVC::documentIn(reply, 1);
  };
  const auto receiptRead = [this] { return uploadOneReceipt(); };
  const auto orderRead = [this] {
    // A payment counts only if the store's purchase list grew. Otherwise the flow's last failure
    // message is the result.
    const std::size_t paid = store().purchases().size();
    buy(kGold, "shape-order");
    const auto purchases = store().purchases();
    if (purchases.size() == paid) return std::string("no payment: ") + lastFailureMessage();
    return purchases.back().applicationUsername;
  };

  const ShapeCase cases[] = {
      {"init", "v2/system/init",
       ScriptedTransport::accepted(Dictionary{
           {"pt_config", Dictionary{}}, {"reqt_ip", "203.0.113.7"}, {"countryCode", "JP"}}),
       "203.0.113.7 JP", initRead},
      {"account data", "v2/user/registerVisitor",
       ScriptedTransport::accepted(Dictionary{
           {"user_data",
            Dictionary{
                {"uid", "4109999"}, {"token", "game-token"}, {"isGuest", 1}, {"openType", 0}}},
           {"authToken", "0123456789abcdef0123456789abcdef"}}),
       "4109999", guestRead},
      {"bindval", "v2/user/ckMaster", ScriptedTransport::accepted(Dictionary{{"bindval", 1}}), "1",
       bindvalRead},
      {"agreement", "v2/system/getAgreement",
       ScriptedTransport::accepted(Dictionary{{"agreement", "http://127.0.0.1/terms"},
                                              {"privacy", "http://127.0.0.1/privacy"}}),
       "http://127.0.0.1/terms http://127.0.0.1/privacy", agreementRead},
      {"receipt accepted", "v2/user/postAppstoreTicket", ScriptedTransport::accepted(), "removed",
       receiptRead},
      {"receipt rejected (20003)", "v2/user/postAppstoreTicket",
       ScriptedTransport::refusal(Value(20003), "bad receipt"), "removed", receiptRead},
      {"receipt discarded (UnDefinedError)", "v2/user/postAppstoreTicket",
       ScriptedTransport::refusal(Value(40000), "UnDefinedError"), "removed", receiptRead},
      {"order", "v2/auth/createOrder",
       ScriptedTransport::accepted(Dictionary{{"orderNo", kOrderNo}, {"goodsId", kGold}}),
       "12345678-9012-3456-7890-120000000000", orderRead},
      // One level too deep is not where the catalogue puts it: no order number.
      {"order nested one level too deep", "v2/auth/createOrder",
       ScriptedTransport::accepted(Dictionary{{"data", Dictionary{{"orderNo", kOrderNo}}}}),
       "no payment: order failed,no server oderId was found", orderRead},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    transport->script(c.path, {c.reply});
    EXPECT_EQ(c.read(), c.expected);
    // The clock moves one unit and the scheduler drains, so work left by one case runs before the
    // next case scripts its reply.
    advance(1);
    platform::Scheduler::shared().settle();
  }
}

}  // namespace
}  // namespace purchase_flow_test
