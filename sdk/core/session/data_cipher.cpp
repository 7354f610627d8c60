/*
 * Builds fixed-size key buffers from key strings and hands them, with the data, to the platform's
 * AES-128 and DES ECB routines, turning CipherDirection into the platform's operation. The
 * functions keep no state, and a failed cipher call comes back as an empty optional.
 */
#include "sdk/core/session/data_cipher.h"

#include <algorithm>

#include "platform/crypto/crypto.h"

namespace sdk {

namespace {

// The key string's bytes in a zero-filled buffer of `size` bytes. A key
// string longer than the buffer gives its first `size` bytes.
platform::Bytes keyBuffer(std::string_view key, std::size_t size) {
  // Example: the key "abc" with size 16 gives those three bytes followed by 13 zero bytes, and a
  // 20-byte key gives only its first 16.
  platform::Bytes buffer(size, 0);
  std::copy_n(key.begin(), std::min(key.size(), size), buffer.begin());
  return buffer;
}

platform::crypto::Op toOp(CipherDirection direction) {
  return direction == CipherDirection::Encrypt ? platform::crypto::Op::Encrypt
                                               : platform::crypto::Op::Decrypt;
}

}  // namespace

platform::Bytes aesKeyBytes(std::string_view key) {
  return keyBuffer(key, 16);
}
platform::Bytes desKeyBytes(std::string_view key) {
  return keyBuffer(key, 8);
}

// The wrappers below take the data first and the key second, the reverse of this function's order.
std::optional<platform::Bytes> AES128Operation(CipherDirection operation, std::string_view key,
                                               const platform::Bytes& data) {
  return platform::crypto::aes128Ecb(toOp(operation), aesKeyBytes(key), data);
}

std::optional<platform::Bytes> AES128EncryptWithKey(const platform::Bytes& data,
                                                    std::string_view key) {
  return AES128Operation(CipherDirection::Encrypt, key, data);
}

std::optional<platform::Bytes> AES128DecryptWithKey(const platform::Bytes& data,
                                                    std::string_view key) {
  return AES128Operation(CipherDirection::Decrypt, key, data);
}

// Keyed through desKeyBytes, so only the first 8 bytes of the key string count.
std::optional<platform::Bytes> DES128EncryptWithKey(const platform::Bytes& data,
                                                    std::string_view key) {
  return platform::crypto::desEcb(platform::crypto::Op::Encrypt, desKeyBytes(key), data);
}

std::optional<platform::Bytes> DES128DecryptWithKey(const platform::Bytes& data,
                                                    std::string_view key) {
  return platform::crypto::desEcb(platform::crypto::Op::Decrypt, desKeyBytes(key), data);
}

}  // namespace sdk
