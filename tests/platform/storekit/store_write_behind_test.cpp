// The store's files are written behind the caller on the I/O queue: reads
// through the store see a queued write, a new run over the same directory
// sees it too, and a change of the list is reported only once it is on disk.
#include <gtest/gtest.h>

#include "platform/foundation/file_manager.h"
#include "platform/foundation/property_list.h"
#include "platform/storekit/app_store_receipt.h"
#include "platform/storekit/store_file_writer.h"
#include "store_test_support.h"
#include "tests/support/io_gate.h"

namespace storekit_test {
namespace {

using test_support::IoGate;
using State = SKPaymentTransactionState;

// Records, at each report, what the files on disk said then.
class DiskCheckingObserver : public RecordingObserver {
 public:
  DiskCheckingObserver(fs::path archive, fs::path receipt)
      : archive_(std::move(archive)), receipt_(std::move(receipt)) {}

  // The base class is called first so the recorded reports stay complete, then the files are read
  // right away, so each snapshot shows what was on disk at the moment of this report.
  void updatedTransactions(SKPaymentQueue& queue,
                           const SKPaymentTransactions& transactions) override {
    RecordingObserver::updatedTransactions(queue, transactions);
    statesOnDisk.push_back(archivedStates());
    // A missing receipt file, or bytes that yield no purchase list, count as zero purchases, so a
    // report that comes before any receipt exists records 0.
    const auto bytes = FileManager::contentsAtPath(receipt_);
    const auto listed = bytes ? AppStoreReceipt::purchases(*bytes) : std::nullopt;
    receiptPurchasesOnDisk.push_back(listed ? listed->size() : 0);
  }
  // Removals take only an archive snapshot, so receiptPurchasesOnDisk gets fewer entries than
  // statesOnDisk whenever something is removed.
  void removedTransactions(SKPaymentQueue& queue,
                           const SKPaymentTransactions& transactions) override {
    RecordingObserver::removedTransactions(queue, transactions);
    statesOnDisk.push_back(archivedStates());
  }

  // The states the archive file lists, joined: "purchasing purchased".
  std::string archivedStates() const {
    // A missing or unreadable archive, or one without an array under "transactions", gives "(no
    // file)". An empty array gives the empty string instead.
    auto archive = plist::readFile(archive_);
    const Value* list = archive ? archive->get("transactions") : nullptr;
    std::string states;
    if (!list || !list->isArray()) return "(no file)";
    for (const Value& entry : *list->asArray()) {
      // The space goes only between entries, so a single entry has none.
      if (!states.empty()) states += ' ';
      states += describe(entry.get("state"));
    }
    return states;
  }

  // One entry per report, updates and removals alike, in the order the reports arrive.
  std::vector<std::string> statesOnDisk;
  // One entry per update report only.
  std::vector<std::size_t> receiptPurchasesOnDisk;

 private:
  fs::path archive_;
  fs::path receipt_;
};

class StoreWriteBehindTest : public StoreTest {
 protected:
  // The observer is built after the base SetUp because it needs the paths of queue_ and store_. It
  // is added to the queue so it sees every later report.
  void SetUp() override {
    StoreTest::SetUp();
    observer_ =
        std::make_shared<DiskCheckingObserver>(queue_->archivePath(), store_->receiptPath());
    queue_->addTransactionObserver(observer_);
  }
  // Flushes the shared writer so no write queued by this test is still pending when the test ends.
  void TearDown() override { StoreFileWriter::shared().flush(); }

  // Runs queued main-thread tasks. In the gated test, this is where held-back reports would be
  // delivered if they did not wait for the disk.
  static void runMainTasks() { Scheduler::shared().drainMain(); }

