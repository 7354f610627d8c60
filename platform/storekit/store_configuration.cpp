#include "platform/storekit/store_configuration.h"

#include <set>
#include <utility>

#include "platform/foundation/bundle.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"

namespace platform::storekit {

namespace {

class Reader {
 public:
  explicit Reader(StoreConfiguration& config) : config_(config) {}

  void problem(std::string text) {
    logLine("StoreKit configuration: " + text);
    config_.problems.push_back(std::move(text));
  }

  std::string optionalString(const Dictionary& entry, std::string_view key,
                             const std::string& where) {
    const Value* value = entry.get(key);
    if (!value) return {};
    if (const std::string* text = value->asString()) return *text;
    problem(where + ": " + std::string(key) + " is not a string; ignored");
    return {};
  }

  void readProduct(const Value& item, std::size_t index, std::set<std::string>& seen) {
    const std::string where = "product " + std::to_string(index);
    const Dictionary* entry = item.asDictionary();
    if (!entry) return problem(where + " is not a dictionary; skipped");
    const Value* idValue = entry->get("ProductIdentifier");
    const std::string* id = idValue ? idValue->asString() : nullptr;
    if (!id || id->empty()) return problem(where + " has no ProductIdentifier; skipped");
    const std::string named = where + " (" + *id + ")";
    if (!seen.insert(*id).second) return problem(named + " is listed twice; skipped");
    const Value* priceValue = entry->get("Price");
    const std::string* priceText = priceValue ? priceValue->asString() : nullptr;
    auto price = priceText ? DecimalNumber::fromString(*priceText) : std::nullopt;
    if (!price)
      return problem(named + ": Price must be a decimal string such as \"0.99\"; skipped");
    std::optional<SKProductType> type = SKProductType::Consumable;
    if (entry->contains("Type")) type = productTypeFromName(optionalString(*entry, "Type", named));
    if (!type) return problem(named + ": unknown Type; skipped");
    std::string localeId = optionalString(*entry, "PriceLocale", named);
    if (localeId.empty()) localeId = "en_US";
    config_.products.emplace_back(*id, optionalString(*entry, "LocalizedTitle", named),
                                  optionalString(*entry, "LocalizedDescription", named), *price,
                                  Locale::fromIdentifier(localeId), *type);
  }

  void readProducts(const Dictionary& top) {
    const Value* products = top.get("Products");
    if (!products) return;
    const Array* list = products->asArray();
    if (!list) return problem("Products is not an array; no products");
    std::set<std::string> seen;
    for (std::size_t i = 0; i < list->size(); ++i) readProduct((*list)[i], i, seen);
  }

  std::optional<PaymentOutcome> outcome(const Value& value, const std::string& where) {
    const std::string* text = value.asString();
    auto parsed = text ? PaymentOutcome::parse(*text) : std::nullopt;
    if (!parsed)
      problem(where +
              " is not an outcome (approve, cancel, fail:<code>, defer, "
              "no-receipt, receipt-later); ignored");
    return parsed;
  }

  void readSettings(const Dictionary& top) {
    if (const Value* v = top.get("CanMakePayments")) {
      if (v->isBool())
        config_.canMakePayments = *v->asBool();
      else
        problem("CanMakePayments is not a boolean; ignored");
    }
    if (const Value* v = top.get("PaymentDelay")) {
      if (v->isNumber() && !v->isBool() && v->doubleValue() >= 0)
        config_.paymentDelay = v->doubleValue();
      else
        problem("PaymentDelay is not a number of seconds; ignored");
    }
    if (const Value* v = top.get("ReceiptBaseSize")) {
      if (v->isInteger() && v->integerValue() >= 0 && v->integerValue() <= (1 << 24)) {
        config_.receiptBaseSize = static_cast<std::size_t>(v->integerValue());
      } else {
        problem("ReceiptBaseSize is not an integer from 0 to 16777216; ignored");
      }
    }
    if (const Value* v = top.get("DefaultOutcome")) {
      if (auto parsed = outcome(*v, "DefaultOutcome")) config_.defaultOutcome = *parsed;
    }
    if (const Value* v = top.get("ScriptedOutcomes")) {
      const Array* list = v->asArray();
      if (!list) return problem("ScriptedOutcomes is not an array; ignored");
      for (std::size_t i = 0; i < list->size(); ++i) {
        auto parsed = outcome((*list)[i], "ScriptedOutcomes item " + std::to_string(i));
        if (parsed) config_.scriptedOutcomes.push_back(*parsed);
      }
    }
  }

 private:
  StoreConfiguration& config_;
};

}  // namespace

StoreConfiguration StoreConfiguration::fromValue(const Value& plist) {
  StoreConfiguration config;
  Reader reader(config);
  const Dictionary* top = plist.asDictionary();
  if (!top) {
    reader.problem("the top level is not a dictionary; no products");
    return config;
  }
  reader.readSettings(*top);
  reader.readProducts(*top);
  return config;
}

StoreConfiguration StoreConfiguration::load(const std::filesystem::path& path) {
  auto value = plist::readFile(path);
  if (!value) {
    StoreConfiguration config;
    Reader(config).problem(path.string() + " is missing or not a property list; no products");
    return config;
  }
  return fromValue(*value);
}

StoreConfiguration StoreConfiguration::fromMainBundle() {
  auto path = Bundle::main().pathForResource(kResourceName, "");
  if (!path) {
    logLine(std::string("StoreKit: the main bundle has no ") + kResourceName +
            "; the store sells nothing");
    return {};
  }
  return load(*path);
}

}  // namespace platform::storekit
