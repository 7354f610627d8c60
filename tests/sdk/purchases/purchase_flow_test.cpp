// The purchase flow end to end against the local account service and the
// store simulator: the happy path, and each failure ending in purchaseFail
// with the progress HUD hidden.
#include <gtest/gtest.h>

#include "platform/foundation/user_defaults.h"
#include "purchase_flow_fixture.h"
#include "sdk/purchases/order_number.h"
#include "sdk/purchases/purchase_step_hook.h"
#include "sdk/purchases/receipt_history_store.h"
#include "tests/support/io_gate.h"
#include "tests/support/request_parameters.h"
#include "tests/support/scripted_transport.h"

namespace purchase_flow_test {
namespace {

using dev_service::Fault;
using dev_service::FaultKind;

TEST_F(PurchaseFlowTest, HappyPathSavesTheReceiptBeforeFinishingAndUploadsIt) {
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  auto watcher = std::make_shared<FinishWatcher>();
  queue().addTransactionObserver(watcher);

  ASSERT_NO_FATAL_FAILURE(buy(kGold, "game-order-7"));

  // The order: 22 digits, carried by the payment in UUID shape.
  const auto orders = service.journalFor(kCreateOrder);
  ASSERT_EQ(orders.size(), 1u);
  const auto tickets = service.journalFor(kPostTicket);
  ASSERT_EQ(tickets.size(), 1u);
  const std::string orderNo = tickets[0].text("orderNo").value_or("");
  EXPECT_EQ(orderNo.size(), 22u);
  EXPECT_GT(tickets[0].param("ticket")->text.size(), 8u * 1024);
  EXPECT_EQ(store().purchases().size(), 1u);

  EXPECT_EQ(watcher->savedWhenFinished, std::vector<bool>{true});
  EXPECT_EQ(game->heard.count("purchaseDone " + std::string(kGold) + " " + orderNo), 1u);
  EXPECT_EQ(game->heard.count("purchaseFail"), 0u);
  EXPECT_TRUE(queue().transactions().empty());
  EXPECT_TRUE(flow().history().transactionHistory().empty());
  EXPECT_TRUE(sdk::ReceiptHistoryStore().read().records.empty());
  auto& defaults = platform::UserDefaults::standard();
  EXPECT_FALSE(defaults.objectForKey(orderNo).has_value());  // the order record is gone
  EXPECT_EQ(sdk::storedOrderNo(kGold), orderNo);             // kept until the next order
  EXPECT_TRUE(hudHidden());

  // The next order of the product replaces it.
  ASSERT_NO_FATAL_FAILURE(buy(kGold, "game-order-8"));
  const std::string next = service.journalFor(kPostTicket).back().text("orderNo").value_or("");
  EXPECT_NE(next, orderNo);
  EXPECT_EQ(sdk::storedOrderNo(kGold), next);
}

// A server order number that does not have 22 characters travels as it is:
// the payment carries it, the upload and the game name it, and the order
// record kept under it is the one the completed purchase removes.
class OrderNumberLengthTest : public PurchaseFlowTest {
 protected:
  void TearDown() override {
    sdk::OrvelsNetManager::sharedInstance().setTransport(nullptr);
    PurchaseFlowTest::TearDown();
  }
  std::shared_ptr<test_support::ScriptedTransport> transport =
      std::make_shared<test_support::ScriptedTransport>();
};

TEST_F(OrderNumberLengthTest, NumberOfAnotherLengthIsCarriedThroughAWholePurchase) {
  using test_support::ScriptedTransport;
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  sdk::OrvelsNetManager::sharedInstance().setTransport(transport);
  transport->script(kPostTicket, {ScriptedTransport::accepted()});
  auto& defaults = platform::UserDefaults::standard();
  for (const std::string number : {"123456789012345678901", "12345678901234567890123", "4711"}) {
    SCOPED_TRACE(number);
    transport->script(kCreateOrder, {ScriptedTransport::accepted(platform::Dictionary{
                                        {"orderNo", number}, {"goodsId", kGold}})});
    const std::size_t uploads = transport->attempts(kPostTicket);
    sdk::VirnelLoginKit::IAPWithParameter(order(kGold, "game-" + number));
    ASSERT_TRUE(waitFor([&] { return !queue().transactions().empty(); })) << "no payment";
    EXPECT_TRUE(defaults.dictionaryForKey(number).has_value()) << "no order record under it";
    EXPECT_EQ(queue().transactions().back()->payment().applicationUsername(), number);
    advance(store().paymentDelay());
    ASSERT_TRUE(waitFor([&] { return transport->attempts(kPostTicket) == uploads + 1; }));
    platform::Scheduler::shared().settle();

    EXPECT_EQ(store().purchases().back().applicationUsername, number);
    std::vector<std::string> uploaded;
    for (const auto& request : transport->requests()) {
      if (!request.url.ends_with(kPostTicket)) continue;
      uploaded.push_back(
          platform::describe(test_support::requestParameters(request).get("orderNo")));
    }
    ASSERT_FALSE(uploaded.empty());
    EXPECT_EQ(uploaded.back(), number);
    EXPECT_EQ(game->heard.count("purchaseDone " + std::string(kGold) + " " + number), 1u);
    EXPECT_FALSE(defaults.objectForKey(number).has_value()) << "its order record is kept";
    EXPECT_TRUE(queue().transactions().empty());
    EXPECT_TRUE(flow().history().transactionHistory().empty());
  }
}

TEST_F(PurchaseFlowTest, OrderParametersCarryTheRoleFallbacks) {
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  ASSERT_NO_FATAL_FAILURE(buy(kGold));
  const auto entry = service.journalFor(kCreateOrder).at(0);
  EXPECT_EQ(entry.text("serverName"), "serverName");
  EXPECT_EQ(entry.text("roleName"), "roleName");
  EXPECT_EQ(entry.text("serverId"), "");
  EXPECT_FALSE(entry.text("roleId"));
  EXPECT_EQ(entry.text("goodsId"), kGold);
  EXPECT_EQ(entry.text("order_product_pt"), "8");
  EXPECT_EQ(entry.text("productOrderNo"), "game-order-1");
  EXPECT_EQ(entry.text("uid"), game->lastUid());
}

struct FailureCase {
  const char* name;
  std::function<void()> arrange;
  std::string product;
  std::string code;
  std::string message;
  std::string alert;  // an alert with this message was shown ("" for none)
  bool hudShown = true;
};

TEST_F(PurchaseFlowTest, EveryFailureEndsInPurchaseFailWithTheHudHidden) {
  const FailureCase cases[] = {
      {"cancel", [] { store().scriptPaymentOutcome(sk::PaymentOutcome::cancel()); }, kGold, "0",
       "user cancel when present the product", ""},
      {"other store error", [] { store().scriptPaymentOutcome(sk::PaymentOutcome::fail(0)); },
       kGold, "0", "failed Transaction for unknown reason", ""},
      {"create-order transport failure",
       [this] {
         service.scriptFault(kCreateOrder, Fault{FaultKind::CloseConnection, 2});
       },
       kGold, "100", "网络连接失败，下单失败", ""},
      {"create-order refusal",
       [this] {
         service.scriptFault(kCreateOrder, Fault{FaultKind::Refuse, 1, 40000, "No stock"});
       },
       kGold, "0", text("order failed"), "No stock"},
      {"unknown product", [] {}, kUnknown, "0",
       "can not find the product in iTunes or iTunes connect fail", text("NoProductFound")},
      // Last: the device stays unable to pay.
      {"cannot make payments", [] { store().setCanMakePayments(false); }, kGold, "0",
       "can not make ", "this device is not able or allowed to make ", false},
  };
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t fails = game->heard.count("purchaseFail");
    handOvers.calls.clear();
    c.arrange();
    ASSERT_NO_FATAL_FAILURE(buy(c.product));
    EXPECT_EQ(game->heard.count("purchaseFail"), fails + 1);
    EXPECT_EQ(lastFailureCode(), c.code);
    EXPECT_EQ(lastFailureMessage(), c.message);
    EXPECT_EQ(hudHidden(), c.hudShown);  // not shown before the order: nothing to hide
    if (!c.alert.empty()) {
      const auto messages = alertMessages();
      EXPECT_NE(std::find(messages.begin(), messages.end(), c.alert), messages.end());
    }
    EXPECT_TRUE(flow().history().transactionHistory().empty());
    EXPECT_FALSE(flow().didCreateOrder());
    EXPECT_FALSE(flow().didRequestGoumaiItem());
  }
  EXPECT_EQ(game->heard.count("purchaseDone"), 0u);
}

TEST_F(PurchaseFlowTest, CancelRemovesBothOrderRecords) {
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  store().scriptPaymentOutcome(sk::PaymentOutcome::cancel());
  ASSERT_NO_FATAL_FAILURE(buy(kGold));
  EXPECT_FALSE(sdk::storedOrderNo(kGold).has_value());
  const auto orders = service.journalFor(kCreateOrder);
  ASSERT_EQ(orders.size(), 1u);
  for (const auto& [key, value] : platform::UserDefaults::standard().dictionaryRepresentation()) {
    EXPECT_EQ(key.size() == 22 && key.find_first_not_of("0123456789") == std::string::npos, false)
        << key;
  }
}

TEST_F(PurchaseFlowTest, SessionEndedOnCreateOrderShowsForcedLogoutAndFails) {
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  service.revokeSessions(game->lastUid());
  ASSERT_NO_FATAL_FAILURE(buy(kGold));
  EXPECT_EQ(game->heard.count("purchaseFail"), 1u);
  EXPECT_EQ(lastFailureMessage(), text("order failed"));
  const auto alerts = handOvers.alerts->alerts();
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.back().tag, sdk::kForcedLogoutAlertTag);
  EXPECT_TRUE(hudHidden());
  EXPECT_EQ(service.requestCount(kPostTicket), 0u);
}

