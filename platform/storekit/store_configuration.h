// The simulated store's settings and products, read from a property list.
//
// The host's main bundle carries it as "StoreKitConfiguration.plist" (XML or
// binary). Its top level is a dictionary; every key is optional:
//
//   Products          array of dictionaries, one per product:
//                       ProductIdentifier     string, required, unique
//                       Price                 string in plain decimal ("0.99"), required
//                       PriceLocale           string, locale identifier with the currency
//                                             ("en_US@currency=USD"); default "en_US"
//                       LocalizedTitle        string
//                       LocalizedDescription  string
//                       Type                  "Consumable" (default), "NonConsumable",
//                                             "AutoRenewable" or "NonRenewing"
//   CanMakePayments   boolean, default true
//   PaymentDelay      number, seconds the payment sheet stays up before the
//                     outcome (also a restore's duration); default 1
//   ReceiptBaseSize   integer, bytes of the receipt's signature block; default
//                     4096 (each purchase adds its own entry on top)
//   DefaultOutcome    string, the outcome of unscripted payments (see
//                     payment_outcome.h); default "approve"
//   ScriptedOutcomes  array of strings, the outcomes of the next payments, in order
//
// Bad input is reported, never fatal: a malformed product or outcome is
// skipped (the rest is kept), a missing or unreadable file gives the
// defaults with no products. Each problem is logged as one line starting
// with "StoreKit configuration: ".
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/value.h"
#include "platform/storekit/payment_outcome.h"
#include "platform/storekit/sk_product.h"

namespace platform::storekit {

struct StoreConfiguration {
  static constexpr const char* kResourceName = "StoreKitConfiguration.plist";

  std::vector<SKProduct> products;
  bool canMakePayments = true;
  Seconds paymentDelay = 1.0;
  std::size_t receiptBaseSize = 4096;
  PaymentOutcome defaultOutcome = PaymentOutcome::approve();
  std::vector<PaymentOutcome> scriptedOutcomes;
  // What was wrong with the input (the logged lines, without the prefix).
  std::vector<std::string> problems;

  static StoreConfiguration fromValue(const Value& plist);
  static StoreConfiguration load(const std::filesystem::path& path);
  // The main bundle's file; the defaults (no products) when it has none.
  static StoreConfiguration fromMainBundle();
};

}  // namespace platform::storekit
