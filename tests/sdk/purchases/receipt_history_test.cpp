// The receipt history and its keychain item: what is stored and how, which
// saved records a removal takes, and that no receipt is lost when the
// keychain cannot read the item, holds a damaged one, or fails a write.
// Receipts are over 8 KiB throughout.
#include "sdk/purchases/receipt_history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/foundation/json.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/log.h"
#include "platform/security/keychain.h"
#include "purchase_test_support.h"
#include "sdk/core/config/sdk_settings.h"
#include "sdk/core/session/data_cipher.h"
#include "sdk/purchases/receipt_history_store.h"

namespace {

namespace fs = std::filesystem;
using platform::Bytes;
using platform::Value;
using platform::security::GenericPassword;
using platform::security::Keychain;
using platform::security::KeychainOperation;
using platform::security::KeychainStatus;
using purchases_test::kHistoryItem;
using purchases_test::rawHistoryItem;
using purchases_test::record;
using sdk::OrvelsIAPTransaction;
using sdk::ReceiptHistory;
using sdk::ReceiptRecords;

// The order ids of the records, in order.
std::vector<std::string> orderIds(const ReceiptRecords& records) {
  std::vector<std::string> ids;
  // Each record keeps its order id under "buyUsrName". This helper reads that key from every
  // record and expects each one to have it.
  for (const auto& each : records) ids.push_back(each.get("buyUsrName")->description());
  return ids;
}

// What a fresh reader (the next run) finds in the keychain.
std::vector<std::string> storedOrderIds() {
  // A new ReceiptHistory reads the keychain item when it is created, so this shows what was
  // written, not what some other history holds only in memory.
  return orderIds(ReceiptHistory().transactionHistory());
}

// This builds an item with the stored layout: a keyed archive of a dictionary whose "DATA" entry
// is the given value. The damaged-item cases use it to make one layer at a time fail.
Bytes archiveOf(Value data) {
  return platform::archive::archivedData(Value(platform::Dictionary{{"DATA", std::move(data)}}));
}

// This encrypts text with the history key, as the store does, so a damaged case can get past the
// cipher layer and fail at the JSON layer. The dereference expects the encryption to succeed.
Bytes desOf(const std::string& text) {
  return *sdk::DES128EncryptWithKey(platform::toBytes(text),
                                    sdk::SdkSettings::shared().historyDesKey());
}

// A damaged item is set aside under the history key plus ".damaged-" and a number that counts up:
// 1 for the first damaged item, 2 for the next.
const GenericPassword kAside1{"TRANSACTION_HISTORY_KEY.damaged-1",
                              "TRANSACTION_HISTORY_KEY.damaged-1"};
const GenericPassword kAside2{"TRANSACTION_HISTORY_KEY.damaged-2",
                              "TRANSACTION_HISTORY_KEY.damaged-2"};

class ReceiptHistoryTest : public ::testing::Test {
 protected:
  // Each test normally has a process and a sandbox of its own; start with no
  // items anyway, so that the cases also pass when run in one process.
  void SetUp() override {
    // Every history here shares the one keychain. Resetting its test state and deleting its
    // directory removes scripted failures and any items an earlier test left behind. The error is
    // ignored because the directory may not exist yet.
    keychain.resetForTesting();
    std::error_code ignored;
    fs::remove_all(keychain.directory(), ignored);
  }
  void TearDown() override { keychain.resetForTesting(); }

  // Saves records A and B through a first history and gives its bytes.
  Bytes storeAandB() {
    // Saves two records and returns the item's raw bytes, or empty bytes if the item cannot be
    // read. Later checks compare the item against these bytes to show it was not overwritten.
    ReceiptHistory first;
    EXPECT_TRUE(first.paymentSuccessSaveTransaction(record("A", "TA", 'a')));
    EXPECT_TRUE(first.paymentSuccessSaveTransaction(record("B", "TB", 'b')));
    return rawHistoryItem().value_or(Bytes{});
  }

