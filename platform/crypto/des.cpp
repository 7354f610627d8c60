// Single DES-ECB with PKCS#7.
//
// OpenSSL 3 keeps single DES in its "legacy" provider, which the default
// library context does not load. We load "legacy" and "default" into a
// private library context (openssl_algorithms.cpp) and use EVP "DES-ECB"
// from there; that is the path taken on Debian 12, whose libssl3 ships
// ossl-modules/legacy.so. Only when that module cannot be loaded do we fall
// back to the deprecated low-level DES_ecb_encrypt, with PKCS#7 done here.
// Both paths ignore the parity bits and accept weak keys, as the phone
// platform's DES does.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

#include <algorithm>

#include "platform/crypto/crypto.h"
#include "platform/crypto/des_backend.h"
#include "platform/crypto/openssl_algorithms.h"

namespace platform::crypto {

namespace {

constexpr std::size_t kDesBlock = 8;

void desBlock(DES_key_schedule& schedule, const std::uint8_t* in, std::uint8_t* out,
              int direction) {
  DES_cblock input;
  DES_cblock output;
  std::copy(in, in + kDesBlock, input);
  DES_ecb_encrypt(&input, &output, &schedule, direction);
  std::copy(output, output + kDesBlock, out);
}

}  // namespace

DesBackend desBackend() {
  return OpenSslAlgorithms::shared().desEcb() ? DesBackend::LegacyProvider : DesBackend::LowLevel;
}

std::optional<Bytes> desEcbLowLevel(Op op, const Bytes& key, const Bytes& data) {
  if (key.size() != kDesBlock) return std::nullopt;
  if (op == Op::Decrypt && (data.empty() || data.size() % kDesBlock != 0)) return std::nullopt;

  DES_cblock keyBlock;
  std::copy(key.begin(), key.end(), keyBlock);
  DES_key_schedule schedule;
  DES_set_key_unchecked(&keyBlock, &schedule);

  if (op == Op::Encrypt) {
    const std::size_t pad = kDesBlock - data.size() % kDesBlock;
    Bytes padded(data);
    padded.insert(padded.end(), pad, static_cast<std::uint8_t>(pad));
    Bytes out(padded.size());
    for (std::size_t i = 0; i < padded.size(); i += kDesBlock) {
      desBlock(schedule, padded.data() + i, out.data() + i, DES_ENCRYPT);
    }
    return out;
  }

  Bytes out(data.size());
  for (std::size_t i = 0; i < data.size(); i += kDesBlock) {
    desBlock(schedule, data.data() + i, out.data() + i, DES_DECRYPT);
  }
  const std::size_t pad = out.back();
  if (pad == 0 || pad > kDesBlock) return std::nullopt;
  for (std::size_t i = out.size() - pad; i < out.size(); ++i) {
    if (out[i] != pad) return std::nullopt;
  }
  out.resize(out.size() - pad);
  return out;
}

std::optional<Bytes> desEcb(Op op, const Bytes& key, const Bytes& data) {
  if (const EVP_CIPHER* cipher = OpenSslAlgorithms::shared().desEcb()) {
    return runEcbCipher(cipher, op, key, data);
  }
  return desEcbLowLevel(op, key, data);
}

}  // namespace platform::crypto
