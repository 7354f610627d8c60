// The payment queue's contract: states and scripted outcomes, observers on
// the main queue, finishing, redelivery, persistence across runs, restore,
// deferred payments and renewals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "platform/storekit/app_store_receipt.h"
#include "platform/storekit/sk_products_request.h"
#include "tests/platform/storekit/store_test_support.h"

namespace storekit_test {
namespace {

using State = SKPaymentTransactionState;

unsigned modeOf(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

class PaymentQueueTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    observer_ = std::make_shared<RecordingObserver>();
    queue_->addTransactionObserver(observer_);
  }

  std::optional<std::vector<PurchaseRecord>> receiptPurchases() const {
    auto bytes = FileManager::contentsAtPath(store_->receiptPath());
    if (!bytes) return std::nullopt;
    return AppStoreReceipt::purchases(*bytes);
  }

  std::shared_ptr<RecordingObserver> observer_;
};

TEST_F(PaymentQueueTest, APaymentIsReportedPurchasingThenPurchasedOnTheMainThread) {
  const double start = Scheduler::shared().now().since1970;
  SKMutablePayment payment;
  payment.setProductIdentifier(kGold);
  queue_->addPayment(payment);
  EXPECT_TRUE(observer_->reports.empty()) << "reports come from the main queue, not the caller";
  advance(0.5);
  EXPECT_EQ(observer_->texts(), std::vector<std::string>{"updated com.velmora.gold100:purchasing"});
  EXPECT_EQ(observer_->updated.back()->transactionIdentifier(), "");
  advance(1);
  ASSERT_EQ(observer_->texts().size(), 2u);
  EXPECT_EQ(observer_->texts()[1], "updated com.velmora.gold100:purchased");
  for (const auto& report : observer_->reports) EXPECT_TRUE(report.onMain) << report.text;
  const auto transaction = observer_->updated.back();
  EXPECT_EQ(transaction->transactionIdentifier(), "1000000000000001");
  ASSERT_TRUE(transaction->transactionDate());
  EXPECT_EQ(transaction->transactionDate()->since1970, start + 1.0) << "after the payment delay";
  EXPECT_FALSE(transaction->originalTransaction());
  EXPECT_FALSE(transaction->error());
}

// The purchase flow adds its payment from the product response, on the
// request's thread; the queue still reports on the main thread.
TEST_F(PaymentQueueTest, APaymentAddedOnTheRequestThreadIsReportedOnMain) {
  struct Buyer : SKProductsRequestDelegate {
    std::shared_ptr<SKPaymentQueue> queue;
    void productsRequest(SKProductsRequest&, const SKProductsResponse& response) override {
      for (const auto& product : response.products) {
        SKMutablePayment payment = SKMutablePayment::paymentWithProduct(product);
        payment.setQuantity(2);
        payment.setApplicationUsername("from-the-request");
        queue->addPayment(payment);
        queue->transactions();  // read while the main thread may read too
      }
    }
  };
  auto buyer = std::make_shared<Buyer>();
  buyer->queue = queue_;
  auto request = SKProductsRequest::make({kGold, kNoAds}, store_);
  request->setDelegate(buyer);
  request->start();
  ASSERT_TRUE(Scheduler::shared().settle());
  ASSERT_EQ(queue_->transactions().size(), 2u);
  advance();
  EXPECT_EQ(observer_->texts(),
            (std::vector<std::string>{
                "updated com.velmora.gold100:purchasing", "updated com.velmora.noads:purchasing",
                "updated com.velmora.gold100:purchased", "updated com.velmora.noads:purchased"}));
  for (const auto& report : observer_->reports) EXPECT_TRUE(report.onMain) << report.text;
  for (const auto& transaction : queue_->transactions()) {
    EXPECT_EQ(transaction->payment().quantity(), 2);
    EXPECT_EQ(transaction->payment().applicationUsername(), "from-the-request");
  }
}

TEST_F(PaymentQueueTest, EachScriptedOutcome) {
  const struct {
    PaymentOutcome outcome;
    State state;
    long errorCode;  // -1: no error
    bool receiptFile;
    bool hasIdentifier;
  } cases[] = {
      {PaymentOutcome::approve(), State::Purchased, -1, true, true},
      {PaymentOutcome::cancel(), State::Failed, SKErrorPaymentCancelled, false, false},
      {PaymentOutcome::fail(SKErrorUnknown), State::Failed, SKErrorUnknown, false, false},
      {PaymentOutcome::fail(SKErrorStoreProductNotAvailable), State::Failed,
       SKErrorStoreProductNotAvailable, false, false},
      {PaymentOutcome::defer(), State::Deferred, -1, false, false},
      {PaymentOutcome::noReceipt(), State::Purchased, -1, false, true},
      {PaymentOutcome::receiptLater(), State::Purchased, -1, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outcome.name());
    FileManager::removeItem(store_->receiptPath());
    store_->scriptPaymentOutcome(c.outcome);
    const auto transaction = buy(kGold);
    EXPECT_EQ(transaction->transactionState(), c.state);
    EXPECT_EQ(transaction->error() ? transaction->error()->code : -1, c.errorCode);
    if (c.errorCode >= 0) {
      EXPECT_EQ(transaction->error()->domain, kSKErrorDomain);
    }
    EXPECT_EQ(FileManager::fileExists(store_->receiptPath()), c.receiptFile);
    EXPECT_EQ(!transaction->transactionIdentifier().empty(), c.hasIdentifier);
    EXPECT_EQ(observer_->texts().back(),
              "updated com.velmora.gold100:" + std::string(transactionStateName(c.state)));
    if (c.state != State::Deferred) queue_->finishTransaction(transaction);
  }
}

TEST_F(PaymentQueueTest, AnApprovedPurchaseIsInTheReceiptBeforeItIsReported) {
  std::optional<std::vector<PurchaseRecord>> seen;
  struct ReceiptReader : SKPaymentTransactionObserver {
    std::function<void()> onPurchased;
    void updatedTransactions(SKPaymentQueue&, const SKPaymentTransactions& list) override {
      if (list.back()->transactionState() == State::Purchased) onPurchased();
    }
  };
  auto reader = std::make_shared<ReceiptReader>();
  reader->onPurchased = [&] { seen = receiptPurchases(); };
  queue_->addTransactionObserver(reader);
  const auto transaction = buy(kGold, 2, "user-1");
  ASSERT_TRUE(seen);
  ASSERT_EQ(seen->size(), 1u);
  EXPECT_EQ((*seen)[0].transactionIdentifier, transaction->transactionIdentifier());
  EXPECT_EQ((*seen)[0].quantity, 2);
  EXPECT_EQ((*seen)[0].applicationUsername, "user-1");
}

TEST_F(PaymentQueueTest, AWithheldReceiptAppearsAtTheNextStartAndAMissingOneDoesNot) {
  store_->scriptPaymentOutcome(PaymentOutcome::noReceipt());
  buy(kGold);
  EXPECT_FALSE(FileManager::fileExists(store_->receiptPath()));
  relaunch();
  EXPECT_FALSE(FileManager::fileExists(store_->receiptPath())) << "no-receipt stays missing";

  store_->scriptPaymentOutcome(PaymentOutcome::receiptLater());
  const auto later = buy(kGold);
  EXPECT_FALSE(FileManager::fileExists(store_->receiptPath()));
  EXPECT_TRUE(store_->isReceiptPending());
  relaunch();
  EXPECT_FALSE(store_->isReceiptPending());
  const auto listed = receiptPurchases();
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u) << "the receipt lists every purchase, the withheld ones too";
  EXPECT_EQ(listed->back().transactionIdentifier, later->transactionIdentifier());
  // The purchase itself is still unfinished and reported again.
  ASSERT_EQ(queue_->transactions().size(), 2u);
  EXPECT_EQ(queue_->transactions()[1]->transactionIdentifier(), later->transactionIdentifier());
}

