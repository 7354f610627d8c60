/*
 * Maps transaction states to and from their lowercase names, and implements the transaction's
 * getters and state changes. Every getter and every mark or set call holds the transaction's own
 * mutex for its whole read or write. This lets the queue change a transaction on the main thread
 * while other threads read it. Each mark call changes the state and its date or error under a
 * single lock.
 */
#include "platform/storekit/sk_payment_transaction.h"

#include <array>
#include <utility>

namespace platform::storekit {

namespace {

using State = SKPaymentTransactionState;

// Both lookups share this table, and names are matched exactly, so case matters.
constexpr std::array<std::pair<State, std::string_view>, 5> kStateNames = {{
    {State::Purchasing, "purchasing"},
    {State::Purchased, "purchased"},
    {State::Failed, "failed"},
    {State::Restored, "restored"},
    {State::Deferred, "deferred"},
}};

}  // namespace

std::string_view transactionStateName(SKPaymentTransactionState state) {
  for (const auto& [value, name] : kStateNames) {
    if (value == state) return name;
  }
  // A value outside the five listed enumerators, such as a cast from 7, prints as purchasing.
  return "purchasing";
}

std::optional<SKPaymentTransactionState> transactionStateFromName(std::string_view name) {
  for (const auto& [value, text] : kStateNames) {
    if (text == name) return value;
  }
  // Unknown or differently cased text, such as "Purchased", yields nullopt.
  return std::nullopt;
}

SKPaymentTransaction::SKPaymentTransaction(
    SKPayment payment, std::string identifier, SKPaymentTransactionState state,
    std::shared_ptr<const SKPaymentTransaction> originalTransaction)
    : payment_(std::move(payment)),
      identifier_(std::move(identifier)),
      originalTransaction_(std::move(originalTransaction)),
      state_(state) {}

SKPaymentTransactionState SKPaymentTransaction::transactionState() const {
  std::lock_guard lock(mutex_);
  return state_;
}

std::string SKPaymentTransaction::transactionIdentifier() const {
  std::lock_guard lock(mutex_);
  // Purchasing, failed and deferred transactions return an empty string even though identifier_ is
  // set; storeIdentifier() returns it in every state.
  const bool shown = state_ == State::Purchased || state_ == State::Restored;
  return shown ? identifier_ : std::string();
}

std::optional<Date> SKPaymentTransaction::transactionDate() const {
  std::lock_guard lock(mutex_);
  return date_;
}

std::optional<SKError> SKPaymentTransaction::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

PaymentOutcome SKPaymentTransaction::pendingOutcome() const {
  std::lock_guard lock(mutex_);
  return outcome_;
}

void SKPaymentTransaction::setPendingOutcome(PaymentOutcome outcome) {
  std::lock_guard lock(mutex_);
  outcome_ = outcome;
}

void SKPaymentTransaction::markPurchased(Date date) {
  std::lock_guard lock(mutex_);
  state_ = State::Purchased;
  date_ = date;
  error_.reset();
}

void SKPaymentTransaction::markRestored(Date date) {
  std::lock_guard lock(mutex_);
  state_ = State::Restored;
  date_ = date;
  error_.reset();
}

// date_ is left as it was; only the state and error change.
void SKPaymentTransaction::markFailed(SKError error) {
  std::lock_guard lock(mutex_);
  state_ = State::Failed;
  error_ = std::move(error);
}

void SKPaymentTransaction::markDeferred() {
  std::lock_guard lock(mutex_);
  state_ = State::Deferred;
}

// Overwrites both date and error with the loaded values without touching the state, which the
// constructor already set.
void SKPaymentTransaction::setSavedFields(std::optional<Date> date, std::optional<SKError> error) {
  std::lock_guard lock(mutex_);
  date_ = date;
  error_ = std::move(error);
}

}  // namespace platform::storekit
