// One purchase as the simulated store remembers it: what its receipt lists
// and what a restore brings back. Renewals of a subscription point at the
// first purchase through the original identifier and date.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace platform::storekit {

struct PurchaseRecord {
  std::string transactionIdentifier;
  std::string
      originalTransactionIdentifier;  // the same as transactionIdentifier for a first purchase
  std::string productIdentifier;
  long quantity = 1;
  std::string applicationUsername;
  Date purchaseDate;
  Date originalPurchaseDate;

  Dictionary toDictionary() const;
  // Empty when an identifier is missing or a field has the wrong type.
  static std::optional<PurchaseRecord> fromValue(const Value& value);

  bool operator==(const PurchaseRecord&) const = default;
};

}  // namespace platform::storekit
