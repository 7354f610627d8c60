// AES-128 and single DES over byte buffers, as the SDK keys them: the key
// string's UTF-8 bytes fill a zero-filled buffer of 16 (AES) or 8 (DES) bytes,
// so a shorter key string is padded with zero bytes and a longer one is cut
// to its first 16 (8) bytes. ECB, PKCS#7 padding, no IV.
//
// Reentrant, stateless, any thread. A cipher error gives nothing.
#pragma once

#include <optional>
#include <string_view>

#include "platform/foundation/value.h"

namespace sdk {

enum class CipherDirection { Encrypt = 0, Decrypt = 1 };

std::optional<platform::Bytes> AES128Operation(CipherDirection operation, std::string_view key,
                                               const platform::Bytes& data);
std::optional<platform::Bytes> AES128EncryptWithKey(const platform::Bytes& data,
                                                    std::string_view key);
std::optional<platform::Bytes> AES128DecryptWithKey(const platform::Bytes& data,
                                                    std::string_view key);
std::optional<platform::Bytes> DES128EncryptWithKey(const platform::Bytes& data,
                                                    std::string_view key);
std::optional<platform::Bytes> DES128DecryptWithKey(const platform::Bytes& data,
                                                    std::string_view key);

// The key buffers as the ciphers receive them.
platform::Bytes aesKeyBytes(std::string_view key);
platform::Bytes desKeyBytes(std::string_view key);

}  // namespace sdk
