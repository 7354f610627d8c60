// The local account service's request decoder on hostile bodies. An input
// that starts with "{" or "[" (or with the byte 0x01, which is dropped) is
// the decrypted text of a body's "data" field, so that the JSON walk and the
// signature check behind the cipher are reached; any other input is a raw
// body as it comes off the wire.
#include <string>

#include "dev_service/protocol_codec.h"
#include "fuzz/fuzz_check.h"
#include "platform/crypto/crypto.h"

namespace {

constexpr std::string_view kKey = dev_service::kDefaultSharedKey;

// "data" as the protocol sends it: Base64 of the AES-128-ECB cipher text,
// "+" written "%2B".
std::string encryptedField(std::string_view plainText) {
  const platform::Bytes key(kKey.begin(), kKey.end());
  const auto sealed =
      platform::crypto::aes128Ecb(platform::crypto::Op::Encrypt, key, platform::toBytes(plainText));
  fuzz::check(sealed.has_value(), "the test key does not encrypt");
  std::string field;
  for (char c : platform::crypto::base64Encode(*sealed)) {
    if (c == '+')
      field += "%2B";
    else
      field += c;
  }
  return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::asText(data, size);
  std::string body;
  if (!input.empty() && (input[0] == '{' || input[0] == '[' || input[0] == '\x01')) {
    if (input[0] == '\x01') input.remove_prefix(1);
    body = "data=" + encryptedField(input) + "&sign=0";
  } else {
    body = std::string(input);
  }
  const auto decoded = dev_service::decodeRequestBody(body, kKey);
  if (!decoded.decoded) {
    fuzz::check(!decoded.error.empty(), "a refused body has no reason");
    fuzz::check(!decoded.signatureOk, "a body that did not decode passed the signature check");
  }
  return 0;
}
