/*
 * Computes the lower-case hex MD5 of bytes through OpenSSL's EVP digest API. Each thread reuses
 * one digest context, made on first use and freed when the thread ends. Any failure gives an empty
 * string.
 */
#include <openssl/err.h>

#include <array>

#include "platform/crypto/crypto.h"
#include "platform/crypto/openssl_algorithms.h"

namespace platform::crypto {

namespace {

// A digest context kept per thread: one per call costs more than hashing a
// request's sign text.
class ThreadDigestContext {
 public:
  ~ThreadDigestContext() { EVP_MD_CTX_free(context_); }
  EVP_MD_CTX* get() {
    if (!context_) context_ = EVP_MD_CTX_new();
    return context_;
  }

 private:
  EVP_MD_CTX* context_ = nullptr;
};

bool digest(const EVP_MD* md, const void* data, std::size_t size, unsigned char* out,
            unsigned int& length) {
  thread_local ThreadDigestContext holder;
  EVP_MD_CTX* context = holder.get();
  // Init resets the reused context, so an earlier call on this thread leaves nothing in the
  // digest. A null algorithm or context stops the chain before any digest call.
  return md && context && EVP_DigestInit_ex2(context, md, nullptr) == 1 &&
         EVP_DigestUpdate(context, data, size) == 1 &&
         EVP_DigestFinal_ex(context, out, &length) == 1;
}

std::string digestHex(const void* data, std::size_t size) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digestBytes{};
  unsigned int length = 0;
  if (!digest(OpenSslAlgorithms::shared().md5(), data, size, digestBytes.data(), length)) {
    // Empties this thread's OpenSSL error queue, so a failed digest leaves no entry behind.
    ERR_clear_error();
    return {};
  }
  static constexpr char kHex[] = "0123456789abcdef";
  // Two digits per byte, high nibble first: MD5's 16 bytes give 32 characters, and byte 0xa5
  // becomes "a5".
  std::string hex(length * 2, '0');
  for (unsigned int i = 0; i < length; ++i) {
    hex[2 * i] = kHex[digestBytes[i] >> 4];
    hex[2 * i + 1] = kHex[digestBytes[i] & 0x0f];
  }
  return hex;
}

}  // namespace

std::string md5Hex(std::string_view data) {
  return digestHex(data.data(), data.size());
}

std::string md5Hex(const Bytes& data) {
  return digestHex(data.data(), data.size());
}

}  // namespace platform::crypto
