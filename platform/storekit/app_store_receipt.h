// The App Store receipt stand-in: the bytes the store keeps in the app's
// sandbox at the receipt URL, for the app to send (as Base64) to its
// server. It is a binary property list:
//
//   bundle_id    the main bundle's identifier
//   receipt_type "ProductionSandbox"
//   in_app       one dictionary per purchase, oldest first (purchase_record.h)
//   signature    opaque bytes standing in for the signature and certificates
//
// The receipt grows with every purchase; the signature block's size is a
// store setting, so tests can make receipts of any size (over 8 KiB).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/storekit/purchase_record.h"

namespace platform::storekit {

class AppStoreReceipt {
 public:
  static Bytes build(const std::string& bundleIdentifier,
                     const std::vector<PurchaseRecord>& purchases, std::size_t signatureSize);
  // The purchases a receipt lists; empty when the bytes are not a receipt.
  static std::optional<std::vector<PurchaseRecord>> purchases(const Bytes& receipt);
};

// The main bundle's appStoreReceiptURL: where the store keeps the receipt
// (in the sandbox, Library/StoreKit/sandboxReceipt). The file may be
// missing: before the first purchase, or when a script withholds it.
std::filesystem::path appStoreReceiptURL();
// The receipt's bytes as a read of appStoreReceiptURL() gives them, a write
// the store has queued included; null when there is no receipt.
std::optional<Bytes> appStoreReceiptData();

}  // namespace platform::storekit
