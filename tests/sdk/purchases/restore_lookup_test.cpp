// Restore and product look-up through the facade: every request gets its
// answer on the main queue, with the progress HUD hidden.
#include <gtest/gtest.h>

#include "purchase_flow_fixture.h"
#include "tests/support/io_gate.h"

namespace purchase_flow_test {
namespace {

class RestoreTest : public PurchaseFlowTest {
 protected:
  void restore() {
    const std::size_t before = answersHeard();
    sdk::VirnelLoginKit::restoreNonConsumptionProducts(purchaseGame);
    advance(store().paymentDelay());
    ASSERT_TRUE(waitFor([&] { return answersHeard() > before; })) << "no restore answer";
    platform::Scheduler::shared().settle();
  }
  std::size_t answersHeard() const {
    return game->heard.count("restoreSuccess") + game->heard.count("restoreFail");
  }
  std::string lastAnswer() const { return game->heard.names().back(); }
};

TEST_F(RestoreTest, WithoutALoginNothingHappens) {
  ASSERT_NO_FATAL_FAILURE(launchWithFlow());
  handOvers.calls.clear();
  sdk::VirnelLoginKit::restoreNonConsumptionProducts(purchaseGame);
  advance(2);
  platform::Scheduler::shared().settle();
  EXPECT_EQ(answersHeard(), 0u);
  EXPECT_EQ(handOvers.calls.count("showHUD"), 0u);
  EXPECT_FALSE(flow().isRestore());
}

TEST_F(RestoreTest, AnswersTable) {
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());

  // Nothing bought yet.
  ASSERT_NO_FATAL_FAILURE(restore());
  EXPECT_EQ(lastAnswer(), "restoreFail No product can restore");
  EXPECT_TRUE(hudHidden());

  // A subscription bought and renewed: two restored transactions, one id;
  // they are only finished (no new receipt record, no purchaseDone).
  ASSERT_NO_FATAL_FAILURE(buy(kVip));
  ASSERT_TRUE(queue().renewSubscription(kVip));
  ASSERT_TRUE(waitFor([&] { return game->heard.count("purchaseDone") == 2; }));
  platform::Scheduler::shared().settle();
  const std::size_t tickets = service.requestCount(kPostTicket);
  ASSERT_NO_FATAL_FAILURE(restore());
  EXPECT_EQ(lastAnswer(), std::string("restoreSuccess ") + kVip);
  EXPECT_TRUE(hudHidden());
  EXPECT_TRUE(queue().transactions().empty());
  EXPECT_EQ(game->heard.count("purchaseDone"), 2u);
  EXPECT_EQ(service.requestCount(kPostTicket), tickets);