TEST_F(PaymentQueueTest, AFinishedTransactionIsNeverListedOrReportedAgain) {
  const auto transaction = buy(kGold);
  ASSERT_EQ(transaction->transactionState(), State::Purchased);
  // A second observer's redelivery is queued, then the transaction is finished
  // before the main queue runs it.
  auto late = std::make_shared<RecordingObserver>();
  queue_->addTransactionObserver(late);
  queue_->finishTransaction(transaction);
  EXPECT_TRUE(queue_->transactions().empty()) << "dropped at once";
  advance();
  EXPECT_TRUE(late->updated.empty());
  EXPECT_EQ(observer_->texts().back(), "removed 1");

  auto another = std::make_shared<RecordingObserver>();
  queue_->addTransactionObserver(another);
  advance();
  EXPECT_TRUE(another->reports.empty());

  relaunch();
  EXPECT_TRUE(queue_->transactions().empty()) << "not listed in the next run either";
}

TEST_F(PaymentQueueTest, AnObserverThatFinishesKeepsTheTransactionFromLaterObservers) {
  struct Finisher : SKPaymentTransactionObserver {
    void updatedTransactions(SKPaymentQueue& queue, const SKPaymentTransactions& list) override {
      for (const auto& t : list) {
        if (t->transactionState() == State::Purchased) queue.finishTransaction(t);
      }
    }
  };
  auto second = std::make_shared<RecordingObserver>();
  queue_->removeTransactionObserver(observer_);
  auto finisher = std::make_shared<Finisher>();
  queue_->addTransactionObserver(finisher);
  queue_->addTransactionObserver(second);
  buy(kGold);
  EXPECT_EQ(second->texts(),
            (std::vector<std::string>{"updated com.velmora.gold100:purchasing", "removed 1"}));
}

