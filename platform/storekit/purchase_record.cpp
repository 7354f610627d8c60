/*
 * Converts a PurchaseRecord to the dictionary used for a receipt's in_app entry and back again,
 * with fromValue checking each field's presence and type.
 */
#include "platform/storekit/purchase_record.h"

namespace platform::storekit {

Dictionary PurchaseRecord::toDictionary() const {
  return Dictionary{
      {"transaction_id", transactionIdentifier},
      {"original_transaction_id", originalTransactionIdentifier},
      {"product_id", productIdentifier},
      {"quantity", quantity},
      {"application_username", applicationUsername},
      {"purchase_date", purchaseDate},
      {"original_purchase_date", originalPurchaseDate},
  };
}

std::optional<PurchaseRecord> PurchaseRecord::fromValue(const Value& value) {
  // Both helpers give null for a missing key and for a field of another type, so the single check
  // below covers both cases.
  const auto text = [&](std::string_view key) -> const std::string* {
    const Value* field = value.get(key);
    return field ? field->asString() : nullptr;
  };
  const auto date = [&](std::string_view key) -> const Date* {
    const Value* field = value.get(key);
    return field ? field->asDate() : nullptr;
  };
  const std::string* id = text("transaction_id");
  const std::string* originalId = text("original_transaction_id");
  const std::string* product = text("product_id");
  const Value* quantity = value.get("quantity");
  const Date* purchased = date("purchase_date");
  const Date* originallyPurchased = date("original_purchase_date");
  // Both transaction identifiers must be non-empty, but product_id may be an empty string, and
  // quantity only has to be an integer.
  if (!id || id->empty() || !originalId || originalId->empty() || !product || !quantity ||
      !quantity->isInteger() || !purchased || !originallyPurchased) {
    return std::nullopt;
  }
  // application_username is optional: a missing or non-text field gives an empty name, the same
  // empty name toDictionary writes when none was set.
  const std::string* name = text("application_username");
  return PurchaseRecord{*id,
                        *originalId,
                        *product,
                        static_cast<long>(quantity->integerValue()),
                        name ? *name : std::string(),
                        *purchased,
                        *originallyPurchased};
}

}  // namespace platform::storekit
