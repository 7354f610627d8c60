#include "platform/crypto/openssl_algorithms.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/provider.h>

#include <climits>
#include <memory>

namespace platform::crypto {

// A private library context keeps the process-wide default context (and the
// TLS code that shares it) free of the legacy provider: only our DES sees it.
OpenSslAlgorithms::OpenSslAlgorithms() {
  // Initialise OpenSSL first, so that its exit handler is registered before
  // this object's destructor and runs after it.
  OPENSSL_init_crypto(0, nullptr);
  context_ = OSSL_LIB_CTX_new();
  if (context_) {
    defaultProvider_ = OSSL_PROVIDER_load(context_, "default");
    legacyProvider_ = OSSL_PROVIDER_load(context_, "legacy");
  }
  // Without a usable private context, MD5 and AES come from the default one.
  OSSL_LIB_CTX* mainContext = defaultProvider_ ? context_ : nullptr;
  md5_ = EVP_MD_fetch(mainContext, "MD5", nullptr);
  aes128Ecb_ = EVP_CIPHER_fetch(mainContext, "AES-128-ECB", nullptr);
  if (legacyProvider_) desEcb_ = EVP_CIPHER_fetch(context_, "DES-ECB", nullptr);
  // A missing legacy module leaves errors behind; they are expected.
  ERR_clear_error();
}

OpenSslAlgorithms::~OpenSslAlgorithms() {
  EVP_CIPHER_free(desEcb_);
  EVP_CIPHER_free(aes128Ecb_);
  EVP_MD_free(md5_);
  if (legacyProvider_) OSSL_PROVIDER_unload(legacyProvider_);
  if (defaultProvider_) OSSL_PROVIDER_unload(defaultProvider_);
  OSSL_LIB_CTX_free(context_);
}

const OpenSslAlgorithms& OpenSslAlgorithms::shared() {
  static const OpenSslAlgorithms algorithms;
  return algorithms;
}

std::optional<Bytes> runEcbCipher(const EVP_CIPHER* cipher, Op op, const Bytes& key,
                                  const Bytes& data) {
  if (!cipher) return std::nullopt;
  const auto keyLength = static_cast<std::size_t>(EVP_CIPHER_get_key_length(cipher));
  const int blockSize = EVP_CIPHER_get_block_size(cipher);
  if (key.size() != keyLength || blockSize <= 0) return std::nullopt;
  const auto block = static_cast<std::size_t>(blockSize);
  if (data.size() > static_cast<std::size_t>(INT_MAX) - block) return std::nullopt;
  // A ciphertext is one or more whole blocks (the padding always adds one).
  if (op == Op::Decrypt && (data.empty() || data.size() % block != 0)) return std::nullopt;

  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                          &EVP_CIPHER_CTX_free);
  if (!context) return std::nullopt;
  const int encrypt = op == Op::Encrypt ? 1 : 0;
  Bytes out(data.size() + block);
  int updated = 0;
  int finished = 0;
  const bool ok =
      EVP_CipherInit_ex2(context.get(), cipher, key.data(), nullptr, encrypt, nullptr) == 1 &&
      EVP_CIPHER_CTX_set_padding(context.get(), 1) == 1 &&
      (data.empty() || EVP_CipherUpdate(context.get(), out.data(), &updated, data.data(),
                                        static_cast<int>(data.size())) == 1) &&
      EVP_CipherFinal_ex(context.get(), out.data() + updated, &finished) == 1;
  if (!ok) {
    // Bad padding lands on the thread's error queue; don't leave it for the
    // next OpenSSL user on this thread (the TLS code reads that queue).
    ERR_clear_error();
    return std::nullopt;
  }
  out.resize(static_cast<std::size_t>(updated) + static_cast<std::size_t>(finished));
  return out;
}

}  // namespace platform::crypto