TEST_F(PaymentQueueTest, FinishingTwiceOrFinishingAPendingTransactionIsALoggedNoOp) {
  const auto purchased = buy(kGold);
  queue_->finishTransaction(purchased);

  store_->scriptPaymentOutcome(PaymentOutcome::defer());
  const auto deferred = buy(kGold);
  SKMutablePayment payment;
  payment.setProductIdentifier(kNoAds);
  queue_->addPayment(payment);
  advance(0);
  const auto purchasing = queue_->transactions().back();
  ASSERT_EQ(purchasing->transactionState(), State::Purchasing);

  const struct {
    const char* name;
    std::shared_ptr<SKPaymentTransaction> transaction;
    const char* logged;
  } cases[] = {
      {"finished", purchased, "is not in the queue (already finished)"},
      {"deferred", deferred, "is still deferred"},
      {"purchasing", purchasing, "is still purchasing"},
      {"none", nullptr, "no transaction"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    const auto listedBefore = queue_->transactions();
    const auto archiveBefore = FileManager::contentsAtPath(queue_->archivePath());
    observer_->reports.clear();
    queue_->finishTransaction(c.transaction);
    advance(0);
    EXPECT_EQ(log.count("SKPaymentQueue: finishTransaction ignored"), 1u);
    EXPECT_TRUE(log.contains(c.logged));
    EXPECT_EQ(queue_->transactions(), listedBefore);
    EXPECT_EQ(FileManager::contentsAtPath(queue_->archivePath()), archiveBefore);
    EXPECT_TRUE(observer_->reports.empty());
  }
}

TEST_F(PaymentQueueTest, AddingAnObserverReportsEveryListedTransactionToItAlone) {
  buy(kGold);
  store_->scriptPaymentOutcome(PaymentOutcome::cancel());
  buy(kNoAds);
  const auto before = observer_->reports.size();
  auto late = std::make_shared<RecordingObserver>();
  queue_->addTransactionObserver(late);
  queue_->addTransactionObserver(late);  // once only
  advance(0);
  EXPECT_EQ(late->texts(), std::vector<std::string>{
                               "updated com.velmora.gold100:purchased com.velmora.noads:failed"});
  EXPECT_EQ(observer_->reports.size(), before) << "the other observers hear nothing new";
  EXPECT_EQ(queue_->transactionObservers().size(), 2u);
}

TEST_F(PaymentQueueTest, UnfinishedTransactionsSurviveTheRunWithUserNameAndQuantity) {
  const auto first = buy(kGold, 3, "20240101-0000-0000-0000-000000000001");
  store_->scriptPaymentOutcome(PaymentOutcome::cancel());
  buy(kNoAds, 1, "20240101-0000-0000-0000-000000000002");
  const std::string firstId = first->transactionIdentifier();

  relaunch();
  const auto listed = queue_->transactions();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]->transactionState(), State::Purchased);
  EXPECT_EQ(listed[0]->transactionIdentifier(), firstId);
  EXPECT_EQ(listed[0]->payment().quantity(), 3);
  EXPECT_EQ(listed[0]->payment().applicationUsername(), "20240101-0000-0000-0000-000000000001");
  EXPECT_EQ(listed[0]->transactionDate(), first->transactionDate());
  EXPECT_EQ(listed[1]->transactionState(), State::Failed);
  EXPECT_EQ(listed[1]->error()->code, SKErrorPaymentCancelled);
  EXPECT_EQ(listed[1]->payment().applicationUsername(), "20240101-0000-0000-0000-000000000002");

  auto next = std::make_shared<RecordingObserver>();
  queue_->addTransactionObserver(next);
  advance(0);
  EXPECT_EQ(next->texts(), std::vector<std::string>{
                               "updated com.velmora.gold100:purchased com.velmora.noads:failed"});
  queue_->finishTransaction(listed[0]);
  relaunch();
  ASSERT_EQ(queue_->transactions().size(), 1u);
  EXPECT_EQ(queue_->transactions()[0]->payment().productIdentifier(), kNoAds);
}

