#include "platform/crypto/crypto.h"
#include "platform/crypto/openssl_algorithms.h"

namespace platform::crypto {

std::optional<Bytes> aes128Ecb(Op op, const Bytes& key, const Bytes& data) {
  return runEcbCipher(OpenSslAlgorithms::shared().aes128Ecb(), op, key, data);
}

std::optional<Bytes> aes128EcbText(Op op, const Bytes& key, std::string_view data) {
  return runEcbCipher(OpenSslAlgorithms::shared().aes128Ecb(), op, key,
                      {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()});
}

}  // namespace platform::crypto
