// Scaffolding for the purchase tests: records of a given receipt size, the
// account-service client pointed at the scripted transport, and readers for
// what a request carried and what the keychain item holds.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/crypto/crypto.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/json.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/value.h"
#include "platform/security/keychain.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/config/sdk_settings.h"
#include "sdk/core/net/net_transport.h"
#include "sdk/core/session/data_cipher.h"
#include "sdk/purchases/orvels_iap_transaction.h"
#include "sdk/purchases/receipt_history_store.h"
#include "tests/support/product_code.h"
#include "tests/support/request_parameters.h"
#include "tests/support/test_bundle.h"

namespace purchases_test {

inline constexpr const char* kProductCode = test_support::kProductCode;

// A receipt text of `size` Base64 characters, different per `seed`.
inline std::string receiptText(std::size_t size, char seed = 'A') {
  std::string text;
  text.reserve(size);
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < size; ++i) text += alphabet[(i * 7 + seed) % alphabet.size()];
  return text;
}

// A completed purchase's record with a receipt over 8 KiB.
inline sdk::OrvelsIAPTransaction record(std::string orderId, std::string transactionId,
                                        char seed = 'A') {
  sdk::OrvelsIAPTransaction record;
  record.orderId = std::move(orderId);
  record.transactionIdentifier = std::move(transactionId);
  record.transctionReceipt = receiptText(9 * 1024, seed);
  record.buyTimeStr = "787000000.000000";
  return record;
}

inline const platform::security::GenericPassword kHistoryItem{sdk::ReceiptHistoryStore::kItemKey,
                                                              sdk::ReceiptHistoryStore::kItemKey};

// The raw data of the history item (nothing when it cannot be read).
inline std::optional<platform::Bytes> rawHistoryItem() {
  platform::Bytes data;
  if (platform::security::Keychain::shared().copyData(kHistoryItem, &data) !=
      platform::security::KeychainStatus::Success) {
    return std::nullopt;
  }
  return data;
}

// Points the account-service client at an address nobody answers (every
// request goes to the transport the test sets) and sets the product code.
inline void useScriptedService() {
  const test_support::TestBundle bundle(test_support::TestBundle::Start::Kept);
  bundle.info({});
  bundle.style({{"mainurl", "http://127.0.0.1:9/"}});
  sdk::OrvelProduct::sharedInstance().setProductID(kProductCode);
}

using test_support::requestParameters;

}  // namespace purchases_test
