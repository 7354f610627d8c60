/*
 * Maps product types to and from their names, and implements SKProduct's construction,
 * restorability and printed description. Both name lookups scan the same four-entry table linearly
 * and match text exactly.
 */
#include "platform/storekit/sk_product.h"

#include <array>
#include <utility>

namespace platform::storekit {

namespace {

constexpr std::array<std::pair<SKProductType, std::string_view>, 4> kTypeNames = {{
    {SKProductType::Consumable, "Consumable"},
    {SKProductType::NonConsumable, "NonConsumable"},
    {SKProductType::AutoRenewable, "AutoRenewable"},
    {SKProductType::NonRenewing, "NonRenewing"},
}};

}  // namespace

std::string_view productTypeName(SKProductType type) {
  for (const auto& [value, name] : kTypeNames) {
    if (value == type) return name;
  }
  // A value outside the four listed enumerators prints as Consumable.
  return "Consumable";
}

std::optional<SKProductType> productTypeFromName(std::string_view name) {
  for (const auto& [value, text] : kTypeNames) {
    if (text == name) return value;
  }
  return std::nullopt;
}

SKProduct::SKProduct(std::string productIdentifier, std::string localizedTitle,
                     std::string localizedDescription, DecimalNumber price, Locale priceLocale,
                     SKProductType type)
    : productIdentifier_(std::move(productIdentifier)),
      localizedTitle_(std::move(localizedTitle)),
      localizedDescription_(std::move(localizedDescription)),
      price_(std::move(price)),
      priceLocale_(std::move(priceLocale)),
      type_(type) {}

// Only NonConsumable and AutoRenewable return true; Consumable and NonRenewing return false.
bool SKProduct::isRestorable() const {
  return type_ == SKProductType::NonConsumable || type_ == SKProductType::AutoRenewable;
}

// A locale with no currency code leaves an empty field, so the price is followed by two spaces, as
// in 0.99  "100 Gold".
std::string SKProduct::description() const {
  return "<SKProduct: " + productIdentifier_ + " " + price_.description() + " " +
         priceLocale_.currencyCode().value_or("") + " \"" + localizedTitle_ + "\">";
}

}  // namespace platform::storekit
