/*
 * Converts between a server order number and the text the store payment carries as its user name,
 * and keeps each product's latest order number encrypted in the user defaults.
 * handleOrderNoToUUIDString and orderNoFromUUIDString are the two directions. A 22-character
 * number goes out in the UUID shape and comes back by dropping the dashes and cutting to 22. When
 * the returned text is empty, orderNoFromUUIDString can fall back on storedOrderNo, which reads
 * what storeEncryptedOrderNo wrote under the same key.
 */
#include "sdk/purchases/order_number.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "sdk/core/config/sdk_settings.h"
#include "sdk/core/session/data_cipher.h"

namespace sdk {

namespace {

constexpr std::size_t kUuidDigits = 32;
constexpr std::size_t kOrderNoLength = 22;
constexpr std::size_t kUuidTextLength = 36;
// Positions of the four dashes in the 36-character 8-4-4-4-12 form.
constexpr std::size_t kUuidDashes[] = {8, 13, 18, 23};

const std::string& orderKey() {
  return SdkSettings::shared().orderDesKey();
}

bool hasUuidShape(std::string_view text) {
  // Only the length and the four dash positions are checked; the other characters may be anything.
  if (text.size() != kUuidTextLength) return false;
  return std::all_of(std::begin(kUuidDashes), std::end(kUuidDashes),
                     [&](std::size_t at) { return text[at] == '-'; });
}

// The 22-character form of a user name in the UUID shape.
std::string numberOfUuid(std::string_view uuid) {
  std::string digits;
  for (char c : uuid) {
    if (c != '-') digits += c;
  }
  return digits.substr(0, kOrderNoLength);
}

std::string uuidShapeOf(const std::string& orderNo) {
  // 22 characters plus 11 zeros make 33, and resizing to 32 keeps 10 zeros, so the number fills
  // the first 22 of the 32 digits.
  std::string padded = orderNo + "00000000000";
  padded.resize(kUuidDigits);
  return padded.substr(0, 8) + "-" + padded.substr(8, 4) + "-" + padded.substr(12, 4) + "-" +
         padded.substr(16, 4) + "-" + padded.substr(20, 12);
}

}  // namespace

std::optional<std::string> handleOrderNoToUUIDString(const std::string& orderNo) {
  if (orderNo.empty()) return std::nullopt;
  if (orderNo.size() == kOrderNoLength) {
    std::string uuid = uuidShapeOf(orderNo);
    // The round trip fails when the number itself holds a dash, since numberOfUuid drops it. Such
    // a number then goes out unchanged below.
    if (numberOfUuid(uuid) == orderNo) return uuid;
  }
  // A text already in the UUID shape would be cut to 22 on the way back, so it cannot be carried
  // either way.
  if (hasUuidShape(orderNo)) {
    platform::logf("order number %s cannot travel with the payment", orderNo.c_str());
    return std::nullopt;
  }
  return orderNo;
}

std::optional<std::string> orderNoFromUUIDString(const std::optional<std::string>& uuid,
                                                 bool needLocalOrderNo,
                                                 const std::string& productId) {
  if (uuid && hasUuidShape(*uuid)) return numberOfUuid(*uuid);
  if (uuid && !uuid->empty()) return uuid;
  if (needLocalOrderNo && !productId.empty()) return storedOrderNo(productId);
  // Here uuid is absent or empty and no stored number was asked for, so it is returned as it came.
  return uuid;
}

std::string encryptedOrderNoKey(const std::string& productId) {
  return productId + "order";
}

void storeEncryptedOrderNo(const std::string& productId, const std::string& orderNo) {
  auto& defaults = platform::UserDefaults::standard();
  // When encryption fails nothing is written, and any earlier number under the key stays.
  if (auto sealed = DES128EncryptWithKey(platform::toBytes(orderNo), orderKey())) {
    defaults.setObject(encryptedOrderNoKey(productId), platform::Value(*sealed));
    defaults.synchronize();
  }
}

std::optional<std::string> storedOrderNo(const std::string& productId) {
  const auto sealed = platform::UserDefaults::standard().dataForKey(encryptedOrderNoKey(productId));
  // An absent key and a failed decryption both give nothing.
  if (!sealed) return std::nullopt;
  const auto plain = DES128DecryptWithKey(*sealed, orderKey());
  if (!plain) return std::nullopt;
  return platform::toString(*plain);
}

}  // namespace sdk