  std::shared_ptr<DiskCheckingObserver> observer_;
};

TEST_F(StoreWriteBehindTest, EachReportComesOnceItsChangeIsOnDisk) {
  const auto gold = buy(kGold);
  const auto noAds = buy(kNoAds);
  queue_->finishTransaction(gold);
  advance(0);
  EXPECT_EQ(observer_->texts(),
            (std::vector<std::string>{"updated com.velmora.gold100:purchasing",
                                      "updated com.velmora.gold100:purchased",
                                      "updated com.velmora.noads:purchasing",
                                      "updated com.velmora.noads:purchased", "removed 1"}));
  // Each snapshot already holds its reported change. For example, the fifth entry, taken at
  // "removed 1", lists only the no-ads transaction because gold is gone.
  EXPECT_EQ(observer_->statesOnDisk,
            (std::vector<std::string>{"purchasing", "purchased", "purchased purchasing",
                                      "purchased purchased", "purchased"}));
  // There are four numbers because only the four update reports record the receipt. The count
  // rises at each "purchased" report: 0, 1, 1, 2.
  EXPECT_EQ(observer_->receiptPurchasesOnDisk, (std::vector<std::size_t>{0, 1, 1, 2}))
      << "the receipt lists a purchase on disk by the time it is reported";
}

TEST_F(StoreWriteBehindTest, WhileTheDiskIsBehindTheCallerAndReadsGoOn) {
  const auto gold = buy(kGold);
  ASSERT_EQ(gold->transactionState(), State::Purchased);
  // These bytes are the on-disk state the gated block is compared against.
  const auto receiptBefore = FileManager::contentsAtPath(store_->receiptPath());
  const auto archiveBefore = FileManager::contentsAtPath(queue_->archivePath());
  ASSERT_TRUE(receiptBefore && archiveBefore);
  // Clears what was recorded so far, so the checks below count only what happens under the gate.
  observer_->reports.clear();
  observer_->statesOnDisk.clear();
  {
    IoGate gate;  // the disk is slow: nothing queued from now on is written yet
    SKMutablePayment payment;
    payment.setProductIdentifier(kNoAds);
    queue_->addPayment(payment);
    queue_->finishTransaction(gold);
    // Running the main tasks while writes are held shows the reports wait for the disk, not just
    // for the main queue.
    runMainTasks();
    EXPECT_TRUE(observer_->reports.empty()) << "nothing is reported before it is on disk";
    // The caller already sees the queued list: gold is finished and removed, and the new payment
    // is added, which leaves one transaction.
    ASSERT_EQ(queue_->transactions().size(), 1u);
    // The archive file itself still holds the bytes from before, and the store's receipt is still
    // the earlier one.
    EXPECT_EQ(FileManager::contentsAtPath(queue_->archivePath()), archiveBefore);
    EXPECT_EQ(store_->receiptData(), receiptBefore);

    // A new run over the same directory sees what is queued.
    auto nextStore = std::make_shared<StoreSimulator>(directory_, fixtureConfiguration());
    // A second simulator and queue over the same directory, made while the gate still holds writes
    // back.
    auto nextQueue = SKPaymentQueue::make(nextStore);
    ASSERT_EQ(nextQueue->transactions().size(), 1u);
    EXPECT_EQ(nextQueue->transactions()[0]->payment().productIdentifier(), kNoAds);
    // The identifier counter carries on past those issued in the first run; it does not start
    // over.
    EXPECT_EQ(nextStore->issueTransactionIdentifier(), "1000000000000003")
        << "identifiers already issued stay issued";
  }
  // With the gate's scope ended, flushing writes everything that was held, and running the main
  // tasks then delivers the reports that were waiting.
  StoreFileWriter::shared().flush();
  runMainTasks();
  // Exactly two reports arrive: the new payment as purchasing and the removal of gold.
  EXPECT_EQ(observer_->texts(),
            (std::vector<std::string>{"updated com.velmora.noads:purchasing", "removed 1"}));
  // Both reports came after both writes (the list on disk holds only the new payment).
  EXPECT_EQ(observer_->statesOnDisk, (std::vector<std::string>{"purchasing", "purchasing"}));
}

TEST_F(StoreWriteBehindTest, AReceiptIsReadFromTheStoreBeforeItIsOnDisk) {
  // No purchase has been made yet in this test, so there is no receipt file.
  EXPECT_FALSE(FileManager::fileExists(store_->receiptPath()));
  const Date now = Scheduler::shared().now();
  {
    IoGate gate;
    ASSERT_TRUE(store_->recordPurchase(
        PurchaseRecord{"1000000000000009", "1000000000000009", kGold, 2, "user-9", now, now},
        PaymentOutcome::approve()));
    // The purchase is recorded, but its receipt write is still held by the gate.
    EXPECT_FALSE(FileManager::fileExists(store_->receiptPath()));
    // receiptData answers from the queued bytes. They parse to one purchase with the identifier
    // just recorded.
    const auto queued = store_->receiptData();
    ASSERT_TRUE(queued);
    const auto listed = AppStoreReceipt::purchases(*queued);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ((*listed)[0].transactionIdentifier, "1000000000000009");
  }
  StoreFileWriter::shared().flush();
  // Once flushed, the file holds exactly the bytes the store was already returning.
  EXPECT_EQ(FileManager::contentsAtPath(store_->receiptPath()), store_->receiptData());
}

TEST_F(StoreWriteBehindTest, TheSimulatorsControlsReportOnceTheirChangeIsOnDisk) {
  // Makes the next payment deferred, so buy leaves the gold transaction waiting for approval.
  store_->scriptPaymentOutcome(PaymentOutcome::defer());
  buy(kGold);
  // Clears the snapshots so that only the reports caused by the approval are counted.
  observer_->statesOnDisk.clear();
  observer_->receiptPurchasesOnDisk.clear();
  ASSERT_EQ(queue_->approveDeferredTransactions(kGold), 1u);
  // A single report comes from the approval, and by then the archive says purchased and the
  // receipt lists the purchase.
  EXPECT_EQ(observer_->statesOnDisk, std::vector<std::string>{"purchased"});
  EXPECT_EQ(observer_->receiptPurchasesOnDisk, std::vector<std::size_t>{1});
}

TEST_F(StoreWriteBehindTest, AQueuedRemovalAnswersNoFile) {
  // A writer of its own on the shared I/O queue, so its pending count covers only this test's
  // changes.
  StoreFileWriter writer(IoQueue::shared());
  const fs::path file = directory_ / "scratch";
  writer.write(file, toBytes("one"));
  // The file reaches the disk with "one" before the gate holds anything back.
  writer.flush();
  {
    IoGate gate;
    // The removal is queued: the disk still has the file, but the writer answers as if it were
    // gone.
    writer.remove(file);
    EXPECT_TRUE(FileManager::fileExists(file));
    EXPECT_FALSE(writer.exists(file));
    EXPECT_FALSE(writer.contents(file));
    // A later queued write overrides the queued removal in the writer's answers, while the disk
    // still holds "one".
    writer.write(file, toBytes("two"));
    EXPECT_EQ(writer.contents(file), toBytes("two"));
    EXPECT_EQ(FileManager::contentsAtPath(file), toBytes("one"));
    // The removal and the write stay as two separate pending changes.
    EXPECT_EQ(writer.pendingChanges(), 2u);
  }
  writer.flush();
  EXPECT_EQ(writer.pendingChanges(), 0u);
  // The flush applies both changes in order, so the file ends with "two".
  EXPECT_EQ(FileManager::contentsAtPath(file), toBytes("two"));
}

}  // namespace
}  // namespace storekit_test
