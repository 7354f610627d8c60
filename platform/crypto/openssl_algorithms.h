// The OpenSSL algorithms the crypto functions use, fetched once from a
// private library context, and the one ECB routine the ciphers share.
// Private to platform/crypto: it includes OpenSSL headers.
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <optional>
#include <span>

#include "platform/crypto/crypto.h"

namespace platform::crypto {

// Fetched algorithms are immutable and shared by all threads; the contexts
// that use them are kept per thread.
class OpenSslAlgorithms {
 public:
  static const OpenSslAlgorithms& shared();

  const EVP_MD* md5() const { return md5_; }
  const EVP_CIPHER* aes128Ecb() const { return aes128Ecb_; }
  // Null when the legacy provider could not be loaded (see des.cpp).
  const EVP_CIPHER* desEcb() const { return desEcb_; }

  OpenSslAlgorithms(const OpenSslAlgorithms&) = delete;
  OpenSslAlgorithms& operator=(const OpenSslAlgorithms&) = delete;

 private:
  OpenSslAlgorithms();
  ~OpenSslAlgorithms();

  OSSL_LIB_CTX* context_ = nullptr;
  OSSL_PROVIDER* defaultProvider_ = nullptr;
  OSSL_PROVIDER* legacyProvider_ = nullptr;
  EVP_MD* md5_ = nullptr;
  EVP_CIPHER* aes128Ecb_ = nullptr;
  EVP_CIPHER* desEcb_ = nullptr;
};

// Encrypts or decrypts `data` with a block cipher in ECB mode and PKCS#7
// padding. Empty when the cipher is missing, the key has the wrong length,
// the ciphertext is not a whole number of blocks or its padding is wrong.
std::optional<Bytes> runEcbCipher(const EVP_CIPHER* cipher, Op op, const Bytes& key,
                                  std::span<const std::uint8_t> data);

// The same into `out`, which has room for the data and one more block; `out`
// may be `data` itself (not overlapping it otherwise). Returns the length
// written.
std::optional<std::size_t> runEcbCipherInto(const EVP_CIPHER* cipher, Op op, const Bytes& key,
                                            std::span<const std::uint8_t> data, std::uint8_t* out);

}  // namespace platform::crypto
