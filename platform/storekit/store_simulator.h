// The simulated store behind the payment queue and product requests: the
// stand-in for the store's servers. It holds the products and settings
// (store_configuration.h), the scripted outcomes, every purchase made so far
// and the receipt file.
//
// Its state lives in the sandbox (Library/StoreKit): "store.plist" holds the
// purchases, the next transaction number and whether a withheld receipt is
// due; "sandboxReceipt" is the receipt. Both are written behind the caller
// on the I/O queue (store_file_writer.h): to a temporary file, renamed into
// place, mode 0600. Reads through the store see a write still queued.
//
// Creating a store is its start: a receipt withheld by "receipt-later" is
// written then (the start waits for it). A test simulates the next process run by creating a fresh
// store (and payment queue) over the same directory
// (SKPaymentQueue::resetDefaultQueueForTesting()).
//
// Every member may be called from any thread.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/storekit/payment_outcome.h"
#include "platform/storekit/purchase_record.h"
#include "platform/storekit/sk_error.h"
#include "platform/storekit/sk_product.h"
#include "platform/storekit/store_configuration.h"

namespace platform::storekit {

class StoreSimulator {
 public:
  // The process's store, created on first use over defaultDirectory() with
  // the main bundle's configuration.
  static std::shared_ptr<StoreSimulator> shared();
  // Forgets the process's store; the next shared() starts a new one from the
  // files (a new process run). Use SKPaymentQueue::resetDefaultQueueForTesting(),
  // which also forgets the default queue.
  static void resetSharedForTesting();
  // The sandbox's Library/StoreKit.
  static std::filesystem::path defaultDirectory();

  StoreSimulator(std::filesystem::path directory, StoreConfiguration configuration);
  StoreSimulator(const StoreSimulator&) = delete;
  StoreSimulator& operator=(const StoreSimulator&) = delete;

  const std::filesystem::path& directory() const { return directory_; }
  std::filesystem::path receiptPath() const;

  // --- products and settings ------------------------------------------------
  // Replaces products, settings and the outcome script.
  void configure(StoreConfiguration configuration);
  std::vector<SKProduct> products() const;
  std::optional<SKProduct> product(std::string_view productIdentifier) const;
  bool canMakePayments() const;
  void setCanMakePayments(bool canMakePayments);
  // How long a payment sheet stays up before its outcome, and how long a
  // restore takes (scheduler clock).
  Seconds paymentDelay() const;
  void setPaymentDelay(Seconds delay);
  void setReceiptBaseSize(std::size_t bytes);

  // --- scripts ----------------------------------------------------------------
  // The outcomes of the next payments, in order; then the default outcome.
  void scriptPaymentOutcome(PaymentOutcome outcome);
  void setDefaultOutcome(PaymentOutcome outcome);
  PaymentOutcome takePaymentOutcome();
  // The next product request fails with this error.
  void scriptProductsRequestFailure(SKError error);
  std::optional<SKError> takeProductsRequestFailure();
  // The next restore fails with this error.
  void scriptRestoreFailure(SKError error);
  std::optional<SKError> takeRestoreFailure();

  // --- purchases (the payment queue's side) -----------------------------------
  // "1000000000000001", "1000000000000002", ... never repeated in a sandbox.
  std::string issueTransactionIdentifier();
  // Remembers a purchase (once per transaction identifier) and updates the
  // receipt as the outcome says: approve writes it, no-receipt removes it,
  // receipt-later removes it until the next start. The files are written
  // behind (a failure there is logged); false when the store's state could
  // not even be encoded (the purchase is still remembered in memory).
  bool recordPurchase(const PurchaseRecord& purchase, PaymentOutcome outcome);
  // A restore refreshes the receipt: it lists every purchase again.
  void refreshReceipt();
  // A receipt-refresh request (sk_receipt_refresh_request.h): refreshes the
  // receipt, or fails with the error scripted for it (and always while a
  // receipt-later receipt waits for the next start). Counted.
  std::optional<SKError> answerReceiptRefresh();
  void scriptReceiptRefreshFailure(SKError error);
  std::size_t receiptRefreshRequests() const;
  std::vector<PurchaseRecord> purchases() const;
  // Purchases of non-consumables and subscriptions (renewals included), oldest first.
  std::vector<PurchaseRecord> restorablePurchases() const;
  // The first purchase of a product (what a subscription renews), if any.
  std::optional<PurchaseRecord> firstPurchase(std::string_view productIdentifier) const;
  bool isReceiptPending() const;
  // The receipt's bytes as the app reads them at receiptPath(), a write the
  // store has queued included; null when there is no receipt.
  std::optional<Bytes> receiptData() const;

 private:
  void loadStateLocked();
  bool saveStateLocked();
  bool writeReceiptLocked();
  void removeReceiptLocked();

  const std::filesystem::path directory_;
  mutable std::mutex mutex_;
  StoreConfiguration config_;
  std::deque<PaymentOutcome> paymentScript_;
  std::deque<SKError> requestFailures_;
  std::deque<SKError> restoreFailures_;
  std::deque<SKError> receiptRefreshFailures_;
  std::size_t receiptRefreshRequests_ = 0;
  std::vector<PurchaseRecord> purchases_;
  unsigned long long nextTransactionNumber_ = 1;
  bool receiptPending_ = false;
};

}  // namespace platform::storekit
