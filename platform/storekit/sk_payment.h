// A payment request (SKPayment) and its mutable form (SKMutablePayment):
// which product, how many units, and the application's user name for the
// payment (an opaque text the store hands back with the transaction).
// Plain values; the queue keeps its own copy of each payment it is given.
#pragma once

#include <string>

#include "platform/storekit/sk_product.h"

namespace platform::storekit {

class SKPayment {
 public:
  // paymentWithProduct: - one unit, no user name.
  static SKPayment paymentWithProduct(const SKProduct& product);

  SKPayment() = default;

  const std::string& productIdentifier() const { return productIdentifier_; }
  // The store accepts 1 to kMaximumQuantity.
  long quantity() const { return quantity_; }
  // Empty when none was set.
  const std::string& applicationUsername() const { return applicationUsername_; }

  static constexpr long kMaximumQuantity = 10;

  bool operator==(const SKPayment&) const = default;

 protected:
  std::string productIdentifier_;
  long quantity_ = 1;
  std::string applicationUsername_;
};

class SKMutablePayment : public SKPayment {
 public:
  static SKMutablePayment paymentWithProduct(const SKProduct& product);

  SKMutablePayment() = default;

  void setProductIdentifier(std::string productIdentifier) {
    productIdentifier_ = std::move(productIdentifier);
  }
  void setQuantity(long quantity) { quantity_ = quantity; }
  void setApplicationUsername(std::string applicationUsername) {
    applicationUsername_ = std::move(applicationUsername);
  }
};

}  // namespace platform::storekit