TEST_F(PurchaseFlowTest, PurchaseWhileOneIsInFlightIsRefusedThenNoticedHalfASecondLater) {
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  sdk::VirnelLoginKit::IAPWithParameter(order(kGold, "first"));
  ASSERT_TRUE(flow().didCreateOrder());
  sdk::VirnelLoginKit::IAPWithParameter(order(kGold, "second"));

  const auto messages = alertMessages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), text("under order..."));
  EXPECT_EQ(game->heard.count("purchaseFail"), 0u);
  advance(0.49);
  EXPECT_EQ(game->heard.count("purchaseFail"), 0u);
  advance(0.01);
  EXPECT_EQ(game->heard.count("purchaseFail"), 1u);
  EXPECT_EQ(lastFailureMessage(), "还有未完成订单");

  // The first purchase goes on.
  ASSERT_TRUE(waitFor([&] { return !queue().transactions().empty(); }));
  advance(store().paymentDelay());
  ASSERT_TRUE(waitFor([&] { return game->heard.count("purchaseDone") == 1; }));
  EXPECT_EQ(service.requestCount(kCreateOrder), 1u);
}

TEST_F(PurchaseFlowTest, NoReceiptKeepsThePaidTransactionAndCompletesItOnceTheReceiptIsThere) {
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  store().scriptPaymentOutcome(sk::PaymentOutcome::noReceipt());
  store().scriptReceiptRefreshFailure(sk::SKError::withCode(sk::SKErrorUnknown));
  ASSERT_NO_FATAL_FAILURE(buy(kGold));
  ASSERT_TRUE(waitFor([&] { return store().receiptRefreshRequests() == 1; }));
  platform::Scheduler::shared().settle();
  EXPECT_EQ(game->heard.count("purchaseFail"), 1u);
  EXPECT_TRUE(hudHidden());
  ASSERT_EQ(queue().transactions().size(), 1u);  // paid: not finished
  EXPECT_EQ(service.requestCount(kPostTicket), 0u);

  // A later purchase is refused while it waits, and the game hears it once.
  sdk::VirnelLoginKit::IAPWithParameter(order(kGold, "second"));
  EXPECT_EQ(alertMessages().back(), text("Verifying purchase"));
  advance(0.5);
  EXPECT_EQ(game->heard.count("purchaseFail"), 2u);  // the refusal's own notice only

  // The receipt appears (the next purchase writes it): the init trigger completes it.
  store().refreshReceipt();
  sdk::HandOvers::purchases().uploadHistoryTransaction();
  ASSERT_TRUE(waitFor([&] { return game->heard.count("purchaseDone") == 1; }));
  platform::Scheduler::shared().settle();
  EXPECT_TRUE(queue().transactions().empty());
  EXPECT_EQ(service.requestCount(kPostTicket), 1u);
  EXPECT_TRUE(flow().history().transactionHistory().empty());
  EXPECT_EQ(store().receiptRefreshRequests(), 1u);
}