TEST_F(PaymentQueueTest, APaymentLeftPurchasingGetsItsOutcomeInTheNextRun) {
  store_->scriptPaymentOutcome(PaymentOutcome::cancel());
  SKMutablePayment payment;
  payment.setProductIdentifier(kGold);
  payment.setApplicationUsername("kept");
  queue_->addPayment(payment);
  advance(0.5);  // the sheet is still up when the process ends
  relaunch();
  ASSERT_EQ(queue_->transactions().size(), 1u);
  EXPECT_EQ(queue_->transactions()[0]->transactionState(), State::Purchasing);
  auto next = std::make_shared<RecordingObserver>();
  queue_->addTransactionObserver(next);
  advance();
  EXPECT_EQ(next->texts(), (std::vector<std::string>{"updated com.velmora.gold100:purchasing",
                                                     "updated com.velmora.gold100:failed"}))
      << "the outcome scripted in the first run holds";
  EXPECT_EQ(store_->purchases().size(), 0u);
}

TEST_F(PaymentQueueTest, TheFilesArePrivateAndWrittenWholeByRenaming) {
  buy(kGold);
  const fs::path files[] = {queue_->archivePath(), directory_ / "store.plist",
                            store_->receiptPath()};
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    EXPECT_TRUE(FileManager::fileExists(file));
    EXPECT_EQ(modeOf(file), 0600u);
  }
  EXPECT_EQ(modeOf(directory_), 0700u);
  for (const auto& name : FileManager::subpathsAtPath(directory_)) {
    EXPECT_FALSE(FileManager::isTemporaryFileName(name)) << name << " left behind";
  }
  // Each write replaces the file (a new inode), never rewrites it in place.
  // The old file stays open meanwhile, so its inode number cannot be given
  // to the new file, and what it holds must be unchanged.
  const auto oldBytes = FileManager::contentsAtPath(queue_->archivePath());
  ASSERT_TRUE(oldBytes);
  const int old = ::open(queue_->archivePath().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(old, 0);
  struct stat before {};
  ASSERT_EQ(::fstat(old, &before), 0);
  buy(kNoAds);
  struct stat after {};
  ASSERT_EQ(::stat(queue_->archivePath().c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino);
  std::string held(static_cast<std::size_t>(before.st_size), '\0');
  EXPECT_EQ(::pread(old, held.data(), held.size(), 0), static_cast<ssize_t>(held.size()));
  ::close(old);
  EXPECT_EQ(Bytes(held.begin(), held.end()), *oldBytes);
  EXPECT_TRUE(plist::readFile(queue_->archivePath()));
}

TEST_F(PaymentQueueTest, ADamagedArchiveIsKeptAsideAndWhatCanBeReadIsListed) {
  buy(kGold, 1, "good");
  auto archive = plist::readFile(queue_->archivePath());
  ASSERT_TRUE(archive);
  archive->asDictionary()->get("transactions")->asArray()->push_back(Value("not a transaction"));
  ASSERT_TRUE(plist::writeFileAtomically(queue_->archivePath(), *archive));
  const auto damagedBytes = FileManager::contentsAtPath(queue_->archivePath());

  LogCapture log;
  relaunch();
  EXPECT_TRUE(log.contains("transaction 1: not a dictionary; skipped"));
  ASSERT_EQ(queue_->transactions().size(), 1u);
  EXPECT_EQ(queue_->transactions()[0]->payment().applicationUsername(), "good");
  auto aside = queue_->archivePath();
  aside += ".damaged";
  EXPECT_EQ(FileManager::contentsAtPath(aside), damagedBytes);

  FileManager::writeAtomically(queue_->archivePath(), toBytes("garbage"));
  relaunch();
  EXPECT_TRUE(queue_->transactions().empty());
  auto second = queue_->archivePath();
  second += ".damaged-1";
  EXPECT_EQ(FileManager::stringWithContentsOfFile(second), "garbage") << "the first copy stays";
  EXPECT_EQ(FileManager::contentsAtPath(aside), damagedBytes);
}

TEST_F(PaymentQueueTest, PaymentsTheStoreCannotTakeFailWithoutUsingTheScript) {
  const struct {
    const char* name;
    const char* product;
    long quantity;
    bool canPay;
    long code;
  } cases[] = {
      {"unknown product", "com.velmora.unknown", 1, true, SKErrorPaymentInvalid},
      {"quantity 0", kGold, 0, true, SKErrorPaymentInvalid},
      {"quantity 11", kGold, 11, true, SKErrorPaymentInvalid},
      {"payments not allowed", kGold, 1, false, SKErrorPaymentNotAllowed},
  };
  store_->setDefaultOutcome(PaymentOutcome::fail(99));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store_->setCanMakePayments(c.canPay);
    store_->scriptPaymentOutcome(PaymentOutcome::approve());
    const auto transaction = buy(c.product, c.quantity);
    EXPECT_EQ(transaction->transactionState(), State::Failed);
    EXPECT_EQ(transaction->error()->code, c.code);
    queue_->finishTransaction(transaction);
    store_->setCanMakePayments(true);
    EXPECT_EQ(store_->takePaymentOutcome(), PaymentOutcome::approve()) << "script untouched";
  }
}

