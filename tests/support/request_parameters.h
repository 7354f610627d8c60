// The parameters an account-service request carried, as the service reads
// them: the body's "data" field ("%2B" back to "+"), Base64-decoded and
// decrypted with the shared key. Empty when the body is not such a request.
#pragma once

#include <string>

#include "platform/crypto/crypto.h"
#include "platform/foundation/json.h"
#include "platform/foundation/value.h"
#include "sdk/core/config/sdk_settings.h"
#include "sdk/core/net/net_transport.h"
#include "sdk/core/session/data_cipher.h"

namespace test_support {

inline platform::Dictionary requestParameters(const sdk::TransportRequest& request) {
  std::string body = platform::toString(request.body);
  const std::size_t start = body.find("data=");
  const std::size_t end = body.find("&sign=");
  if (start == std::string::npos || end == std::string::npos) return {};
  std::string data = body.substr(start + 5, end - start - 5);
  for (std::size_t at = data.find("%2B"); at != std::string::npos; at = data.find("%2B", at)) {
    data.replace(at, 3, "+");
  }
  const auto cipher = platform::crypto::base64Decode(data);
  if (!cipher) return {};
  const auto plain =
      sdk::AES128DecryptWithKey(*cipher, sdk::SdkSettings::shared().accountApiSharedKey());
  if (!plain) return {};
  const auto parsed = platform::json::parse(*plain);
  const auto* dictionary = parsed.value ? parsed.value->asDictionary() : nullptr;
  return dictionary ? *dictionary : platform::Dictionary{};
}

}  // namespace test_support
