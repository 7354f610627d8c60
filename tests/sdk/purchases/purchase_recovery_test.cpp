// Purchases that cannot be settled at once: a receipt history that cannot
// be written, a receipt that appears only at the next start, a transaction
// without a recoverable order number, receipts the service refuses, and a
// subscription renewal.
#include <gtest/gtest.h>

#include "platform/foundation/user_defaults.h"
#include "platform/security/keychain.h"
#include "platform/storekit/sk_payment.h"
#include "purchase_flow_fixture.h"
#include "sdk/purchases/receipt_history_store.h"

namespace purchase_flow_test {
namespace {

TEST_F(PurchaseFlowTest, UnsavedReceiptKeepsTheTransactionOpenUntilTheHistoryIsWritten) {
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  auto& keychain = platform::security::Keychain::shared();
  keychain.setLockedForTesting(true);
  ASSERT_NO_FATAL_FAILURE(buy(kGold));
  EXPECT_EQ(game->heard.count("purchaseFail"), 1u);  // told once; the HUD goes
  EXPECT_TRUE(hudHidden());
  ASSERT_EQ(queue().transactions().size(), 1u);  // not finished: the receipt is only in memory
  EXPECT_EQ(flow().history().transactionHistory().size(), 1u);
  EXPECT_FALSE(flow().history().isSaved());

  // Still locked: the next trigger changes nothing and the game is not told again.
  sdk::HandOvers::purchases().uploadHistoryTransaction();
  platform::Scheduler::shared().settle();
  EXPECT_EQ(queue().transactions().size(), 1u);
  EXPECT_EQ(game->heard.count("purchaseFail"), 1u);

  keychain.setLockedForTesting(false);
  sdk::HandOvers::purchases().uploadHistoryTransaction();
  ASSERT_TRUE(waitFor([&] { return game->heard.count("purchaseDone") == 1; }));
  platform::Scheduler::shared().settle();
  EXPECT_TRUE(queue().transactions().empty());
  EXPECT_TRUE(flow().history().transactionHistory().empty());
  EXPECT_TRUE(sdk::ReceiptHistoryStore().read().records.empty());
  EXPECT_GE(service.requestCount(kPostTicket), 1u);
}

TEST_F(PurchaseFlowTest, ReceiptThatAppearsLaterIsCompletedAtTheNextStart) {
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  store().scriptPaymentOutcome(sk::PaymentOutcome::receiptLater());
  ASSERT_NO_FATAL_FAILURE(buy(kGold));
  EXPECT_EQ(game->heard.count("purchaseFail"), 1u);
  ASSERT_EQ(queue().transactions().size(), 1u);

  // The next run: a new store and queue over the same sandbox, a new flow.
  sdk::IAPTool::resetSharedForTesting();
  sk::SKPaymentQueue::resetDefaultQueueForTesting();
  sdk::HandOvers::purchases().ensurePurchaseFlow();
  ASSERT_TRUE(waitFor([&] { return game->heard.count("purchaseDone") == 1; }));
  platform::Scheduler::shared().settle();
  EXPECT_TRUE(queue().transactions().empty());
  EXPECT_EQ(service.requestCount(kPostTicket), 1u);
  EXPECT_TRUE(flow().history().transactionHistory().empty());
}

TEST_F(PurchaseFlowTest, TransactionWithoutAnOrderNumberIsFinishedAndReported) {
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  // A payment the flow did not make: no user name, no stored order number.
  queue().addPayment(sk::SKMutablePayment::paymentWithProduct(*store().product(kGold)));
  advance(store().paymentDelay());
  ASSERT_TRUE(waitFor([&] { return game->heard.count("purchaseFail") == 1; }));
  platform::Scheduler::shared().settle();
  EXPECT_TRUE(queue().transactions().empty());
  EXPECT_EQ(lastFailureMessage().rfind("Contact us(error:No orderId transactionId=", 0), 0u);
  EXPECT_EQ(service.requestCount(kPostTicket), 0u);
  EXPECT_TRUE(flow().history().transactionHistory().empty());
}

// The service's refusals of a receipt: a rejected receipt and
// "UnDefinedError" drop the record; four refusals in a row give one alert
// and keep it, and the next trigger sends it again as a new round.
TEST_F(PurchaseFlowTest, ReceiptRefusalsFromTheServiceTable) {
  using dev_service::Fault;
  using dev_service::FaultKind;
  const struct {
    const char* name;
    Fault fault;
    std::size_t attempts;
    bool kept;
    std::string alertReason;  // "" for no alert
  } cases[] = {
      {"receipt rejected", Fault{FaultKind::Refuse, 1, 20003, "bad receipt"}, 1, false,
       "bad receipt"},
      {"UnDefinedError", Fault{FaultKind::Refuse, 1, 40000, "UnDefinedError"}, 1, false, ""},
      {"four refusals", Fault{FaultKind::Refuse, 4, 40000, "busy"}, 4, true, "busy"},
  };
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t done = game->heard.count("purchaseDone");
    const std::size_t tickets = service.requestCount(kPostTicket);
    const std::size_t alerts = handOvers.alerts->alerts().size();
    service.scriptFault(kPostTicket, c.fault);
    ASSERT_NO_FATAL_FAILURE(buy(kGold, c.name));
    EXPECT_EQ(game->heard.count("purchaseDone"), done + 1);
    EXPECT_EQ(service.requestCount(kPostTicket), tickets + c.attempts);
    const std::string orderNo = service.journalFor(kPostTicket).back().text("orderNo").value_or("");
    std::vector<std::string> shown;
    for (std::size_t i = alerts; i < handOvers.alerts->alerts().size(); ++i) {
      shown.push_back(handOvers.alerts->alerts()[i].message);
    }
    if (c.alertReason.empty()) {
      EXPECT_TRUE(shown.empty());
    } else {
      EXPECT_EQ(shown, std::vector<std::string>{"upload receipt fail:\norderNo: " + orderNo +
                                                "\nreason: " + c.alertReason});
    }
    const auto saved = flow().history().transactionHistory();
    ASSERT_EQ(saved.size(), c.kept ? 1u : 0u);
    EXPECT_EQ(sdk::ReceiptHistoryStore().read().records.size(), saved.size());
    if (!c.kept) continue;
    EXPECT_EQ(platform::describe(saved[0].get("Nz_TRANS_ACTION_RETRYCOUNT")), "0");

    // The next trigger (an init success) sends it again; the service takes it.
    sdk::HandOvers::purchases().uploadHistoryTransaction();
    ASSERT_TRUE(waitFor([&] { return flow().history().transactionHistory().empty(); }));
    platform::Scheduler::shared().settle();
    EXPECT_EQ(service.requestCount(kPostTicket), tickets + c.attempts + 1);
    EXPECT_NE(service.journalFor(kPostTicket).back().replyBody.find("\"credited\":true"),
              std::string::npos);
    EXPECT_EQ(handOvers.alerts->alerts().size(), alerts + 1);  // still the one alert
    EXPECT_TRUE(sdk::ReceiptHistoryStore().read().records.empty());
  }
}

TEST_F(PurchaseFlowTest, RenewalIsAnnouncedUnderTheOriginalTransaction) {
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  ASSERT_NO_FATAL_FAILURE(buy(kVip, "vip-order"));
  const std::string original = store().firstPurchase(kVip)->transactionIdentifier;
  ASSERT_TRUE(queue().renewSubscription(kVip));
  ASSERT_TRUE(waitFor([&] { return game->heard.count("purchaseDone") == 2; }));
  platform::Scheduler::shared().settle();
  EXPECT_EQ(game->heard.names().back(), std::string("purchaseDone ") + kVip + " " + original);
  const auto ticket = service.journalFor(kPostTicket).back();
  EXPECT_EQ(ticket.text("orderNo"), original);
  EXPECT_EQ(ticket.text("origin_transaction_id"), original);
  const auto renewal = platform::UserDefaults::standard().dictionaryForKey(kVip);
  ASSERT_TRUE(renewal);
  EXPECT_EQ(platform::describe(renewal->get("gameOrderNo")), "vip-order");
  EXPECT_EQ(platform::describe(renewal->get("productId")), kVip);
}

// The renewals of a subscription share one order id (the original
// transaction's): renewal 2's accepted upload leaves renewal 1's record,
// whose upload was refused, to be credited later.
TEST_F(PurchaseFlowTest, RenewalWhoseUploadFailedKeepsItsRecordWhenTheNextRenewalIsCredited) {
  using dev_service::Fault;
  using dev_service::FaultKind;
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  ASSERT_NO_FATAL_FAILURE(buy(kVip, "vip-order"));
  const std::string original = store().firstPurchase(kVip)->transactionIdentifier;

  service.scriptFault(kPostTicket, Fault{FaultKind::Refuse, 4, 40000, "busy"});
  ASSERT_TRUE(queue().renewSubscription(kVip));
  ASSERT_TRUE(waitFor([&] { return game->heard.count("purchaseDone") == 2; }));
  platform::Scheduler::shared().settle();
  auto saved = flow().history().transactionHistory();
  ASSERT_EQ(saved.size(), 1u);
  const std::string renewal1 = platform::describe(saved[0].get("transactionIdentifier"));

  ASSERT_TRUE(queue().renewSubscription(kVip));
  ASSERT_TRUE(waitFor([&] { return game->heard.count("purchaseDone") == 3; }));
  platform::Scheduler::shared().settle();
  const auto renewal2Ticket = service.journalFor(kPostTicket).back();
  EXPECT_NE(renewal2Ticket.text("transactionId"), renewal1);
  EXPECT_NE(renewal2Ticket.replyBody.find("\"credited\":true"), std::string::npos);
  saved = flow().history().transactionHistory();
  ASSERT_EQ(saved.size(), 1u) << "renewal 1 waits for its credit";
  EXPECT_EQ(platform::describe(saved[0].get("transactionIdentifier")), renewal1);
  EXPECT_EQ(platform::describe(saved[0].get("buyUsrName")), original);
  EXPECT_EQ(sdk::ReceiptHistoryStore().read().records.size(), 1u);

  // The next trigger sends it: credited.
  sdk::HandOvers::purchases().uploadHistoryTransaction();
  ASSERT_TRUE(waitFor([&] { return flow().history().transactionHistory().empty(); }));
  platform::Scheduler::shared().settle();
  const auto renewal1Ticket = service.journalFor(kPostTicket).back();
  EXPECT_EQ(renewal1Ticket.text("transactionId"), renewal1);
  EXPECT_EQ(renewal1Ticket.text("orderNo"), original);
  EXPECT_NE(renewal1Ticket.replyBody.find("\"credited\":true"), std::string::npos);
  EXPECT_TRUE(sdk::ReceiptHistoryStore().read().records.empty());
}

}  // namespace
}  // namespace purchase_flow_test