// The receipt record is written on the I/O queue and the transaction
// finished once it is there. A trigger that finds the transaction still
// open meanwhile (the init success, a next purchase's check) leaves it to
// that write: one record, one finish, the game told once, one upload.
std::unique_ptr<test_support::IoGate>* heldWrites = nullptr;

void holdWritesAtApproval(sdk::PurchaseStep step) {
  if (step != sdk::PurchaseStep::PaymentApproved || !heldWrites || *heldWrites) return;
  // Held before the record's write is queued; released once the second
  // trigger below has run.
  *heldWrites = std::make_unique<test_support::IoGate>();
  platform::DispatchQueue::main().async([] {
    sdk::HandOvers::purchases().uploadHistoryTransaction();
    (*heldWrites)->open();
  });
}

TEST_F(PurchaseFlowTest, ATriggerWhileTheRecordIsBeingWrittenCompletesNothingTwice) {
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  std::unique_ptr<test_support::IoGate> gate;
  heldWrites = &gate;
  sdk::setPurchaseStepHookForTesting(&holdWritesAtApproval);
  buy(kGold, "game-order-9");
  sdk::setPurchaseStepHookForTesting(nullptr);
  heldWrites = nullptr;
  platform::Scheduler::shared().settle();
  ASSERT_NE(gate, nullptr) << "the payment was never approved";

  EXPECT_EQ(game->heard.count("purchaseDone"), 1u);
  EXPECT_EQ(game->heard.count("purchaseFail"), 0u);
  EXPECT_EQ(service.requestCount(kPostTicket), 1u);
  EXPECT_TRUE(queue().transactions().empty());
  EXPECT_TRUE(flow().history().transactionHistory().empty());
  EXPECT_TRUE(sdk::ReceiptHistoryStore().read().records.empty());
}

