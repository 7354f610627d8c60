#include <openssl/err.h>

#include <array>

#include "platform/crypto/crypto.h"
#include "platform/crypto/openssl_algorithms.h"

namespace platform::crypto {

namespace {

std::string digestHex(const void* data, std::size_t size) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  const EVP_MD* md5 = OpenSslAlgorithms::shared().md5();
  if (!md5 || EVP_Digest(data, size, digest.data(), &length, md5, nullptr) != 1) {
    ERR_clear_error();
    return {};
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex(length * 2, '0');
  for (unsigned int i = 0; i < length; ++i) {
    hex[2 * i] = kHex[digest[i] >> 4];
    hex[2 * i + 1] = kHex[digest[i] & 0x0f];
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
