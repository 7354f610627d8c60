/*
 * Runs AES-128-ECB with PKCS#7 padding through the shared cipher helpers, over byte vectors, over
 * a text's bytes without a copy, or in place in a caller's buffer.
 */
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

std::optional<std::size_t> aes128EcbEncryptInPlace(const Bytes& key, std::span<std::uint8_t> buffer,
                                                   std::size_t length) {
  constexpr std::size_t kBlock = 16;
  // The buffer must hold a whole extra block for the padding, e.g. length 32 needs at least 48
  // bytes. The first test keeps the subtraction from wrapping.
  if (length > buffer.size() || buffer.size() - length < kBlock) return std::nullopt;
  return runEcbCipherInto(OpenSslAlgorithms::shared().aes128Ecb(), Op::Encrypt, key,
                          buffer.first(length), buffer.data());
}

}  // namespace platform::crypto
