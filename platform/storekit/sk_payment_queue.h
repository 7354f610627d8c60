// The payment queue (SKPaymentQueue) and its transaction observers.
//
// Threads: addPayment, finishTransaction, transactions, restore and the
// observer list may be used from any thread. Observers are always called on
// the main queue, and transactions change state only there.
//
// Life of a payment: addPayment() lists a new transaction in state
// purchasing and reports it; after the store's payment delay (scheduler
// clock) the scripted outcome moves it to purchased, failed or deferred and
// reports it again. The list and the store's files are written behind the
// caller, in order, on the I/O queue (store_file_writer.h); a change of the
// list is reported only once it is on disk, so a transaction stays listed,
// across process runs, until finishTransaction() drops it. (The simulator
// controls below wait for the disk, then report at once.)
//
// Rules the purchase flow relies on:
//   - finishTransaction() drops the transaction from the list at once; it is
//     never listed or reported to updatedTransactions again (a report already
//     queued leaves it out). Finishing it twice, or finishing a transaction
//     that is still purchasing or deferred, is logged and ignored.
//   - Adding an observer reports every listed transaction to that observer.
//     A new run's queue lists the transactions the previous run left
//     unfinished, with their payments (application user name and quantity)
//     as they were; one still purchasing gets its outcome after the delay.
//   - restoreCompletedTransactions() lists one restored transaction per
//     earlier purchase of a non-consumable or subscription (its original
//     transaction is that purchase, or the subscription's first purchase),
//     reports them, then calls paymentQueueRestoreCompletedTransactionsFinished;
//     or, when scripted, restoreCompletedTransactionsFailedWithError.
//
// Observer member names follow the phone's operations: where the first
// keyword part only names the queue (paymentQueue:updatedTransactions:,
// paymentQueue:removedTransactions:,
// paymentQueue:restoreCompletedTransactionsFailedWithError:) the second part
// names the member.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/storekit/sk_error.h"
#include "platform/storekit/sk_payment.h"
#include "platform/storekit/sk_payment_transaction.h"
#include "platform/storekit/store_simulator.h"

namespace platform::storekit {

class SKPaymentQueue;
using SKPaymentTransactions = std::vector<std::shared_ptr<SKPaymentTransaction>>;

// SKPaymentTransactionObserver. Called on the main queue only.
class SKPaymentTransactionObserver {
 public:
  virtual ~SKPaymentTransactionObserver() = default;
  // paymentQueue:updatedTransactions: (required)
  virtual void updatedTransactions(SKPaymentQueue& queue,
                                   const SKPaymentTransactions& transactions) = 0;
  // paymentQueue:removedTransactions: - after finishTransaction.
  virtual void removedTransactions(SKPaymentQueue& /*queue*/,
                                   const SKPaymentTransactions& /*transactions*/) {}
  // paymentQueue:restoreCompletedTransactionsFailedWithError:
  virtual void restoreCompletedTransactionsFailedWithError(SKPaymentQueue& /*queue*/,
                                                           const SKError& /*error*/) {}
  // paymentQueueRestoreCompletedTransactionsFinished:
  virtual void paymentQueueRestoreCompletedTransactionsFinished(SKPaymentQueue& /*queue*/) {}
};

class SKPaymentQueue : public std::enable_shared_from_this<SKPaymentQueue> {
 public:
  // The process's queue, over the process's store (StoreSimulator::shared()),
  // created on first use; that is when it reads the previous run's
  // unfinished transactions.
  static std::shared_ptr<SKPaymentQueue> defaultQueue();
  // Whether the store lets this device pay (the process's store).
  static bool canMakePayments();
  // Forgets the default queue and the process's store: the next use starts
  // both from the sandbox's files, as the next process run would. Reports
  // still queued by the old queue are dropped.
  static void resetDefaultQueueForTesting();

  // A queue over `store`, listing the unfinished transactions kept in the
  // store's directory.
  static std::shared_ptr<SKPaymentQueue> make(std::shared_ptr<StoreSimulator> store);

  SKPaymentQueue(const SKPaymentQueue&) = delete;
  SKPaymentQueue& operator=(const SKPaymentQueue&) = delete;

  // Observers are held weakly; adding one twice adds it once.
  void addTransactionObserver(const std::shared_ptr<SKPaymentTransactionObserver>& observer);
  void removeTransactionObserver(const std::shared_ptr<SKPaymentTransactionObserver>& observer);
  std::vector<std::shared_ptr<SKPaymentTransactionObserver>> transactionObservers() const;

  // A payment the store cannot take (no payments allowed, unknown product,
  // quantity outside 1...10) still gets a transaction, which fails (codes
  // SKErrorPaymentNotAllowed, SKErrorPaymentInvalid) without using a
  // scripted outcome.
  void addPayment(const SKPayment& payment);
  void finishTransaction(const std::shared_ptr<SKPaymentTransaction>& transaction);
  // Runs `work` on the main queue once every change of the store made so
  // far (a finished transaction's removal included) is on disk. Any thread.
  void whenSaved(std::function<void()> work);
  // The unfinished transactions, oldest first.
  SKPaymentTransactions transactions() const;
  void restoreCompletedTransactions();

  // --- simulator controls (tests and the demo; main thread) ---------------------
  StoreSimulator& store() const { return *store_; }
  const std::filesystem::path& archivePath() const { return archivePath_; }
  // Ask to Buy answered: the product's deferred transactions become
  // purchased (approve; the receipt gains them) or failed with
  // SKErrorPaymentNotAllowed (decline). Returns how many changed.
  std::size_t approveDeferredTransactions(std::string_view productIdentifier);
  std::size_t declineDeferredTransactions(std::string_view productIdentifier);
  // A subscription renews: a purchased transaction whose original
  // transaction is the product's first purchase. False (logged) when the
  // product is not an auto-renewable subscription or was never bought.
  bool renewSubscription(std::string_view productIdentifier);

 private:
  explicit SKPaymentQueue(std::shared_ptr<StoreSimulator> store);
  void loadArchive();

  using Observers = std::vector<std::shared_ptr<SKPaymentTransactionObserver>>;
  // Runs `work` on the main queue while this queue is alive.
  void post(std::function<void(SKPaymentQueue&)> work);
  // The same, once the store's changes queued so far are on disk.
  void postWhenSaved(std::function<void(SKPaymentQueue&)> work);
  Observers liveObservers() const;
  bool isListed(const SKPaymentTransaction& transaction) const;
  SKPaymentTransactions stillListed(const SKPaymentTransactions& transactions) const;
  void persistLocked() const;

  // Main thread.
  void deliverUpdated(const SKPaymentTransactions& transactions,
                      const std::shared_ptr<SKPaymentTransactionObserver>& only = nullptr);
  void scheduleOutcome(const std::shared_ptr<SKPaymentTransaction>& transaction);
  void resolve(const std::shared_ptr<SKPaymentTransaction>& transaction);
  void applyOutcomeLocked(SKPaymentTransaction& transaction, PaymentOutcome outcome);
  void runRestore();
  std::size_t answerDeferred(std::string_view productIdentifier, PaymentOutcome outcome);

  const std::shared_ptr<StoreSimulator> store_;
  const std::filesystem::path archivePath_;
  mutable std::mutex mutex_;
  std::vector<std::weak_ptr<SKPaymentTransactionObserver>> observers_;
  SKPaymentTransactions transactions_;
};

}  // namespace platform::storekit