// With consumables only, a receipt that never appears would refuse every
// later purchase: the flow asks the store once per run to refresh it.
TEST_F(PurchaseFlowTest, LostReceiptIsRefreshedOncePerRunAndThePurchaseCompleted) {
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  store().scriptPaymentOutcome(sk::PaymentOutcome::noReceipt());
  ASSERT_NO_FATAL_FAILURE(buy(kGold, "first"));
  EXPECT_EQ(game->heard.count("purchaseFail"), 1u);
  ASSERT_TRUE(waitFor([&] { return game->heard.count("purchaseDone") == 1; }));
  platform::Scheduler::shared().settle();
  EXPECT_EQ(store().receiptRefreshRequests(), 1u);
  EXPECT_TRUE(queue().transactions().empty());
  EXPECT_EQ(service.requestCount(kPostTicket), 1u);

  // A second lost receipt in the same run: no second refresh, the refusal
  // text stays.
  store().scriptPaymentOutcome(sk::PaymentOutcome::noReceipt());
  ASSERT_NO_FATAL_FAILURE(buy(kGold, "second"));
  advance(1);
  platform::Scheduler::shared().settle();
  EXPECT_EQ(store().receiptRefreshRequests(), 1u);
  ASSERT_EQ(queue().transactions().size(), 1u);
  sdk::VirnelLoginKit::IAPWithParameter(order(kGold, "third"));
  EXPECT_EQ(alertMessages().back(), text("Verifying purchase"));
  advance(0.5);
  platform::Scheduler::shared().settle();

  // The next run asks again, and the purchase is completed.
  sdk::IAPTool::resetSharedForTesting();
  sk::SKPaymentQueue::resetDefaultQueueForTesting();
  sdk::HandOvers::purchases().ensurePurchaseFlow();
  ASSERT_TRUE(waitFor([&] { return game->heard.count("purchaseDone") == 2; }));
  platform::Scheduler::shared().settle();
  EXPECT_EQ(store().receiptRefreshRequests(), 1u) << "the new run's store was asked";
  EXPECT_TRUE(queue().transactions().empty());
  EXPECT_EQ(service.requestCount(kPostTicket), 2u);
}

// A payment waiting for a parent's approval (Ask to Buy) is the only pending
// transaction: the next purchase is refused with "Purchasing" and no second
// payment is added.
TEST_F(PurchaseFlowTest, DeferredPaymentAloneRefusesTheNextPurchaseWithPurchasing) {
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  store().scriptPaymentOutcome(sk::PaymentOutcome::defer());
  sdk::VirnelLoginKit::IAPWithParameter(order(kGold, "waiting"));
  ASSERT_TRUE(waitFor([&] { return !queue().transactions().empty(); }));
  advance(store().paymentDelay());
  platform::Scheduler::shared().settle();
  ASSERT_EQ(queue().transactions().size(), 1u);
  ASSERT_EQ(queue().transactions()[0]->transactionState(), sk::SKPaymentTransactionState::Deferred);
  const std::size_t orders = service.requestCount(kCreateOrder);
  const std::size_t fails = game->heard.count("purchaseFail");

  sdk::VirnelLoginKit::IAPWithParameter(order(kNoAds, "second"));
  EXPECT_EQ(alertMessages().back(), text("Purchasing"));
  advance(0.5);
  platform::Scheduler::shared().settle();
  EXPECT_EQ(game->heard.count("purchaseFail"), fails + 1);
  EXPECT_EQ(lastFailureMessage(), "还有未完成订单");
  EXPECT_EQ(service.requestCount(kCreateOrder), orders);
  EXPECT_EQ(queue().transactions().size(), 1u);
}

}  // namespace
}  // namespace purchase_flow_test
