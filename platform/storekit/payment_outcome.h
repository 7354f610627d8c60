// What the simulated store does with a payment once the payment sheet has
// been up for the configured delay. Tests and the demo script outcomes.
//
//   approve        purchased; the receipt file gains the purchase
//   cancel         failed with SKErrorPaymentCancelled (2)
//   fail:<code>    failed with that error code ("fail:0", "fail:5")
//   defer          deferred (Ask to Buy) until approved or declined
//   no-receipt     purchased, but there is no receipt file afterwards
//   receipt-later  purchased; the receipt file is missing until the next
//                  start of the store (the next process run)
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::storekit {

struct PaymentOutcome {
  enum class Kind { Approve, Cancel, Fail, Defer, NoReceipt, ReceiptLater };

  Kind kind = Kind::Approve;
  long errorCode = 0;  // Fail only

  static PaymentOutcome approve() { return {Kind::Approve}; }
  static PaymentOutcome cancel() { return {Kind::Cancel}; }
  static PaymentOutcome fail(long code) { return {Kind::Fail, code}; }
  static PaymentOutcome defer() { return {Kind::Defer}; }
  static PaymentOutcome noReceipt() { return {Kind::NoReceipt}; }
  static PaymentOutcome receiptLater() { return {Kind::ReceiptLater}; }

  // The names above; empty for anything else ("fail:" needs an integer code).
  static std::optional<PaymentOutcome> parse(std::string_view text);
  std::string name() const;

  // The payment ends purchased (with or without a receipt).
  bool purchases() const;

  bool operator==(const PaymentOutcome&) const = default;
};

}  // namespace platform::storekit