TEST_F(PaymentQueueTest, ReceiptsGrowWithPurchasesAndCanPass8KiB) {
  store_->setReceiptBaseSize(8192);
  buy(kGold);
  const auto one = FileManager::contentsAtPath(store_->receiptPath());
  ASSERT_TRUE(one);
  EXPECT_GT(one->size(), 8192u);
  buy(kNoAds);
  const auto two = FileManager::contentsAtPath(store_->receiptPath());
  ASSERT_TRUE(two);
  EXPECT_GT(two->size(), one->size());
  const auto listed = AppStoreReceipt::purchases(*two);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[0].productIdentifier, kGold);
  EXPECT_EQ((*listed)[1].productIdentifier, kNoAds);
  auto receipt = plist::read(*two);
  ASSERT_TRUE(receipt);
  EXPECT_EQ(receipt->get("bundle_id")->description(), "com.velmora.storetest");
}

TEST_F(PaymentQueueTest, ARenewalCarriesTheFirstPurchaseAsItsOriginal) {
  const auto first = buy(kVip, 1, "subscriber");
  queue_->finishTransaction(first);
  advance(0);
  EXPECT_FALSE(queue_->renewSubscription(kGold)) << "a consumable does not renew";
  EXPECT_FALSE(queue_->renewSubscription(kNoAds));
  advance(40);
  ASSERT_TRUE(queue_->renewSubscription(kVip));
  const auto renewal = queue_->transactions().back();
  EXPECT_EQ(renewal->transactionState(), State::Purchased);
  EXPECT_NE(renewal->transactionIdentifier(), first->transactionIdentifier());
  ASSERT_TRUE(renewal->originalTransaction());
  EXPECT_EQ(renewal->originalTransaction()->transactionIdentifier(),
            first->transactionIdentifier());
  EXPECT_EQ(renewal->originalTransaction()->transactionDate(), first->transactionDate());
  EXPECT_EQ(renewal->payment().applicationUsername(), "subscriber");
  EXPECT_EQ(observer_->texts().back(), "updated com.velmora.vip.monthly:purchased");

  relaunch();  // the original survives the run too
  ASSERT_EQ(queue_->transactions().size(), 1u);
  EXPECT_EQ(queue_->transactions()[0]->originalTransaction()->transactionIdentifier(),
            first->transactionIdentifier());
}