  // The store fails the restore.
  store().scriptRestoreFailure(sk::SKError::withCode(sk::SKErrorUnknown));
  ASSERT_NO_FATAL_FAILURE(restore());
  EXPECT_EQ(lastAnswer(), "restoreFail Restore fail");
  EXPECT_TRUE(hudHidden());
}

// The restore's end finishes only the restored transactions: a purchase
// still waiting for approval stays in the queue, and is not in the answer.
TEST_F(RestoreTest, PendingPurchaseIsLeftAloneByTheRestore) {
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  ASSERT_NO_FATAL_FAILURE(buy(kNoAds));
  store().scriptPaymentOutcome(sk::PaymentOutcome::defer());
  sdk::VirnelLoginKit::IAPWithParameter(order(kGold, "waiting"));
  ASSERT_TRUE(waitFor([&] { return !queue().transactions().empty(); }));
  advance(store().paymentDelay());
  platform::Scheduler::shared().settle();
  ASSERT_EQ(queue().transactions().size(), 1u);
  ASSERT_EQ(queue().transactions()[0]->transactionState(), sk::SKPaymentTransactionState::Deferred);

  ASSERT_NO_FATAL_FAILURE(restore());
  EXPECT_EQ(lastAnswer(), std::string("restoreSuccess ") + kNoAds);
  ASSERT_EQ(queue().transactions().size(), 1u);
  EXPECT_EQ(queue().transactions()[0]->payment().productIdentifier(), kGold);
  EXPECT_EQ(game->heard.count("purchaseDone"), 1u);

  // Approved later: completed as a purchase, restore or not.
  ASSERT_EQ(queue().approveDeferredTransactions(kGold), 1u);
  ASSERT_TRUE(waitFor([&] { return game->heard.count("purchaseDone") == 2; }));
  platform::Scheduler::shared().settle();
  EXPECT_TRUE(queue().transactions().empty());
  EXPECT_TRUE(flow().history().transactionHistory().empty());
}

TEST_F(RestoreTest, RestoredTransactionOutsideAGameRestoreIsAPurchase) {
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  ASSERT_NO_FATAL_FAILURE(buy(kNoAds));
  const std::size_t tickets = service.requestCount(kPostTicket);
  // The store restores on its own (another device asked): not the game's restore.
  queue().restoreCompletedTransactions();
  advance(store().paymentDelay());
  ASSERT_TRUE(waitFor([&] { return game->heard.count("purchaseDone") == 2; }));
  platform::Scheduler::shared().settle();
  EXPECT_EQ(service.requestCount(kPostTicket), tickets + 1);
  const auto last = service.journalFor(kPostTicket).back();
  EXPECT_TRUE(last.text("origin_transaction_id").has_value());
  EXPECT_TRUE(flow().history().transactionHistory().empty());
}

// Counts the store's restore ends, as any observer of the queue sees them.
class RestoreEnds : public sk::SKPaymentTransactionObserver {
 public:
  void updatedTransactions(sk::SKPaymentQueue&, const sk::SKPaymentTransactions&) override {}
  void paymentQueueRestoreCompletedTransactionsFinished(sk::SKPaymentQueue&) override { ++ends; }
  std::size_t ends = 0;
};

TEST_F(RestoreTest, RestoreAskedForWhileOneRunsIsAnsweredByItWithoutASecondStoreRestore) {
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  ASSERT_NO_FATAL_FAILURE(buy(kNoAds));
  auto ends = std::make_shared<RestoreEnds>();
  queue().addTransactionObserver(ends);
  // A double tap: the second request arrives before the store answers.
  sdk::VirnelLoginKit::restoreNonConsumptionProducts(purchaseGame);
  sdk::VirnelLoginKit::restoreNonConsumptionProducts(purchaseGame);
  advance(store().paymentDelay());
  ASSERT_TRUE(waitFor([&] { return answersHeard() == 2; }));
  advance(store().paymentDelay());
  platform::Scheduler::shared().settle();
  EXPECT_EQ(ends->ends, 1u);
  EXPECT_EQ(answersHeard(), 2u);
  EXPECT_EQ(game->heard.count(std::string("restoreSuccess ") + kNoAds), 2u);
  EXPECT_TRUE(hudHidden());
  EXPECT_TRUE(queue().transactions().empty());

  // Each later request starts a restore of its own again.
  ASSERT_NO_FATAL_FAILURE(restore());
  EXPECT_EQ(ends->ends, 2u);
  EXPECT_EQ(lastAnswer(), std::string("restoreSuccess ") + kNoAds);

  // A failing restore answers every request that waits for it.
  store().scriptRestoreFailure(sk::SKError::withCode(sk::SKErrorUnknown));
  sdk::VirnelLoginKit::restoreNonConsumptionProducts(purchaseGame);
  sdk::VirnelLoginKit::restoreNonConsumptionProducts(purchaseGame);
  advance(store().paymentDelay());
  ASSERT_TRUE(waitFor([&] { return game->heard.count("restoreFail Restore fail") == 2; }));
  platform::Scheduler::shared().settle();
  EXPECT_EQ(answersHeard(), 5u);
  queue().removeTransactionObserver(ends);
}

// The store has listed a game restore's transactions but not yet reported
// them when the game starts a purchase: the purchase is refused, and the
// transactions stay the restore's (no upload, no purchaseDone).
TEST_F(RestoreTest, PurchaseBetweenTheListingAndTheReportIsRefusedAndLeavesThemToTheRestore) {
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  ASSERT_NO_FATAL_FAILURE(buy(kNoAds));
  const std::size_t tickets = service.requestCount(kPostTicket);
  const std::size_t orders = service.requestCount(kCreateOrder);
  {
    sdk::VirnelLoginKit::restoreNonConsumptionProducts(purchaseGame);
    platform::Scheduler::shared().drainMain();
    // The report waits for the store's files, held on the I/O queue.
    test_support::IoGate gate;
    platform::Scheduler::shared().skip(store().paymentDelay());
    platform::Scheduler::shared().drainMain();
    ASSERT_FALSE(queue().transactions().empty());
    ASSERT_EQ(queue().transactions()[0]->transactionState(),
              sk::SKPaymentTransactionState::Restored);
    ASSERT_EQ(answersHeard(), 0u);
    sdk::VirnelLoginKit::IAPWithParameter(order(kGold, "between"));
    EXPECT_EQ(alertMessages().back(), text("Restored，Verifying purchase"));
    EXPECT_EQ(queue().transactions().size(), 1u) << "left to the restore";
    gate.open();
  }
  ASSERT_TRUE(waitFor([&] { return answersHeard() == 1; }));
  advance(0.5);
  platform::Scheduler::shared().settle();
  EXPECT_EQ(game->heard.count(std::string("restoreSuccess ") + kNoAds), 1u);
  EXPECT_EQ(answersHeard(), 1u);
  EXPECT_EQ(game->heard.count("purchaseDone"), 1u);
  EXPECT_EQ(game->heard.count("purchaseFail"), 1u);  // the refusal's notice
  EXPECT_EQ(service.requestCount(kPostTicket), tickets);
  EXPECT_EQ(service.requestCount(kCreateOrder), orders);
  EXPECT_TRUE(queue().transactions().empty());
  EXPECT_TRUE(flow().history().transactionHistory().empty());
}

// Restore mode lasts until the next payment is added: from then on a
// restored transaction the store reports on its own is a purchase again.
TEST_F(RestoreTest, AddingAPaymentEndsTheRestoreMode) {
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  ASSERT_NO_FATAL_FAILURE(buy(kNoAds));
  ASSERT_NO_FATAL_FAILURE(restore());
  EXPECT_TRUE(flow().isRestore()) << "kept after the restore ended";
  ASSERT_NO_FATAL_FAILURE(buy(kGold));
  ASSERT_EQ(game->heard.count("purchaseDone"), 2u);
  EXPECT_FALSE(flow().isRestore());

  const std::size_t tickets = service.requestCount(kPostTicket);
  queue().restoreCompletedTransactions();
  advance(store().paymentDelay());
  ASSERT_TRUE(waitFor([&] { return game->heard.count("purchaseDone") == 3; }));
  platform::Scheduler::shared().settle();
  EXPECT_EQ(service.requestCount(kPostTicket), tickets + 1);
}

class LookUpTest : public PurchaseFlowTest {
 protected:
  void lookUp(const std::vector<std::string>& ids, std::size_t answers = 1) {
    const std::size_t before = answersHeard();
    sdk::VirnelLoginKit::findProductInfoWithProductIds(ids, purchaseGame);
    ASSERT_TRUE(waitFor([&] { return answersHeard() >= before + answers; }));
    platform::Scheduler::shared().settle();
    EXPECT_EQ(answersHeard(), before + answers);
  }
  std::size_t answersHeard() const {
    return game->heard.count("findProductInfoSuccess") + game->heard.count("findProductInfoFail");
  }
  std::string lastAnswer() const { return game->heard.names().back(); }
};

TEST_F(LookUpTest, AnswersTable) {
  ASSERT_NO_FATAL_FAILURE(launchWithFlow());  // no login needed
  const std::string noProduct = "findProductInfoFail " + text("NoProductFound");
  struct Case {
    const char* name;
    std::vector<std::string> ids;
    std::function<void()> arrange;
    std::string answer;
  };
  const Case cases[] = {
      {"one of two known",
       {kGold, kUnknown},
       [] {},
       std::string("findProductInfoSuccess ") + kGold + "=0.99$"},
      {"two known",
       {kNoAds, kGold},
       [] {},
       std::string("findProductInfoSuccess ") + kGold + "=0.99$," + kNoAds + "=2.99£"},
      {"none known", {kUnknown}, [] {}, noProduct},
      {"empty list", {}, [] {}, noProduct},
      {"request error",
       {kGold},
       [this] { store().scriptProductsRequestFailure(sk::SKError::withCode(5)); },
       "findProductInfoFail " + sk::SKError::withCode(5).description()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    handOvers.calls.clear();
    c.arrange();
    ASSERT_NO_FATAL_FAILURE(lookUp(c.ids));
    EXPECT_EQ(lastAnswer(), c.answer);
    EXPECT_TRUE(hudHidden());
  }
}

// The game let its callback object go before the answer: the HUD is
// hidden and nothing is sent.
TEST_F(LookUpTest, AnswerForACallbackThatIsGoneOnlyHidesTheHud) {
  ASSERT_NO_FATAL_FAILURE(launchWithFlow());
  handOvers.calls.clear();
  auto gone = std::make_shared<PurchaseGame>();
  std::weak_ptr<PurchaseGame> watch = gone;
  sdk::VirnelLoginKit::findProductInfoWithProductIds({kGold}, gone);
  gone.reset();
  ASSERT_TRUE(watch.expired());
  ASSERT_TRUE(waitFor([&] { return hudHidden(); }));
  platform::Scheduler::shared().settle();
  EXPECT_EQ(answersHeard(), 0u);
}

TEST_F(LookUpTest, TwoLookUpsAtOnceEachGetTheirAnswer) {
  ASSERT_NO_FATAL_FAILURE(launchWithFlow());
  sdk::VirnelLoginKit::findProductInfoWithProductIds({kGold}, purchaseGame);
  ASSERT_NO_FATAL_FAILURE(lookUp({kUnknown}, 2));
  EXPECT_EQ(game->heard.count(std::string("findProductInfoSuccess ") + kGold), 1u);
  EXPECT_EQ(game->heard.count("findProductInfoFail"), 1u);
}

}  // namespace
}  // namespace purchase_flow_test
