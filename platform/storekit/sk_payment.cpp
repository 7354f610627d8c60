/*
 * Builds one-unit payments for a product; the plain form is sliced from the mutable one, so both
 * start identical.
 */
#include "platform/storekit/sk_payment.h"

namespace platform::storekit {

SKPayment SKPayment::paymentWithProduct(const SKProduct& product) {
  return SKMutablePayment::paymentWithProduct(product);
}

SKMutablePayment SKMutablePayment::paymentWithProduct(const SKProduct& product) {
  SKMutablePayment payment;
  payment.setProductIdentifier(product.productIdentifier());
  return payment;
}

}  // namespace platform::storekit
