// A product as the store describes it (SKProduct): identifier, localised
// title and description, price and the locale the price is given in.
// Immutable; copies are cheap enough to pass by value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/locale.h"
#include "platform/storekit/decimal_number.h"

namespace platform::storekit {

// How the store sells a product; decides what a restore brings back
// (non-consumables and auto-renewable subscriptions) and what can renew.
enum class SKProductType { Consumable, NonConsumable, AutoRenewable, NonRenewing };

// "Consumable", "NonConsumable", "AutoRenewable", "NonRenewing".
std::string_view productTypeName(SKProductType type);
std::optional<SKProductType> productTypeFromName(std::string_view name);

class SKProduct {
 public:
  SKProduct(std::string productIdentifier, std::string localizedTitle,
            std::string localizedDescription, DecimalNumber price, Locale priceLocale,
            SKProductType type = SKProductType::Consumable);

  const std::string& productIdentifier() const { return productIdentifier_; }
  const std::string& localizedTitle() const { return localizedTitle_; }
  const std::string& localizedDescription() const { return localizedDescription_; }
  const DecimalNumber& price() const { return price_; }
  // Its currencyCode() and currencySymbol() say how the price is shown.
  const Locale& priceLocale() const { return priceLocale_; }
  SKProductType type() const { return type_; }
  // Whether a restore brings purchases of this product back.
  bool isRestorable() const;

  // The object's own description, as "%@" prints it:
  // <SKProduct: com.example.gold100 0.99 USD "100 Gold">
  std::string description() const;

 private:
  std::string productIdentifier_;
  std::string localizedTitle_;
  std::string localizedDescription_;
  DecimalNumber price_;
  Locale priceLocale_;
  SKProductType type_;
};

}  // namespace platform::storekit
