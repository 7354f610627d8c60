// Which implementation single DES runs on. OpenSSL 3 moved single DES into
// its "legacy" provider; when that module cannot be loaded, desEcb() falls
// back to OpenSSL's deprecated low-level DES functions. Both give the same
// bytes. Exposed for diagnostics and tests.
#pragma once

#include <optional>

#include "platform/crypto/crypto.h"

namespace platform::crypto {

enum class DesBackend {
  LegacyProvider,  // EVP "DES-ECB" from a private library context (legacy + default)
  LowLevel,        // DES_set_key_unchecked + DES_ecb_encrypt, PKCS#7 done here
};

DesBackend desBackend();

// The low-level path, callable directly so that tests can compare the two.
// Same contract as desEcb().
std::optional<Bytes> desEcbLowLevel(Op op, const Bytes& key, const Bytes& data);

}  // namespace platform::crypto