  Keychain& keychain = Keychain::shared();
};

// Over an empty keychain a history reads nothing. After A and B are saved, a new history reads
// them back in the order they were saved, each equal to its record's dictionary, and reports
// isSaved.
TEST_F(ReceiptHistoryTest, RecordsSurviveTheNextRunInOrder) {
  EXPECT_TRUE(ReceiptHistory().transactionHistory().empty());
  storeAandB();
  ReceiptHistory next;
  ASSERT_EQ(orderIds(next.transactionHistory()), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(next.transactionHistory()[1], record("B", "TB", 'b').transactionDicInfo());
  EXPECT_TRUE(next.isSaved());
}

// The item is unwrapped one layer at a time: the archive, its "DATA" bytes, DES with the key's
// first eight bytes, then a JSON array of record dictionaries.
TEST_F(ReceiptHistoryTest, ItemIsAnArchivedJsonArrayUnderTheFirstEightBytesOfTheKey) {
  storeAandB();
  const auto archived = platform::archive::unarchive(*rawHistoryItem());
  ASSERT_TRUE(archived);
  const Bytes* cipher = archived->get("DATA")->asBytes();
  ASSERT_NE(cipher, nullptr);
  // Only the first 8 bytes of the 20-character key string count.
  const std::string key = sdk::SdkSettings::shared().historyDesKey();
  ASSERT_GT(key.size(), 8u);
  // Decrypting must work with the 8-byte prefix alone, which shows the rest of the key string
  // plays no part.
  const auto plain = sdk::DES128DecryptWithKey(*cipher, key.substr(0, 8));
  ASSERT_TRUE(plain);
  const auto parsed = platform::json::parse(*plain);
  ASSERT_TRUE(parsed.value && parsed.value->isArray());
  ASSERT_EQ(parsed.value->asArray()->size(), 2u);
  EXPECT_EQ(*parsed.value->at(0), Value(record("A", "TA", 'a').transactionDicInfo()));
  // Each receipt is stored whole, still over 8 KiB, inside the JSON entry.
  EXPECT_GT(parsed.value->at(0)->get("transctionReceipt")->asString()->size(), 8u * 1024);
}

// matches decides which saved record a removal takes. When both records have transaction ids,
// those ids alone decide, so a renewal that shares the order id is kept. When either record lacks
// a transaction id, the order ids decide. Only a saved record with neither id is matched by its
// receipt text. Empty ids never count as equal.
TEST(ReceiptHistoryMatch, TransactionIdsDecideThenOrderIdsThenTheReceiptWithoutIds) {
  // saved builds the dictionary form and given keeps the live record, because matches compares a
  // stored dictionary with a record.
  const auto saved = [](std::string order, std::string transaction, std::string receipt) {
    OrvelsIAPTransaction each;
    each.orderId = std::move(order);
    each.transactionIdentifier = std::move(transaction);
    each.transctionReceipt = std::move(receipt);
    return each.transactionDicInfo();
  };
  const auto given = [](std::string order, std::string transaction, std::string receipt) {
    OrvelsIAPTransaction each;
    each.orderId = std::move(order);
    each.transactionIdentifier = std::move(transaction);
    each.transctionReceipt = std::move(receipt);
    return each;
  };
  const struct {
    const char* name;
    platform::Dictionary saved;
    OrvelsIAPTransaction given;
    bool removed;
  } cases[] = {
      {"same transaction id", saved("O1", "T1", "R"), given("O1", "T1", "R"), true},
      {"same transaction id, other order id", saved("O1", "T1", "R"), given("O9", "T1", "X"), true},
      {"another renewal of the same subscription: kept", saved("O1", "T1", "R"),
       given("O1", "T2", "R"), false},
      {"saved has no transaction id: the order ids decide", saved("O1", "", "R"),
       given("O1", "T9", "X"), true},
      {"given has no transaction id: the order ids decide", saved("O1", "T1", "R"),
       given("O1", "", "X"), true},
      {"no transaction ids, other order ids: kept", saved("O1", "", "R"), given("O2", "", "R"),
       false},
      {"shared receipt file, other ids: kept", saved("O1", "T1", "R"), given("O2", "T2", "R"),
       false},
      {"saved has a transaction id only, given none: kept", saved("", "T1", "R"),
       given("O2", "", "R"), false},
      {"saved has a transaction id only, given another: kept", saved("", "T1", "R"),
       given("", "T2", "R"), false},
      {"saved has neither id: the receipt decides", saved("", "", "R"), given("O2", "T2", "R"),
       true},
      {"saved has neither id, other receipt: kept", saved("", "", "R"), given("O2", "T2", "S"),
       false},
      {"empty order ids do not match", saved("", "T1", "R"), given("", "", "S"), false},
      {"empty transaction ids do not match", saved("O1", "", "R"), given("O2", "", "S"), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReceiptHistory::matches(c.saved, c.given), c.removed) << c.name;
  }
}

// Four records are stored, and two of them each share something with A/T1. A/T3 shares the order
// id and C/T4 shares the receipt text. Removing A/T1 takes only that record, and the removal is
// written at once, since a new reader sees B, A/T3, C.
TEST_F(ReceiptHistoryTest, OneRemovalTakesOnlyTheRecordOfItsTransactionAndIsWritten) {
  ReceiptHistory history;
  history.paymentSuccessSaveTransaction(record("A", "T1", 'a'));
  history.paymentSuccessSaveTransaction(record("B", "T2", 'b'));
  // A renewal: the same order id (the original transaction's), its own
  // transaction id.
  history.paymentSuccessSaveTransaction(record("A", "T3", 'c'));
  // A second purchase shares the first one's receipt file: it stays.
  auto sharing = record("C", "T4");
  sharing.transctionReceipt = record("A", "T1", 'a').transctionReceipt;
  history.paymentSuccessSaveTransaction(sharing);

  EXPECT_TRUE(history.removeHistoryTransaction(record("A", "T1", 'a')));
  EXPECT_EQ(orderIds(history.transactionHistory()), (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(storedOrderIds(), (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(history.transactionHistory()[1].get("transactionIdentifier")->description(), "T3");
}

// Saving a transaction id that is already stored replaces that record where it stands instead of
// adding it again. The second save of A/T1 stays first, and its retry count changes from "0" to
// the new record's default "4". A/T3 has its own transaction id, so it is added.
TEST_F(ReceiptHistoryTest, TransactionDeliveredAgainReplacesItsRecord) {
  ReceiptHistory history;
  auto first = record("A", "T1");
  first.retryCount = "0";
  history.paymentSuccessSaveTransaction(first);
  history.paymentSuccessSaveTransaction(record("B", "T2"));
  history.paymentSuccessSaveTransaction(record("A", "T1"));
  history.paymentSuccessSaveTransaction(record("A", "T3"));
  const ReceiptRecords stored = ReceiptHistory().transactionHistory();
  EXPECT_EQ(orderIds(stored), (std::vector<std::string>{"A", "B", "A"}));
  EXPECT_EQ(stored[0].get("Nz_TRANS_ACTION_RETRYCOUNT")->description(), "4");
}

// An update matches by order id only: the transaction id "other" matches nothing, yet both A
// records get retry count "2", and B keeps "4".
TEST_F(ReceiptHistoryTest, UpdateSetsTheRetryCountOfEveryRecordWithTheOrderId) {
  ReceiptHistory history;
  history.paymentSuccessSaveTransaction(record("A", "T1"));
  history.paymentSuccessSaveTransaction(record("B", "T2"));
  history.paymentSuccessSaveTransaction(record("A", "T3"));
  auto update = record("A", "other");
  update.retryCount = "2";
  EXPECT_TRUE(history.updateAHistoryTransaction(update));
  std::vector<std::string> counts;
  for (const auto& each : ReceiptHistory().transactionHistory()) {
    counts.push_back(each.get("Nz_TRANS_ACTION_RETRYCOUNT")->description());
  }
  EXPECT_EQ(counts, (std::vector<std::string>{"2", "4", "2"}));
}

// The keychain cannot read the item (locked, or the store failed): the item
// is left as it is, nothing is written over it, the new record waits in
// memory, and the next trigger merges the two.
TEST_F(ReceiptHistoryTest, UnreadableItemIsKeptAndMergedAtTheNextTrigger) {
  // There are two ways a read can fail: a locked keychain, or an I/O failure scripted for a single
  // copy.
  const struct {
    const char* name;
    KeychainStatus status;
  } cases[] = {{"locked", KeychainStatus::InteractionNotAllowed},
               {"store failed", KeychainStatus::IOError}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keychain.remove(kHistoryItem);
    const Bytes before = storeAandB();
    platform::LogCapture log;

    // Each read fails: the locked keychain, or one failure per read.
    const auto unreadable = [&] {
      if (c.status == KeychainStatus::InteractionNotAllowed)
        keychain.setLockedForTesting(true);
      else
        keychain.failNextForTesting(KeychainOperation::Copy, c.status);
    };
    // The failure is set up again before the save below, because one scripted failure covers only
    // one read, and the save must also find the item unreadable.
    unreadable();
    ReceiptHistory history;
    EXPECT_TRUE(history.transactionHistory().empty());
    EXPECT_FALSE(history.isSaved());
    unreadable();
    // The save returns false and keeps C in memory only. A and B are missing because this history
    // never managed to read them.
    EXPECT_FALSE(history.paymentSuccessSaveTransaction(record("C", "TC", 'c')));
    EXPECT_EQ(orderIds(history.transactionHistory()), (std::vector<std::string>{"C"}));
    keychain.resetForTesting();
    // After the reset the item still holds exactly the bytes from storeAandB, and the log records
    // the failed read.
    EXPECT_EQ(rawHistoryItem(), before) << "nothing was written over the unreadable item";
    EXPECT_TRUE(log.contains("The receipt history could not be read"));

    // reconcile reads the item again and writes the merged list, with the stored records first and
    // the in-memory C after them.
    EXPECT_TRUE(history.reconcile());
    EXPECT_EQ(orderIds(history.transactionHistory()), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(storedOrderIds(), (std::vector<std::string>{"A", "B", "C"}));
  }
}

// A damaged item is kept under another name before the history starts empty
// (or with the records that could still be read).
TEST_F(ReceiptHistoryTest, DamagedItemIsSetAsideNotOverwritten) {
  const std::string good =
      platform::json::write(Value(record("G", "TG").transactionDicInfo())).value();
  // Each row breaks one layer: the archive, the type of "DATA", the cipher, the JSON, or the array
  // shape. Only the last row salvages anything. Its valid entry G survives, while the entry 7 and
  // the entry with a number for buyUsrName are dropped.
  const struct {
    const char* name;
    Bytes raw;
    std::vector<std::string> salvaged;
  } cases[] = {
      {"not an archive", platform::toBytes("not an archive at all"), {}},
      {"data is not bytes", archiveOf(Value("text")), {}},
      {"does not decrypt", archiveOf(Value(Bytes(13, 0x5a))), {}},
      {"decrypts to no JSON", archiveOf(Value(desOf("{not json"))), {}},
      {"JSON but no array", archiveOf(Value(desOf("{\"a\":\"b\"}"))), {}},
      {"one entry is no dictionary of texts",
       archiveOf(Value(desOf("[" + good + ", 7, {\"buyUsrName\": 1}]"))),
       {"G"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keychain.remove(kHistoryItem);
    keychain.remove(kAside1);
    ASSERT_EQ(keychain.add(kHistoryItem, c.raw), KeychainStatus::Success);

    // Creating the history reads the item. It copies the raw bytes under kAside1 and stores what
    // it salvaged, so a new reader finds the same ids.
    ReceiptHistory history;
    EXPECT_EQ(orderIds(history.transactionHistory()), c.salvaged);
    Bytes aside;
    ASSERT_EQ(keychain.copyData(kAside1, &aside), KeychainStatus::Success);
    EXPECT_EQ(aside, c.raw);
    EXPECT_EQ(storedOrderIds(), c.salvaged);

    // Later writes to the history item leave the set-aside copy untouched.
    EXPECT_TRUE(history.paymentSuccessSaveTransaction(record("N", "TN")));
    keychain.copyData(kAside1, &aside);
    EXPECT_EQ(aside, c.raw) << "the set-aside bytes outlive the next write";
  }
}

// The second damaged item goes under kAside2 instead of over kAside1, so the earlier damaged bytes
// are kept too.
TEST_F(ReceiptHistoryTest, EachDamagedItemGetsANameOfItsOwn) {
  const Bytes first = platform::toBytes("first damage");
  const Bytes second = platform::toBytes("second damage");
  keychain.add(kHistoryItem, first);
  ReceiptHistory one;
  keychain.add(kHistoryItem, second);
  ReceiptHistory two;
  Bytes aside;
  ASSERT_EQ(keychain.copyData(kAside1, &aside), KeychainStatus::Success);
  EXPECT_EQ(aside, first);
  ASSERT_EQ(keychain.copyData(kAside2, &aside), KeychainStatus::Success);
  EXPECT_EQ(aside, second);
}

// The item's file is damaged, so the keychain cannot hand out its bytes: the
// file itself is renamed.
TEST_F(ReceiptHistoryTest, DamagedItemFileIsRenamed) {
  storeAandB();
  const fs::path file = keychain.itemPath(kHistoryItem);
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(bytes.size(), 100u);
  // XOR with 0x55 always changes the middle byte, so copyData then reports Decode. Passing nullptr
  // checks only the status.
  bytes[bytes.size() / 2] ^= 0x55;
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  ASSERT_EQ(keychain.copyData(kHistoryItem, nullptr), KeychainStatus::Decode);

  // The keychain cannot give out these bytes, so the history renames the item file itself to the
  // path plus ".damaged-1" and starts empty.
  ReceiptHistory history;
  EXPECT_TRUE(history.transactionHistory().empty());
  fs::path aside = file;
  aside += ".damaged-1";
  std::ifstream in(aside, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);

  // After the rename, a save creates a new item that holds only N, and the renamed file stays in
  // place.
  EXPECT_TRUE(history.paymentSuccessSaveTransaction(record("N", "TN")));
  EXPECT_EQ(storedOrderIds(), (std::vector<std::string>{"N"}));
  EXPECT_TRUE(fs::exists(aside));
}

// A failed write keeps the record in memory; the next trigger reads the
// stored history again and merges it (another writer's record included).
TEST_F(ReceiptHistoryTest, FailedWriteStaysInMemoryAndIsMergedLater) {
  storeAandB();
  ReceiptHistory history;
  // A save to an existing item fails on its Update step. The save returns false, C stays in memory
  // only, and the keychain still holds A and B.
  keychain.failNextForTesting(KeychainOperation::Update, KeychainStatus::IOError);
  EXPECT_FALSE(history.paymentSuccessSaveTransaction(record("C", "TC", 'c')));
  EXPECT_FALSE(history.isSaved());
  EXPECT_EQ(orderIds(history.transactionHistory()), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(storedOrderIds(), (std::vector<std::string>{"A", "B"}));

  // Meanwhile the item gains a record this history has not seen.
  {
    // Another history adds D to the stored item while this one still holds C unsaved.
    ReceiptHistory other;
    EXPECT_TRUE(other.paymentSuccessSaveTransaction(record("D", "TD", 'd')));
  }
  EXPECT_TRUE(history.reconcile());
  // The merge keeps the stored order A, B, D and then adds C, the record only this history had, at
  // the end.
  EXPECT_EQ(orderIds(history.transactionHistory()), (std::vector<std::string>{"A", "B", "D", "C"}));
  EXPECT_EQ(storedOrderIds(), (std::vector<std::string>{"A", "B", "D", "C"}));
}

TEST_F(ReceiptHistoryTest, RecordRemovedWhileTheWriteFailedStaysRemoved) {
  storeAandB();
  ReceiptHistory history;
  keychain.failNextForTesting(KeychainOperation::Update, KeychainStatus::IOError);
  // The removal's write fails, so A is still stored. reconcile must not bring it back: the removal
  // made in memory wins over the stored copy.
  EXPECT_FALSE(history.removeHistoryTransaction(record("A", "TA", 'a')));
  EXPECT_EQ(storedOrderIds(), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(history.reconcile());
  EXPECT_EQ(orderIds(history.transactionHistory()), (std::vector<std::string>{"B"}));
  EXPECT_EQ(storedOrderIds(), (std::vector<std::string>{"B"}));
}

TEST_F(ReceiptHistoryTest, RetryCountChangesDoNotDuplicateRecordsOnMerge) {
  storeAandB();
  ReceiptHistory history;
  auto update = record("A", "TA", 'a');
  update.retryCount = "1";
  keychain.failNextForTesting(KeychainOperation::Update, KeychainStatus::IOError);
  // The update's write fails, leaving A stored with its old count. The merge treats the two A
  // records as one record and keeps the new count "1", not a second copy of A.
  EXPECT_FALSE(history.updateAHistoryTransaction(update));
  EXPECT_TRUE(history.reconcile());
  const ReceiptRecords stored = ReceiptHistory().transactionHistory();
  ASSERT_EQ(orderIds(stored), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(stored[0].get("Nz_TRANS_ACTION_RETRYCOUNT")->description(), "1");
}

// Changes from several threads at once each hold the lock around their
// change and write: every record ends up in memory and in the keychain.
TEST_F(ReceiptHistoryTest, ChangesFromSeveralThreadsAreAllKept) {
  ReceiptHistory history;
  constexpr int kThreads = 4;
  constexpr int kEach = 4;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread saves four records and sets each one's retry count to "3". It then removes its
    // "-0" record using an empty transaction id, so the order id decides which record goes.
    threads.emplace_back([&history, t] {
      for (int i = 0; i < kEach; ++i) {
        const std::string id = std::to_string(t) + "-" + std::to_string(i);
        EXPECT_TRUE(history.paymentSuccessSaveTransaction(record(id, "T" + id)));
        auto update = record(id, "T" + id);
        update.retryCount = "3";
        EXPECT_TRUE(history.updateAHistoryTransaction(update));
      }
      EXPECT_TRUE(history.removeHistoryTransaction(record(std::to_string(t) + "-0", "")));
    });
  }
  for (auto& thread : threads) thread.join();
  const ReceiptRecords stored = ReceiptHistory().transactionHistory();
  // 4 threads × (4 saved − 1 removed) = 12 records. Memory and keychain must list them in the same
  // order, each with count "3".
  EXPECT_EQ(stored.size(), static_cast<std::size_t>(kThreads * (kEach - 1)));
  EXPECT_EQ(orderIds(stored), orderIds(history.transactionHistory()));
  for (const auto& each : stored) {
    EXPECT_EQ(each.get("Nz_TRANS_ACTION_RETRYCOUNT")->description(), "3");
  }
}

}  // namespace
