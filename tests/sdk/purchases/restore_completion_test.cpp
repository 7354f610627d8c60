// A restored transaction that the flow completes as a purchase (the store
// restored on its own, or a payment ended restore mode) is finished by that
// completion alone, once its receipt record is saved, or stays open: the
// restore's end leaves it alone, and its answer names only what it
// finished itself. A restored transaction left open refuses the next
// purchase, which completes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/log.h"
#include "purchase_flow_fixture.h"
#include "tests/support/io_gate.h"

namespace purchase_flow_test {
namespace {

enum class RestoreStart {
  ByTheStore,             // no callback of the game is stored
  ByTheGameThenAPayment,  // the game's restore; a purchase adds its payment before the listing
};

struct RestoreRow {
  const char* name;
  RestoreStart start;
  bool receiptOnDisk;
  std::vector<std::string> answers;  // what the game's restore callback hears
};

class RestoreCompletionTest : public PurchaseFlowTest {
 protected:
  void SetUp() override {
    PurchaseFlowTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
    ASSERT_NO_FATAL_FAILURE(buy(kNoAds));  // what the store restores
    ASSERT_EQ(doneNoAds(), 1u);
  }

  void startRestore(RestoreStart start) {
    switch (start) {
      case RestoreStart::ByTheStore:
        queue().restoreCompletedTransactions();
        return;
      case RestoreStart::ByTheGameThenAPayment:
        sdk::VirnelLoginKit::restoreNonConsumptionProducts(purchaseGame);
        sdk::VirnelLoginKit::IAPWithParameter(order(kGold, "before-the-listing"));
        ASSERT_TRUE(waitFor([&] { return !queue().transactions().empty(); })) << "no payment";
        platform::Scheduler::shared().settle();  // the payment is reported purchasing
        ASSERT_FALSE(flow().isRestore()) << "the payment ends restore mode";
        return;
    }
  }

  // The store lists its restored transactions once its delay is over; their
  // report (with the restore's end right behind it) waits for the store's
  // files. `held` holds the I/O queue right behind those files, so that the
  // report runs with the queue held: a receipt record that its completion
  // queues waits for `held` to open. Without `receiptOnDisk` the receipt
  // file is gone by the time of the report.
  void reportRestoreWithWritesHeld(std::optional<test_support::IoGate>& held, bool receiptOnDisk) {
    auto& scheduler = platform::Scheduler::shared();
    scheduler.drainMain();
    {
      test_support::IoGate storeFiles;
      scheduler.skip(store().paymentDelay());
      scheduler.drainMain();
      ASSERT_NE(restoredNoAds(), nullptr) << "the store listed nothing";
      held.emplace();
      storeFiles.open();
      // The store's files are on disk and the report waits on the main queue.
      ASSERT_TRUE(held->waitUntilHolding());
    }
    if (!receiptOnDisk) {
      ASSERT_TRUE(std::filesystem::remove(store().receiptPath()));
      ASSERT_FALSE(store().receiptData().has_value());
    }
    scheduler.drainMain();
  }

