// AES-128-ECB and DES-ECB on any key and any cipher text: decryption of
// arbitrary bytes either fails or gives a plain text shorter than the input
// (PKCS#7 padding stripped); encryption of any plain text decrypts back.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/fuzz_check.h"
#include "platform/crypto/crypto.h"

namespace {

using platform::Bytes;
using platform::crypto::Op;
using Cipher = std::optional<Bytes> (*)(Op, const Bytes&, const Bytes&);

void exercise(Cipher cipher, std::size_t blockSize, const Bytes& key, const Bytes& data) {
  if (const auto plain = cipher(Op::Decrypt, key, data)) {
    fuzz::check(data.size() % blockSize == 0, "decrypted a text that is not whole blocks");
    fuzz::check(plain->size() < data.size(), "decryption kept the padding");
  }
  const auto sealed = cipher(Op::Encrypt, key, data);
  fuzz::check(sealed.has_value(), "encryption with a good key failed");
  fuzz::check(sealed->size() == (data.size() / blockSize + 1) * blockSize,
              "cipher text is not padded to the next whole block");
  fuzz::check(cipher(Op::Decrypt, key, *sealed) == data, "cipher text does not decrypt back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool aes = input.ConsumeBool();
  const std::size_t keySize = aes ? 16 : 8;
  // Mostly a key of the right size; now and then a wrong one, which is refused.
  const std::size_t wanted = input.ConsumeIntegralInRange<std::size_t>(0, 15) == 0
                                 ? input.ConsumeIntegralInRange<std::size_t>(0, 24)
                                 : keySize;
  const Bytes key = input.ConsumeBytes<std::uint8_t>(wanted);
  const Bytes text = input.ConsumeRemainingBytes<std::uint8_t>();

  const Cipher cipher = aes ? platform::crypto::aes128Ecb : platform::crypto::desEcb;
  if (key.size() != keySize) {
    fuzz::check(!cipher(Op::Encrypt, key, text) && !cipher(Op::Decrypt, key, text),
                "a key of the wrong size was accepted");
    return 0;
  }
  exercise(cipher, aes ? 16 : 8, key, text);
  return 0;
}
