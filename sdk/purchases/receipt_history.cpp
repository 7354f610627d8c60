/*
 * Keeps the receipt records in memory and mirrors them into the keychain store under one recursive
 * lock. Each public change first makes sure the stored history is known, reading it at most once
 * and merging it with memory. It then edits history_ and calls writeLocked. storedKnown_, saved_
 * and removedSinceSaved_ tie these steps together: a failed read or write makes the next operation
 * read again, and removals are remembered until a write succeeds.
 */
#include "sdk/purchases/receipt_history.h"

#include <algorithm>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/io_queue.h"
#include "platform/foundation/log.h"

namespace sdk {

namespace {

// A missing key or a non-text value, a number included, reads as the empty string.
std::string textAt(const platform::Dictionary& dic, const char* key) {
  const platform::Value* value = dic.get(key);
  const std::string* text = value ? value->asString() : nullptr;
  return text ? *text : std::string();
}

// The same record, whatever its retry count says.
bool sameRecord(const platform::Dictionary& a, const platform::Dictionary& b) {
  // Both sides are copied so the retry count can be dropped before the remaining entries are
  // compared.
  platform::Dictionary left = a;
  platform::Dictionary right = b;
  left.erase(kRecordRetryCount);
  right.erase(kRecordRetryCount);
  return left == right;
}

bool containsRecord(const ReceiptRecords& records, const platform::Dictionary& record) {
  return std::any_of(records.begin(), records.end(),
                     [&](const platform::Dictionary& each) { return sameRecord(each, record); });
}

}  // namespace

ReceiptHistory::ReceiptHistory() {
  std::lock_guard lock(mutex_);
  // At construction memory is empty, so saved_ is false only when the store set a damaged item
  // aside and records were salvaged; those are written back at once. An unreadable keychain leaves
  // storedKnown_ false and writes nothing.
  if (loadLocked() && !saved_) writeLocked();
}

bool ReceiptHistory::matches(const platform::Dictionary& saved,
                             const OrvelsIAPTransaction& record) {
  const std::string transactionId = textAt(saved, kRecordTransactionId);
  // Example: a saved record with transaction id T and a renewal with id T2 under the same order id
  // do not match, because the transaction ids decide first.
  if (!transactionId.empty() && !record.transactionIdentifier.empty()) {
    return transactionId == record.transactionIdentifier;
  }
  const std::string orderId = textAt(saved, kRecordOrderId);
  if (!orderId.empty() && !record.orderId.empty()) return orderId == record.orderId;
  return orderId.empty() && transactionId.empty() &&
         textAt(saved, kRecordReceipt) == record.transctionReceipt;
}

bool ReceiptHistory::loadLocked() {
  ReceiptHistoryStore::ReadResult stored = store_.read();
  using Status = ReceiptHistoryStore::ReadResult::Status;
  // An unreadable item leaves storedKnown_ untouched, so the next change or trigger reads again.
  if (stored.status == Status::Unreadable) return false;
  const bool hadMemory = !history_.empty() || !removedSinceSaved_.empty();
  mergeLocked(stored.records);
  storedKnown_ = true;
  // The store removed a damaged item: what was salvaged is in memory only.
  const bool storeHoldsMemory = stored.status != Status::MovedAside || history_.empty();
  // When memory already held records or removals, the merged result may differ from the store, so
  // it counts as unsaved.
  saved_ = !hadMemory && storeHoldsMemory;
  if (hadMemory) {
    platform::logf("The stored receipt history (%zu record(s)) was merged with memory (%zu)",
                   stored.records.size(), history_.size());
  }
  return true;
}

void ReceiptHistory::mergeLocked(const ReceiptRecords& stored) {
  ReceiptRecords merged;
  std::vector<bool> taken(history_.size(), false);
  // The stored order is kept. Example: stored [A, B] and memory [B', C], where B' is B with
  // another retry count, give [A, B', C].
  for (const platform::Dictionary& record : stored) {
    if (containsRecord(removedSinceSaved_, record)) continue;
    bool fromMemory = false;
    for (std::size_t i = 0; i < history_.size() && !fromMemory; ++i) {
      // Each memory record answers at most one stored copy, so a second stored duplicate keeps its
      // stored form.
      if (taken[i] || !sameRecord(history_[i], record)) continue;
      taken[i] = true;
      fromMemory = true;
      merged.push_back(history_[i]);
    }
    if (!fromMemory) merged.push_back(record);
  }
  for (std::size_t i = 0; i < history_.size(); ++i) {
    if (!taken[i]) merged.push_back(history_[i]);
  }
  history_ = std::move(merged);
}

bool ReceiptHistory::knowStoredLocked() {
  return storedKnown_ || loadLocked();
}

bool ReceiptHistory::writeLocked() {
  if (!storedKnown_) {
    saved_ = false;
    platform::logf(
        "The receipt history (%zu record(s)) stays in memory until the keychain can "
        "read the stored one",
        history_.size());
    return false;
  }
  saved_ = store_.write(history_);
  if (saved_) {
    // The store now lacks the removed records, so a later read cannot bring them back.
    removedSinceSaved_.clear();
  } else {
    // Read the stored history again before the next write: it may differ
    // from what this process last saw.
    storedKnown_ = false;
  }
  return saved_;
}

void ReceiptHistory::paymentSuccessSaveTransactionInBackground(
    std::shared_ptr<ReceiptHistory> history, OrvelsIAPTransaction record,
    std::function<void(bool saved)> done) {
  // The lambda owns the shared_ptr, which keeps the history alive until the save ends; done may be
  // empty.
  platform::IoQueue::shared().post(
      [history = std::move(history), record = std::move(record), done = std::move(done)] {
        const bool saved = history->paymentSuccessSaveTransaction(record);
        platform::DispatchQueue::main().async([done, saved] {
          if (done) done(saved);
        });
      });
}

bool ReceiptHistory::paymentSuccessSaveTransaction(const OrvelsIAPTransaction& record) {
  std::lock_guard lock(mutex_);
  // The result is ignored: if the store stays unknown, writeLocked keeps the record in memory and
  // returns false.
  knowStoredLocked();
  platform::Dictionary form = record.transactionDicInfo();
  const auto same = std::find_if(history_.begin(), history_.end(), [&](const auto& saved) {
    // Only a record with a transaction id can replace a saved one. It replaces it in place,
    // keeping its position.
    return !record.transactionIdentifier.empty() &&
           textAt(saved, kRecordTransactionId) == record.transactionIdentifier &&
           textAt(saved, kRecordOrderId) == record.orderId;
  });
  if (same != history_.end()) {
    *same = std::move(form);
  } else {
    history_.push_back(std::move(form));
  }
  return writeLocked();
}

bool ReceiptHistory::updateAHistoryTransaction(const OrvelsIAPTransaction& record) {
  std::lock_guard lock(mutex_);
  knowStoredLocked();
  for (platform::Dictionary& saved : history_) {
    if (textAt(saved, kRecordOrderId) == record.orderId) {
      // Every saved record with that order id gets the text as it is; nothing else in it changes.
      saved.set(kRecordRetryCount, record.retryCount);
    }
  }
  return writeLocked();
}

bool ReceiptHistory::removeHistoryTransaction(const OrvelsIAPTransaction& record) {
  std::lock_guard lock(mutex_);
  knowStoredLocked();
  ReceiptRecords kept;
  for (platform::Dictionary& saved : history_) {
    if (matches(saved, record)) {
      // Removed records are set aside so that a merge before the next successful write drops their
      // stored copies.
      removedSinceSaved_.push_back(std::move(saved));
    } else {
      kept.push_back(std::move(saved));
    }
  }
  history_ = std::move(kept);
  return writeLocked();
}

bool ReceiptHistory::updateSavedHistoryTransaction() {
  std::lock_guard lock(mutex_);
  knowStoredLocked();
  return writeLocked();
}

bool ReceiptHistory::reconcile() {
  std::lock_guard lock(mutex_);
  if (!knowStoredLocked()) return false;
  // If the history is already saved there is nothing to write; otherwise memory goes to the store.
  return saved_ || writeLocked();
}

ReceiptRecords ReceiptHistory::transactionHistory() const {
  std::lock_guard lock(mutex_);
  return history_;
}

bool ReceiptHistory::isSaved() const {
  std::lock_guard lock(mutex_);
  return saved_;
}

}  // namespace sdk
