// A payment's way through the store (SKPaymentTransaction). The payment
// queue creates transactions and moves them from state to state on the main
// thread; every getter may be called from any thread (the changing fields
// sit behind the transaction's own mutex).
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"
#include "platform/storekit/payment_outcome.h"
#include "platform/storekit/sk_error.h"
#include "platform/storekit/sk_payment.h"

namespace platform::storekit {

// SKPaymentTransactionState, with the phone platform's values.
enum class SKPaymentTransactionState {
  Purchasing = 0,  // the payment sheet is up
  Purchased = 1,   // paid; the receipt has it (unless a script says otherwise)
  Failed = 2,      // cancelled or refused; error() says why
  Restored = 3,    // an earlier purchase brought back by a restore
  Deferred = 4,    // waiting for someone else's approval (Ask to Buy)
};

// "purchasing", "purchased", "failed", "restored", "deferred".
std::string_view transactionStateName(SKPaymentTransactionState state);
std::optional<SKPaymentTransactionState> transactionStateFromName(std::string_view name);

class SKPaymentTransaction {
 public:
  // Made by the payment queue (and its archive). `identifier` is assigned
  // when the payment is added; the getter shows it once the transaction is
  // purchased or restored, as the store does.
  SKPaymentTransaction(SKPayment payment, std::string identifier,
                       SKPaymentTransactionState state = SKPaymentTransactionState::Purchasing,
                       std::shared_ptr<const SKPaymentTransaction> originalTransaction = nullptr);

  SKPaymentTransaction(const SKPaymentTransaction&) = delete;
  SKPaymentTransaction& operator=(const SKPaymentTransaction&) = delete;

  SKPaymentTransactionState transactionState() const;
  const SKPayment& payment() const { return payment_; }
  // Empty unless the state is purchased or restored.
  std::string transactionIdentifier() const;
  // When the store charged (purchased) or restored; absent before.
  std::optional<Date> transactionDate() const;
  // The first purchase behind a restored transaction or a subscription
  // renewal; null for a plain purchase.
  const std::shared_ptr<const SKPaymentTransaction>& originalTransaction() const {
    return originalTransaction_;
  }
  // Set only when the state is failed.
  std::optional<SKError> error() const;

 private:
  friend class SKPaymentQueue;
  friend class TransactionArchive;

  // The identifier whatever the state (the store's own bookkeeping).
  const std::string& storeIdentifier() const { return identifier_; }
  PaymentOutcome pendingOutcome() const;
  void setPendingOutcome(PaymentOutcome outcome);
  void markPurchased(Date date);
  void markRestored(Date date);
  void markFailed(SKError error);
  void markDeferred();
  // What a saved transaction brings back from disk.
  void setSavedFields(std::optional<Date> date, std::optional<SKError> error);

  const SKPayment payment_;
  const std::string identifier_;
  const std::shared_ptr<const SKPaymentTransaction> originalTransaction_;

  mutable std::mutex mutex_;
  SKPaymentTransactionState state_;
  std::optional<Date> date_;
  std::optional<SKError> error_;
  // What the store does with a purchasing transaction when the sheet closes.
  PaymentOutcome outcome_;
};

}  // namespace platform::storekit