  static std::shared_ptr<sk::SKPaymentTransaction> restoredNoAds() {
    for (const auto& transaction : queue().transactions()) {
      if (transaction->transactionState() == sk::SKPaymentTransactionState::Restored &&
          transaction->payment().productIdentifier() == kNoAds) {
        return transaction;
      }
    }
    return nullptr;
  }
  std::size_t doneNoAds() const { return game->heard.count(std::string("purchaseDone ") + kNoAds); }
  std::vector<std::string> restoreAnswers() const {
    std::vector<std::string> answers;
    for (const auto& name : game->heard.names()) {
      if (name.starts_with("restoreSuccess") || name.starts_with("restoreFail")) {
        answers.push_back(name);
      }
    }
    return answers;
  }
  std::size_t ticketsNaming(const std::string& transactionId) const {
    std::size_t n = 0;
    for (const auto& ticket : service.journalFor(kPostTicket)) {
      n += ticket.text("transactionId") == transactionId ? 1 : 0;
    }
    return n;
  }
};

class RestoreEndTest : public RestoreCompletionTest,
                       public ::testing::WithParamInterface<RestoreRow> {};

TEST_P(RestoreEndTest, LeavesARestoredTransactionToItsCompletion) {
  const RestoreRow& row = GetParam();
  auto finishes = std::make_shared<FinishWatcher>();
  queue().addTransactionObserver(finishes);
  const platform::LogCapture log;
  const std::size_t fails = game->heard.count("purchaseFail");
  ASSERT_NO_FATAL_FAILURE(startRestore(row.start));

  std::string restoredId;
  std::string originalId;
  {
    std::optional<test_support::IoGate> gate;
    ASSERT_NO_FATAL_FAILURE(reportRestoreWithWritesHeld(gate, row.receiptOnDisk));
    ASSERT_TRUE(log.contains("paymentQueueRestoreCompletedTransactionsFinished"));
    // The restore has ended; the record's write still waits.
    const auto restored = restoredNoAds();
    ASSERT_NE(restored, nullptr) << "finished by the restore's end";
    restoredId = restored->transactionIdentifier();
    ASSERT_NE(restored->originalTransaction(), nullptr);
    originalId = restored->originalTransaction()->transactionIdentifier();
    EXPECT_EQ(doneNoAds(), 1u) << "heard before its record is on disk";
    EXPECT_EQ(restoreAnswers(), row.answers);
    gate->open();
  }
  advance(1);
  platform::Scheduler::shared().settle();

  EXPECT_EQ(restoreAnswers(), row.answers);
  EXPECT_EQ(log.count("finishTransaction ignored"), 0u);
  if (row.receiptOnDisk) {
    EXPECT_EQ(doneNoAds(), 2u);
    EXPECT_EQ(game->heard.count("purchaseDone " + std::string(kNoAds) + " " + originalId), 1u);
    EXPECT_EQ(restoredNoAds(), nullptr);
    EXPECT_EQ(ticketsNaming(restoredId), 1u);
    EXPECT_FALSE(finishes->savedWhenFinished.empty());
    for (bool saved : finishes->savedWhenFinished) EXPECT_TRUE(saved);
    EXPECT_TRUE(flow().history().transactionHistory().empty());
  } else {
    // Left open: the game hears the failure once; a later purchase start
    // completes it (below).
    ASSERT_NE(restoredNoAds(), nullptr);
    EXPECT_EQ(restoredNoAds()->transactionIdentifier(), restoredId);
    EXPECT_EQ(doneNoAds(), 1u);
    EXPECT_EQ(game->heard.count("purchaseFail"), fails + 1);
    EXPECT_TRUE(log.contains("Contact us(error:No ticket transactionId=" + restoredId));
    EXPECT_EQ(ticketsNaming(restoredId), 0u);
  }
}

const RestoreRow kRestoreRows[] = {
    {"StoreRunRestore", RestoreStart::ByTheStore, true, {}},
    {"GameRestoreWithAPaymentAddedBeforeTheListing",
     RestoreStart::ByTheGameThenAPayment,
     true,
     {"restoreFail No product can restore"}},
    {"RestoredWithoutAReceipt", RestoreStart::ByTheStore, false, {}},
};

INSTANTIATE_TEST_SUITE_P(Rows, RestoreEndTest, ::testing::ValuesIn(kRestoreRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Outside a game restore, a restored transaction still open refuses a new
// purchase, and the purchase start completes it: its record saved, then
// its finish, then purchaseDone and the upload.
TEST_F(RestoreCompletionTest, OpenRestoredTransactionRefusesAPurchaseAndIsCompletedByIt) {
  ASSERT_NO_FATAL_FAILURE(startRestore(RestoreStart::ByTheStore));
  {
    std::optional<test_support::IoGate> gate;
    ASSERT_NO_FATAL_FAILURE(reportRestoreWithWritesHeld(gate, false));
  }
  platform::Scheduler::shared().settle();
  const auto restored = restoredNoAds();
  ASSERT_NE(restored, nullptr) << "left open without a receipt";
  ASSERT_TRUE(store().receiptData().has_value()) << "the refresh brought the receipt back";
  const std::string restoredId = restored->transactionIdentifier();
  const std::string originalId = restored->originalTransaction()->transactionIdentifier();

  auto finishes = std::make_shared<FinishWatcher>();
  queue().addTransactionObserver(finishes);
  const std::size_t orders = service.requestCount(kCreateOrder);
  const std::size_t fails = game->heard.count("purchaseFail");
  const std::size_t alerts = alertMessages().size();
  sdk::VirnelLoginKit::IAPWithParameter(order(kGold, "refused"));
  ASSERT_EQ(alertMessages().size(), alerts + 1) << "not refused";
  EXPECT_EQ(alertMessages().back(), text("Restored，Verifying purchase"));
  advance(0.5);
  platform::Scheduler::shared().settle();

  EXPECT_EQ(service.requestCount(kCreateOrder), orders);
  EXPECT_EQ(game->heard.count("purchaseFail"), fails + 1);
  EXPECT_EQ(lastFailureMessage(), "还有未完成订单");
  EXPECT_EQ(finishes->savedWhenFinished, std::vector<bool>{true});
  EXPECT_TRUE(queue().transactions().empty());
  EXPECT_EQ(game->heard.count("purchaseDone " + std::string(kNoAds) + " " + originalId), 1u);
  ASSERT_EQ(ticketsNaming(restoredId), 1u);
  EXPECT_EQ(service.journalFor(kPostTicket).back().text("origin_transaction_id"), originalId);
  EXPECT_TRUE(flow().history().transactionHistory().empty());
}

}  // namespace
}  // namespace purchase_flow_test
