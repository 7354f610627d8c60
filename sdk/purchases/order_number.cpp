#include "sdk/purchases/order_number.h"

#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "sdk/core/config/sdk_settings.h"
#include "sdk/core/session/data_cipher.h"

namespace sdk {

namespace {

constexpr std::size_t kUuidDigits = 32;
constexpr std::size_t kOrderNoLength = 22;

const std::string& orderKey() {
  return SdkSettings::shared().orderDesKey();
}

}  // namespace

std::string handleOrderNoToUUIDString(const std::string& orderNo) {
  std::string padded = orderNo + "00000000000";
  if (padded.size() < kUuidDigits) {
    platform::logf("order number %s is too short for the payment's user name; using it as it is",
                   orderNo.c_str());
    return orderNo;
  }
  padded.resize(kUuidDigits);
  return padded.substr(0, 8) + "-" + padded.substr(8, 4) + "-" + padded.substr(12, 4) + "-" +
         padded.substr(16, 4) + "-" + padded.substr(20, 12);
}

std::optional<std::string> orderNoFromUUIDString(const std::optional<std::string>& uuid,
                                                 bool needLocalOrderNo,
                                                 const std::string& productId) {
  if (uuid && uuid->size() > kOrderNoLength) {
    std::string digits;
    for (char c : *uuid) {
      if (c != '-') digits += c;
    }
    return digits.substr(0, kOrderNoLength);
  }
  if (needLocalOrderNo && !productId.empty()) return storedOrderNo(productId);
  return uuid;
}

std::string encryptedOrderNoKey(const std::string& productId) {
  return productId + "order";
}

void storeEncryptedOrderNo(const std::string& productId, const std::string& orderNo) {
  auto& defaults = platform::UserDefaults::standard();
  if (auto sealed = DES128EncryptWithKey(platform::toBytes(orderNo), orderKey())) {
    defaults.setObject(encryptedOrderNoKey(productId), platform::Value(*sealed));
    defaults.synchronize();
  }
}

std::optional<std::string> storedOrderNo(const std::string& productId) {
  const auto sealed = platform::UserDefaults::standard().dataForKey(encryptedOrderNoKey(productId));
  if (!sealed) return std::nullopt;
  const auto plain = DES128DecryptWithKey(*sealed, orderKey());
  if (!plain) return std::nullopt;
  return platform::toString(*plain);
}

}  // namespace sdk