TEST_F(PaymentQueueTest, RestoreBringsBackNonConsumablesAndSubscriptionsThenFinishes) {
  const auto noAds = buy(kNoAds);
  const auto vip = buy(kVip);
  const auto gold = buy(kGold);
  for (const auto& t : {noAds, vip, gold}) queue_->finishTransaction(t);
  ASSERT_TRUE(queue_->renewSubscription(kVip));
  queue_->finishTransaction(queue_->transactions().back());
  advance(0);
  observer_->reports.clear();
  observer_->updated.clear();

  queue_->restoreCompletedTransactions();
  advance();
  EXPECT_EQ(observer_->texts(), (std::vector<std::string>{"updated com.velmora.noads:restored "
                                                          "com.velmora.vip.monthly:restored "
                                                          "com.velmora.vip.monthly:restored",
                                                          "restore finished"}));
  ASSERT_EQ(observer_->updated.size(), 3u);
  const auto& restored = observer_->updated;
  EXPECT_EQ(restored[0]->originalTransaction()->transactionIdentifier(),
            noAds->transactionIdentifier());
  EXPECT_EQ(restored[1]->originalTransaction()->transactionIdentifier(),
            vip->transactionIdentifier());
  EXPECT_EQ(restored[2]->originalTransaction()->transactionIdentifier(),
            vip->transactionIdentifier())
      << "a renewal's original is the subscription's first purchase";
  for (const auto& t : restored) {
    EXPECT_FALSE(t->transactionIdentifier().empty());
    EXPECT_NE(t->transactionIdentifier(), t->originalTransaction()->transactionIdentifier());
  }
  EXPECT_EQ(queue_->transactions(), restored) << "listed until finished";
  for (const auto& t : restored) queue_->finishTransaction(t);
  EXPECT_TRUE(queue_->transactions().empty());
}

TEST_F(PaymentQueueTest, RestoreWithNothingToRestoreOnlyFinishes) {
  const auto gold = buy(kGold);
  queue_->finishTransaction(gold);
  advance(0);
  observer_->reports.clear();
  queue_->restoreCompletedTransactions();
  advance();
  EXPECT_EQ(observer_->texts(), std::vector<std::string>{"restore finished"});
}

TEST_F(PaymentQueueTest, AScriptedRestoreFailureIsTheOnlyAnswer) {
  queue_->finishTransaction(buy(kNoAds));
  advance(0);
  observer_->reports.clear();
  store_->scriptRestoreFailure(SKError::withCode(SKErrorCloudServiceNetworkConnectionFailed));
  queue_->restoreCompletedTransactions();
  advance();
  EXPECT_EQ(observer_->texts(), std::vector<std::string>{"restore failed 7"});
  EXPECT_TRUE(queue_->transactions().empty());
  for (const auto& report : observer_->reports) EXPECT_TRUE(report.onMain);
}

