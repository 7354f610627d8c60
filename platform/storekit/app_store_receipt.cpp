/*
 * Builds receipt bytes as a binary property list from a bundle id and purchase records, and reads
 * the purchases back out of such bytes. The signature entry is filler from signatureBlock, seeded
 * with the purchase count. The two free functions forward to the shared StoreSimulator, which owns
 * the receipt file.
 */
#include "platform/storekit/app_store_receipt.h"

#include <cstdint>

#include "platform/foundation/property_list.h"
#include "platform/storekit/store_simulator.h"

namespace platform::storekit {

namespace {

// Deterministic filler: the same purchases give the same receipt bytes.
Bytes signatureBlock(std::size_t size, std::uint32_t seed) {
  Bytes bytes(size);
  // The seed is mixed in once; then each byte takes the low 8 bits of a shift-and-xor step. A seed
  // of 0 (no purchases) still starts from a nonzero state because of the added constant.
  std::uint32_t state = seed * 2654435761u + 0x9e3779b9u;
  for (auto& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<std::uint8_t>(state);
  }
  return bytes;
}

}  // namespace

Bytes AppStoreReceipt::build(const std::string& bundleIdentifier,
                             const std::vector<PurchaseRecord>& purchases,
                             std::size_t signatureSize) {
  Array inApp;
  // in_app keeps the order the purchases are given in.
  for (const auto& purchase : purchases) inApp.emplace_back(purchase.toDictionary());
  Dictionary receipt{
      {"bundle_id", bundleIdentifier},
      {"receipt_type", "ProductionSandbox"},
      {"in_app", std::move(inApp)},
      {"signature", signatureBlock(signatureSize, static_cast<std::uint32_t>(purchases.size()))},
  };
  return plist::writeBinary(receipt);
}

std::optional<std::vector<PurchaseRecord>> AppStoreReceipt::purchases(const Bytes& receipt) {
  auto value = plist::read(receipt);
  // Bytes that don't parse, or that lack an array under in_app, give nullopt; a receipt with no
  // purchases gives an empty list instead.
  const Value* inApp = value ? value->get("in_app") : nullptr;
  if (!inApp || !inApp->isArray()) return std::nullopt;
  std::vector<PurchaseRecord> list;
  for (const Value& item : *inApp->asArray()) {
    auto record = PurchaseRecord::fromValue(item);
    // A single malformed entry rejects the whole receipt rather than being skipped.
    if (!record) return std::nullopt;
    list.push_back(std::move(*record));
  }
  return list;
}

std::filesystem::path appStoreReceiptURL() {
  return StoreSimulator::shared()->receiptPath();
}

std::optional<Bytes> appStoreReceiptData() {
  return StoreSimulator::shared()->receiptData();
}

}  // namespace platform::storekit
