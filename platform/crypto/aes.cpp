#include "platform/crypto/crypto.h"
#include "platform/crypto/openssl_algorithms.h"

namespace platform::crypto {

std::optional<Bytes> aes128Ecb(Op op, const Bytes& key, const Bytes& data) {
  return runEcbCipher(OpenSslAlgorithms::shared().aes128Ecb(), op, key, data);
}

}  // namespace platform::crypto
