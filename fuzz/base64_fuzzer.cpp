// Base64 both ways: any text decodes or is refused, what decodes encodes and
// decodes to the same bytes, and any bytes survive encoding and decoding.
#include "fuzz/fuzz_check.h"
#include "platform/crypto/crypto.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace crypto = platform::crypto;

  if (const auto decoded = crypto::base64Decode(fuzz::asText(data, size))) {
    const auto again = crypto::base64Decode(crypto::base64Encode(*decoded));
    fuzz::check(again == decoded, "decoded bytes do not survive a second round");
  }

  const platform::Bytes bytes = fuzz::asBytes(data, size);
  const std::string encoded = crypto::base64Encode(bytes);
  fuzz::check(encoded.size() == (size + 2) / 3 * 4, "encoded length is not 4 per 3 bytes");
  fuzz::check(crypto::base64Decode(encoded) == bytes, "encoded bytes do not decode back");
  return 0;
}
