// ReceiptHistory: the saved receipt records of the purchase flow, in memory
// and mirrored in the keychain (ReceiptHistoryStore), in the order they were
// added. A record stays until the account service has answered for it.
//
// Durability rules (a receipt stands for money the player paid):
//   - The history is read when the object is made. When the keychain cannot
//     read the item, the stored history is unknown: nothing is written over
//     it, and every later change or trigger (reconcile) reads it again.
//   - A change that cannot be written stays in memory (the caller learns it
//     from the result and keeps the store's transaction open). The next
//     change or trigger reads the stored history again and merges it with
//     memory: stored records are kept, memory's newer copies win, records
//     removed meanwhile stay removed, records only in memory are appended.
//   - A damaged item is set aside by the store before the history starts
//     empty (or with what could be salvaged).
//
// Threads: every operation takes one recursive lock around its change and
// the keychain write, so any thread may call; the purchase flow calls from
// the main queue, and saves a purchase's record on the serial I/O queue.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "sdk/purchases/orvels_iap_transaction.h"
#include "sdk/purchases/receipt_history_store.h"

namespace sdk {

class ReceiptHistory {
 public:
  // Reads the stored history.
  ReceiptHistory();

  ReceiptHistory(const ReceiptHistory&) = delete;
  ReceiptHistory& operator=(const ReceiptHistory&) = delete;

  // Appends the record's dictionary form and writes the history. True when
  // the keychain holds the record. A store transaction delivered again (its
  // first delivery was saved but not finished before the process ended)
  // replaces its saved record, matched by transaction id and order id,
  // instead of adding a second one.
  bool paymentSuccessSaveTransaction(const OrvelsIAPTransaction& record);
  // The same on the serial I/O queue, behind every write queued before (the
  // store's files among them), so that the caller's thread neither encodes
  // nor waits for the keychain; `done` runs on the main queue with the
  // result once the write has ended. The history is kept alive until then.
  static void paymentSuccessSaveTransactionInBackground(std::shared_ptr<ReceiptHistory> history,
                                                        OrvelsIAPTransaction record,
                                                        std::function<void(bool saved)> done);
  // Sets the retry count of every saved record with the same order id to
  // the record's, then writes. True when written.
  bool updateAHistoryTransaction(const OrvelsIAPTransaction& record);
  // Removes every saved record that matches (matches()), then writes. True
  // when written.
  bool removeHistoryTransaction(const OrvelsIAPTransaction& record);
  // Writes the history to the keychain; true when written.
  bool updateSavedHistoryTransaction();

  // A trigger: reads a stored history that could not be read before and
  // writes what is not saved yet. True when memory and keychain agree.
  bool reconcile();

  // A copy of the saved records.
  ReceiptRecords transactionHistory() const;
  // True when the keychain holds exactly what memory holds.
  bool isSaved() const;

  // Whether a removal for `record` takes the saved dictionary `saved`. When
  // both carry a transaction id, those decide; otherwise, when both carry an
  // order id, those decide (the renewals of a subscription share one order
  // id, the original transaction's, and each stays until it is answered
  // for); otherwise only a saved record with neither id matches, on the
  // receipt text (several purchases can share one receipt).
  static bool matches(const platform::Dictionary& saved, const OrvelsIAPTransaction& record);

 private:
  // Call with mutex_ held. Each change or trigger reads the stored history
  // at most once (knowStoredLocked) and writes only when it is known.
  // True when the stored history is known.
  bool loadLocked();
  bool knowStoredLocked();
  bool writeLocked();
  void mergeLocked(const ReceiptRecords& stored);

  mutable std::recursive_mutex mutex_;
  ReceiptHistoryStore store_;
  ReceiptRecords history_;
  // Records removed since the last successful write: a stored copy read
  // again before that write must not bring them back.
  ReceiptRecords removedSinceSaved_;
  bool storedKnown_ = false;  // the stored history was read (or found absent)
  bool saved_ = false;        // the keychain holds history_
};

}  // namespace sdk
