/*
 * Keeps the open transactions of one StoreSimulator and saves them to transactions.plist in the
 * store's directory after each change. It reports changes on the main queue to observers it holds
 * weakly. A payment's outcome is fixed when it is added and applied after the store's payment
 * delay; for a purchase, the store records it before the transaction is marked purchased. Most
 * reports wait until the shared StoreFileWriter has written the queued changes, then hop to the
 * main queue, while the simulator controls flush and report at once. Restore lists new Restored
 * transactions built from the store's purchases, each carrying an original transaction.
 */
#include "platform/storekit/sk_payment_queue.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/storekit/store_file_writer.h"
#include "platform/storekit/transaction_archive.h"

namespace platform::storekit {

namespace {

using State = SKPaymentTransactionState;

constexpr const char* kArchiveFile = "transactions.plist";

// The default queue and its lock live for the whole process: the store's
// threads may still answer while the process exits.
std::mutex& defaultMutex() {
  static auto* const mutex = new std::mutex();
  return *mutex;
}
std::shared_ptr<SKPaymentQueue>& defaultInstance() {
  static auto* const slot = new std::shared_ptr<SKPaymentQueue>();
  return *slot;
}

PurchaseRecord purchaseRecord(const SKPaymentTransaction& transaction,
                              const std::string& identifier, Date date) {
  const SKPayment& payment = transaction.payment();
  // A first purchase is its own original: both identifiers start as the store identifier and both
  // dates as the purchase date.
  PurchaseRecord record{identifier,
                        identifier,
                        payment.productIdentifier(),
                        payment.quantity(),
                        payment.applicationUsername(),
                        date,
                        date};
  // For a transaction with an original (a renewal), the original's identifier and date replace
  // those; a missing original date falls back to this purchase's date.
  if (const auto& original = transaction.originalTransaction()) {
    record.originalTransactionIdentifier = original->transactionIdentifier();
    record.originalPurchaseDate = original->transactionDate().value_or(date);
  }
  return record;
}

// Rebuilds the payment from what the record kept, including its quantity and user name.
SKMutablePayment paymentOf(const PurchaseRecord& record) {
  SKMutablePayment payment;
  payment.setProductIdentifier(record.productIdentifier);
  payment.setQuantity(record.quantity);
  payment.setApplicationUsername(record.applicationUsername);
  return payment;
}

}  // namespace

// --- creation ----------------------------------------------------------------------

std::shared_ptr<SKPaymentQueue> SKPaymentQueue::defaultQueue() {
  std::lock_guard lock(defaultMutex());
  // Created lazily against the shared store; later calls return that same queue until
  // resetDefaultQueueForTesting clears it.
  if (!defaultInstance()) defaultInstance() = make(StoreSimulator::shared());
  return defaultInstance();
}

bool SKPaymentQueue::canMakePayments() {
  return StoreSimulator::shared()->canMakePayments();
}

void SKPaymentQueue::resetDefaultQueueForTesting() {
  std::lock_guard lock(defaultMutex());
  defaultInstance().reset();
  // The slot is cleared first, so the next defaultQueue() is built on the fresh shared store; a
  // queue still held elsewhere keeps the store it was made with.
  StoreSimulator::resetSharedForTesting();
}

std::shared_ptr<SKPaymentQueue> SKPaymentQueue::make(std::shared_ptr<StoreSimulator> store) {
  std::shared_ptr<SKPaymentQueue> queue(new SKPaymentQueue(std::move(store)));
  // Loaded only after the shared_ptr owns the queue, because loadArchive posts work that takes
  // weak_from_this(), which is empty inside the constructor.
  queue->loadArchive();
  return queue;
}

SKPaymentQueue::SKPaymentQueue(std::shared_ptr<StoreSimulator> store)
    : store_(std::move(store)), archivePath_(store_->directory() / kArchiveFile) {}

void SKPaymentQueue::loadArchive() {
  auto loaded = TransactionArchive::load(archivePath_);
  std::lock_guard lock(mutex_);
  // The loaded list replaces the current one rather than being merged with it.
  transactions_ = std::move(loaded.transactions);
  for (const auto& transaction : transactions_) {
    // The sheet of a payment the last run left open closes in this run.
    if (transaction->transactionState() == State::Purchasing) {
      // Only posted here; once it runs on the main queue, the usual payment delay passes before
      // resolve applies the transaction's pending outcome.
      post([transaction](SKPaymentQueue& queue) { queue.scheduleOutcome(transaction); });
    }
  }
}

// --- observers ---------------------------------------------------------------------

void SKPaymentQueue::addTransactionObserver(
    const std::shared_ptr<SKPaymentTransactionObserver>& observer) {
  // A null observer is ignored, and one that is already held is not added again, so no observer is
  // listed twice.
  if (!observer) return;
  SKPaymentTransactions listed;
  {
    std::lock_guard lock(mutex_);
    for (const auto& held : observers_) {
      if (held.lock() == observer) return;
    }
    observers_.push_back(observer);
    // The snapshot is taken under the same lock as the insertion, so it holds the transactions
    // open at the moment the observer joined.
    listed = transactions_;
  }
  // A new observer is told of the open transactions only if there are any, later on the main
  // queue, and only if it is still alive then.
  if (listed.empty()) return;
  std::weak_ptr<SKPaymentTransactionObserver> weakObserver = observer;
  post([listed = std::move(listed), weakObserver](SKPaymentQueue& queue) {
    if (auto target = weakObserver.lock()) queue.deliverUpdated(listed, target);
  });
}

void SKPaymentQueue::removeTransactionObserver(
    const std::shared_ptr<SKPaymentTransactionObserver>& observer) {
  std::lock_guard lock(mutex_);
  // Observers that have expired are pruned in the same pass.
  std::erase_if(observers_, [&](const auto& held) {
    auto live = held.lock();
    return !live || live == observer;
  });
}

std::vector<std::shared_ptr<SKPaymentTransactionObserver>> SKPaymentQueue::transactionObservers()
    const {
  return liveObservers();
}

SKPaymentQueue::Observers SKPaymentQueue::liveObservers() const {
  std::lock_guard lock(mutex_);
  Observers live;
  for (const auto& held : observers_) {
    if (auto observer = held.lock()) live.push_back(std::move(observer));
  }
  return live;
}

// --- the list ----------------------------------------------------------------------

SKPaymentTransactions SKPaymentQueue::transactions() const {
  std::lock_guard lock(mutex_);
  return transactions_;
}

bool SKPaymentQueue::isListed(const SKPaymentTransaction& transaction) const {
  std::lock_guard lock(mutex_);
  return std::any_of(transactions_.begin(), transactions_.end(),
                     [&](const auto& listed) { return listed.get() == &transaction; });
}

// isListed locks once per transaction, so one finished between two checks is left out of the
// result.
SKPaymentTransactions SKPaymentQueue::stillListed(const SKPaymentTransactions& transactions) const {
  SKPaymentTransactions listed;
  for (const auto& transaction : transactions) {
    if (isListed(*transaction)) listed.push_back(transaction);
  }
  return listed;
}

// Called with mutex_ held, so saves are made in the same order as the list changes.
void SKPaymentQueue::persistLocked() const {
  TransactionArchive::save(archivePath_, transactions_);
}

void SKPaymentQueue::post(std::function<void(SKPaymentQueue&)> work) {
  // The queue is held weakly: work posted for a queue that is gone by the time it runs is dropped.
  DispatchQueue::main().async([weakSelf = weak_from_this(), work = std::move(work)] {
    if (auto self = weakSelf.lock()) work(*self);
  });
}

void SKPaymentQueue::postWhenSaved(std::function<void(SKPaymentQueue&)> work) {
  // Waits until the writer has finished every change queued so far, the save just made included,
  // then runs the work on the main queue, still holding the queue only weakly.
  StoreFileWriter::shared().afterQueuedChanges(
      [weakSelf = weak_from_this(), work = std::move(work)]() mutable {
        DispatchQueue::main().async([weakSelf = std::move(weakSelf), work = std::move(work)] {
          if (auto self = weakSelf.lock()) work(*self);
        });
      });
}

void SKPaymentQueue::whenSaved(std::function<void()> work) {
  StoreFileWriter::shared().afterQueuedChanges(
      [work = std::move(work)]() mutable { DispatchQueue::main().async(std::move(work)); });
}

void SKPaymentQueue::deliverUpdated(const SKPaymentTransactions& transactions,
                                    const std::shared_ptr<SKPaymentTransactionObserver>& only) {
  // A null `only` means every live observer, snapshotted once, so an observer added during
  // delivery is not reached.
  const Observers targets = only ? Observers{only} : liveObservers();
  for (const auto& observer : targets) {
    // Checked again for each observer: one that finishes a transaction
    // keeps it from the observers after it.
    const SKPaymentTransactions listed = stillListed(transactions);
    // Stops as soon as none of the transactions is still open.
    if (listed.empty()) return;
    observer->updatedTransactions(*this, listed);
  }
}

// --- payments ----------------------------------------------------------------------

void SKPaymentQueue::addPayment(const SKPayment& payment) {
  auto transaction =
      std::make_shared<SKPaymentTransaction>(payment, store_->issueTransactionIdentifier());
  // The outcome is fixed now, in this order: payments not allowed come before an invalid product
  // or quantity, and only a valid payment takes the next scripted outcome. Example: quantity 11
  // fails with SKErrorPaymentInvalid (3) and leaves the scripted outcome for the next payment.
  if (!store_->canMakePayments()) {
    transaction->setPendingOutcome(PaymentOutcome::fail(SKErrorPaymentNotAllowed));
  } else if (!store_->product(payment.productIdentifier()) || payment.quantity() < 1 ||
             payment.quantity() > SKPayment::kMaximumQuantity) {
    logLine("SKPaymentQueue: payment for \"" + payment.productIdentifier() + "\" (quantity " +
            std::to_string(payment.quantity()) + ") is invalid; it will fail");
    transaction->setPendingOutcome(PaymentOutcome::fail(SKErrorPaymentInvalid));
  } else {
    transaction->setPendingOutcome(store_->takePaymentOutcome());
  }
  {
    std::lock_guard lock(mutex_);
    transactions_.push_back(transaction);
    // Saved while still Purchasing, so if the process ends before resolve, loadArchive schedules
    // the transaction again in the next run.
    persistLocked();
  }
  // Observers see the Purchasing state first, once it is saved; only then does the delay before
  // resolve begin.
  postWhenSaved([transaction](SKPaymentQueue& queue) {
    queue.deliverUpdated({transaction});
    queue.scheduleOutcome(transaction);
  });
}

void SKPaymentQueue::scheduleOutcome(const std::shared_ptr<SKPaymentTransaction>& transaction) {
  // The timer holds the transaction strongly and the queue weakly.
  DispatchQueue::main().after(store_->paymentDelay(), [weakSelf = weak_from_this(), transaction] {
    if (auto self = weakSelf.lock()) self->resolve(transaction);
  });
}

void SKPaymentQueue::resolve(const std::shared_ptr<SKPaymentTransaction>& transaction) {
  {
    std::lock_guard lock(mutex_);
    const bool listed =
        std::find(transactions_.begin(), transactions_.end(), transaction) != transactions_.end();
    // A transaction that was finished or already resolved is left alone, so resolving it a second
    // time changes nothing.
    if (!listed || transaction->transactionState() != State::Purchasing) return;
    // The state change and its save happen under one lock, so they go together.
    applyOutcomeLocked(*transaction, transaction->pendingOutcome());
    persistLocked();
  }
  // Reported once the purchase, its receipt and the list are on disk.
  postWhenSaved([transaction](SKPaymentQueue& queue) { queue.deliverUpdated({transaction}); });
}

void SKPaymentQueue::applyOutcomeLocked(SKPaymentTransaction& transaction, PaymentOutcome outcome) {
  switch (outcome.kind) {
    case PaymentOutcome::Kind::Cancel:
      transaction.markFailed(SKError::withCode(SKErrorPaymentCancelled));
      return;
    case PaymentOutcome::Kind::Fail:
      transaction.markFailed(SKError::withCode(outcome.errorCode));
      return;
    case PaymentOutcome::Kind::Defer:
      transaction.markDeferred();
      return;
    // Approve, NoReceipt and ReceiptLater all land here; the outcome is passed on so that the
    // store decides what happens to the receipt file.
    default: {
      // The store records the purchase (and its receipt) before the
      // transaction is reported purchased.
      const Date date = Scheduler::shared().now();
      // The store identifier becomes the record's transaction identifier.
      store_->recordPurchase(purchaseRecord(transaction, transaction.storeIdentifier(), date),
                             outcome);
      transaction.markPurchased(date);
    }
  }
}

void SKPaymentQueue::finishTransaction(const std::shared_ptr<SKPaymentTransaction>& transaction) {
  if (!transaction) {
    logLine("SKPaymentQueue: finishTransaction ignored: no transaction");
    return;
  }
  // Built before the lock is taken, for the log lines below.
  const std::string described = "transaction " + transaction->storeIdentifier() + " (" +
                                transaction->payment().productIdentifier() + ")";
  {
    std::lock_guard lock(mutex_);
    auto found = std::find(transactions_.begin(), transactions_.end(), transaction);
    if (found == transactions_.end()) {
      logLine("SKPaymentQueue: finishTransaction ignored: " + described +
              " is not in the queue (already finished)");
      return;
    }
    const State state = transaction->transactionState();
    // A transaction still Purchasing or Deferred stays listed, and its outcome still arrives
    // later.
    if (state == State::Purchasing || state == State::Deferred) {
      logLine("SKPaymentQueue: finishTransaction ignored: " + described + " is still " +
              std::string(transactionStateName(state)));
      return;
    }
    // Observers hear removedTransactions only after this save has been written.
    transactions_.erase(found);
    persistLocked();
  }
  postWhenSaved([transaction](SKPaymentQueue& queue) {
    for (const auto& observer : queue.liveObservers()) {
      observer->removedTransactions(queue, {transaction});
    }
  });
}

// --- restore -------------------------------------------------------------------------

void SKPaymentQueue::restoreCompletedTransactions() {
  // Two hops, first onto the main queue and then the store's payment delay, before runRestore; if
  // the queue is gone by then, nothing is restored.
  post([](SKPaymentQueue& queue) {
    DispatchQueue::main().after(queue.store_->paymentDelay(), [weakSelf = queue.weak_from_this()] {
      if (auto self = weakSelf.lock()) self->runRestore();
    });
  });
}

void SKPaymentQueue::runRestore() {
  // A scripted failure goes to every live observer, and nothing is added to the list.
  if (auto failure = store_->takeRestoreFailure()) {
    for (const auto& observer : liveObservers()) {
      observer->restoreCompletedTransactionsFailedWithError(*this, *failure);
    }
    return;
  }
  SKPaymentTransactions restored;
  const Date now = Scheduler::shared().now();
  // Each restorable purchase becomes a new Restored transaction with a fresh identifier and one
  // shared restore time; its original carries the first purchase's identifier and date.
  for (const PurchaseRecord& record : store_->restorablePurchases()) {
    auto original = std::make_shared<SKPaymentTransaction>(
        paymentOf(record), record.originalTransactionIdentifier, State::Purchased);
    original->markPurchased(record.originalPurchaseDate);
    auto transaction = std::make_shared<SKPaymentTransaction>(paymentOf(record),
                                                              store_->issueTransactionIdentifier(),
                                                              State::Restored, std::move(original));
    transaction->markRestored(now);
    restored.push_back(std::move(transaction));
  }
  auto report = [restored](SKPaymentQueue& queue) {
    queue.deliverUpdated(restored);
    for (const auto& observer : queue.liveObservers()) {
      observer->paymentQueueRestoreCompletedTransactionsFinished(queue);
    }
  };
  // With nothing to restore, observers get only the finished call, at once and without a receipt
  // refresh.
  if (restored.empty()) {
    report(*this);
    return;
  }
  // The receipt is refreshed before the restored transactions are listed and saved, so the report
  // waits for both writes.
  store_->refreshReceipt();
  {
    std::lock_guard lock(mutex_);
    transactions_.insert(transactions_.end(), restored.begin(), restored.end());
    persistLocked();
  }
  // Reported once the refreshed receipt and the list are on disk.
  postWhenSaved(std::move(report));
}

// --- simulator controls ---------------------------------------------------------------

std::size_t SKPaymentQueue::answerDeferred(std::string_view productIdentifier,
                                           PaymentOutcome outcome) {
  SKPaymentTransactions changed;
  {
    std::lock_guard lock(mutex_);
    for (const auto& transaction : transactions_) {
      // Matches on the product alone, so every deferred payment for that product gets the same
      // outcome.
      if (transaction->transactionState() != State::Deferred ||
          transaction->payment().productIdentifier() != productIdentifier) {
        continue;
      }
      applyOutcomeLocked(*transaction, outcome);
      changed.push_back(transaction);
    }
    if (!changed.empty()) persistLocked();
  }
  if (changed.empty()) return 0;
  StoreFileWriter::shared().flush();  // a control: reported at once, once on disk
  // Runs on the caller's thread, not on the main queue.
  deliverUpdated(changed);
  return changed.size();
}

std::size_t SKPaymentQueue::approveDeferredTransactions(std::string_view productIdentifier) {
  return answerDeferred(productIdentifier, PaymentOutcome::approve());
}

std::size_t SKPaymentQueue::declineDeferredTransactions(std::string_view productIdentifier) {
  // A decline fails with SKErrorPaymentNotAllowed (4) rather than being treated as a cancel.
  return answerDeferred(productIdentifier, PaymentOutcome::fail(SKErrorPaymentNotAllowed));
}

bool SKPaymentQueue::renewSubscription(std::string_view productIdentifier) {
  const auto product = store_->product(productIdentifier);
  const auto first = store_->firstPurchase(productIdentifier);
  // A renewal needs an auto-renewable product that the store holds a first purchase for.
  if (!product || product->type() != SKProductType::AutoRenewable || !first) {
    logLine("SKPaymentQueue: no renewal: \"" + std::string(productIdentifier) +
            "\" is not a subscription that was bought");
    return false;
  }
  // The original is rebuilt from the first purchase, so the renewal's record keeps that purchase's
  // identifier and date.
  auto original = std::make_shared<SKPaymentTransaction>(
      paymentOf(*first), first->originalTransactionIdentifier, State::Purchased);
  original->markPurchased(first->originalPurchaseDate);
  auto renewal = std::make_shared<SKPaymentTransaction>(paymentOf(*first),
                                                        store_->issueTransactionIdentifier(),
                                                        State::Purchasing, std::move(original));
  {
    std::lock_guard lock(mutex_);
    // Approved straight away: the store records it and it is marked purchased, with no payment
    // delay and no scripted outcome taken.
    applyOutcomeLocked(*renewal, PaymentOutcome::approve());
    transactions_.push_back(renewal);
    persistLocked();
  }
  StoreFileWriter::shared().flush();  // a control: reported at once, once on disk
  deliverUpdated({renewal});
  return true;
}

}  // namespace platform::storekit