TEST_F(PaymentQueueTest, ADeferredPaymentWaitsForApprovalOrDecline) {
  store_->scriptPaymentOutcome(PaymentOutcome::defer());
  store_->scriptPaymentOutcome(PaymentOutcome::defer());
  const auto approved = buy(kGold, 2, "ask-1");
  const auto declined = buy(kNoAds, 1, "ask-2");
  ASSERT_EQ(approved->transactionState(), State::Deferred);
  advance(3600);
  EXPECT_EQ(approved->transactionState(), State::Deferred) << "no answer without the parent";

  relaunch();  // still deferred in the next run
  auto next = std::make_shared<RecordingObserver>();
  queue_->addTransactionObserver(next);
  advance(0);
  next->reports.clear();
  EXPECT_EQ(queue_->approveDeferredTransactions(kGold), 1u);
  EXPECT_EQ(queue_->declineDeferredTransactions(kNoAds), 1u);
  EXPECT_EQ(queue_->approveDeferredTransactions(kGold), 0u);
  EXPECT_EQ(next->texts(), (std::vector<std::string>{"updated com.velmora.gold100:purchased",
                                                     "updated com.velmora.noads:failed"}));
  const auto listed = queue_->transactions();
  EXPECT_EQ(listed[0]->payment().applicationUsername(), "ask-1");
  EXPECT_EQ(listed[1]->error()->code, SKErrorPaymentNotAllowed);
  const auto receipt = receiptPurchases();
  ASSERT_TRUE(receipt);
  ASSERT_EQ(receipt->size(), 1u);
  EXPECT_EQ((*receipt)[0].quantity, 2);
}

TEST_F(PaymentQueueTest, ObserversAreHeldWeaklyAndCanBeRemoved) {
  auto gone = std::make_shared<RecordingObserver>();
  queue_->addTransactionObserver(gone);
  std::weak_ptr<RecordingObserver> watch = gone;
  gone.reset();
  EXPECT_TRUE(watch.expired());
  queue_->removeTransactionObserver(observer_);
  buy(kGold);
  EXPECT_TRUE(observer_->reports.empty());
  EXPECT_TRUE(queue_->transactionObservers().empty());
}

TEST_F(PaymentQueueTest, TransactionIdentifiersAreNeverReusedAcrossRuns) {
  const auto first = buy(kGold);
  queue_->finishTransaction(first);
  relaunch();
  const auto second = buy(kGold);
  EXPECT_NE(second->transactionIdentifier(), first->transactionIdentifier());
  EXPECT_EQ(store_->purchases().size(), 2u);
}

// The process's default queue and store live in the sandbox and start again
// from its files after a reset, as in a new process run.
TEST(DefaultPaymentQueue, UsesTheSandboxAndTheMainBundlesConfiguration) {
  Bundle::setMainBundlePath(fixtureBundle());
  SKPaymentQueue::resetDefaultQueueForTesting();
  EXPECT_TRUE(SKPaymentQueue::canMakePayments());
  auto queue = SKPaymentQueue::defaultQueue();
  EXPECT_EQ(queue, SKPaymentQueue::defaultQueue());
  EXPECT_EQ(appStoreReceiptURL(), Sandbox::directory() / "Library" / "StoreKit" / "sandboxReceipt");
  SKMutablePayment payment;
  payment.setProductIdentifier(kGold);
  payment.setQuantity(2);
  payment.setApplicationUsername("default");
  queue->addPayment(payment);
  Scheduler::shared().advance(2);
  EXPECT_TRUE(FileManager::fileExists(appStoreReceiptURL()));

  SKPaymentQueue::resetDefaultQueueForTesting();
  auto next = SKPaymentQueue::defaultQueue();
  EXPECT_NE(next, queue);
  ASSERT_EQ(next->transactions().size(), 1u);
  EXPECT_EQ(next->transactions()[0]->payment().applicationUsername(), "default");
  EXPECT_EQ(next->transactions()[0]->payment().quantity(), 2);
  next->finishTransaction(next->transactions()[0]);
  SKPaymentQueue::resetDefaultQueueForTesting();
}

}  // namespace
}  // namespace storekit_test
