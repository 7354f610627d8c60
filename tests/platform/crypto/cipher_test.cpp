#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/crypto/crypto.h"
#include "platform/crypto/des_backend.h"

namespace platform::crypto {
namespace {

Bytes fromHex(std::string_view hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

Bytes slice(const Bytes& bytes, std::size_t from, std::size_t count) {
  return Bytes(bytes.begin() + from, bytes.begin() + from + count);
}

Bytes counting(std::size_t length) {
  Bytes out(length);
  for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return out;
}

// --- known answers ---------------------------------------------------------

struct BlockVector {
  const char* name;
  const char* key;
  const char* plain;
  const char* cipher;
};

// FIPS-197, appendix B and appendix C.1 (AES-128).
const BlockVector kAesVectors[] = {
    {"FIPS-197 B", "2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
     "3925841d02dc09fbdc118597196a0b32"},
    {"FIPS-197 C.1", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
};

// Single DES: the "Now is the time for all " example of FIPS 81 (first
// block), and the worked example of J. O. Grabbe's "The DES Algorithm
// Illustrated".
const BlockVector kDesVectors[] = {
    {"FIPS 81", "0123456789abcdef", "4e6f772069732074", "3fa40e8a984d4815"},
    {"Grabbe", "133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},
};

// One whole block of input: the first cipher block is the published answer;
// PKCS#7 then adds a block of padding, which is the encryption of an empty
// input.
TEST(CipherTest, Aes128OneBlockKnownAnswers) {
  for (const auto& v : kAesVectors) {
    SCOPED_TRACE(v.name);
    const Bytes key = fromHex(v.key);
    const auto cipher = aes128Ecb(Op::Encrypt, key, fromHex(v.plain));
    ASSERT_TRUE(cipher);
    ASSERT_EQ(cipher->size(), 32u);
    EXPECT_EQ(slice(*cipher, 0, 16), fromHex(v.cipher));
    EXPECT_EQ(slice(*cipher, 16, 16), aes128Ecb(Op::Encrypt, key, {}).value());
    EXPECT_EQ(aes128Ecb(Op::Decrypt, key, *cipher), fromHex(v.plain));
  }
}

TEST(CipherTest, DesOneBlockKnownAnswers) {
  for (const auto& v : kDesVectors) {
    SCOPED_TRACE(v.name);
    const Bytes key = fromHex(v.key);
    const auto cipher = desEcb(Op::Encrypt, key, fromHex(v.plain));
    ASSERT_TRUE(cipher);
    ASSERT_EQ(cipher->size(), 16u);
    EXPECT_EQ(slice(*cipher, 0, 8), fromHex(v.cipher));
    EXPECT_EQ(slice(*cipher, 8, 8), desEcb(Op::Encrypt, key, {}).value());
    EXPECT_EQ(desEcb(Op::Decrypt, key, *cipher), fromHex(v.plain));
  }
}

// --- PKCS#7 ----------------------------------------------------------------

struct PaddingCase {
  std::size_t length;
  std::size_t aesCipherLength;
  std::size_t desCipherLength;
};

// Padding always adds 1..block bytes: a whole block of input gains a block.
const PaddingCase kPaddingCases[] = {
    {0, 16, 8},   {7, 16, 8},   {8, 16, 16},        {15, 16, 16},
    {16, 32, 24}, {17, 32, 24}, {1000, 1008, 1008},
};

TEST(CipherTest, Pkcs7RoundTripsAtBlockEdges) {
  const Bytes aesKey = fromHex("000102030405060708090a0b0c0d0e0f");
  const Bytes desKey = fromHex("0123456789abcdef");
  for (const auto& c : kPaddingCases) {
    SCOPED_TRACE("length " + std::to_string(c.length));
    const Bytes plain = counting(c.length);
    const auto aes = aes128Ecb(Op::Encrypt, aesKey, plain);
    ASSERT_TRUE(aes);
    EXPECT_EQ(aes->size(), c.aesCipherLength);
    EXPECT_EQ(aes128Ecb(Op::Decrypt, aesKey, *aes), plain);
    const auto des = desEcb(Op::Encrypt, desKey, plain);
    ASSERT_TRUE(des);
    EXPECT_EQ(des->size(), c.desCipherLength);
    EXPECT_EQ(desEcb(Op::Decrypt, desKey, *des), plain);
  }
}

// Encrypting where the text lies gives the same bytes as into a new buffer,
// at block edges and beyond; a buffer without room for the padding block is
// refused and left as it was.
TEST(CipherTest, AesInPlaceGivesTheSameBytes) {
  const Bytes key = fromHex("000102030405060708090a0b0c0d0e0f");
  for (const std::size_t size : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 1000u, 70000u}) {
    Bytes text(size);
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<std::uint8_t>(i * 31 + 7);
    const auto expected = aes128Ecb(Op::Encrypt, key, text);
    ASSERT_TRUE(expected.has_value()) << size;
    Bytes buffer = text;
    buffer.resize(size + 16);
    const auto written = aes128EcbEncryptInPlace(key, buffer, size);
    ASSERT_TRUE(written.has_value()) << size;
    buffer.resize(*written);
    EXPECT_EQ(buffer, *expected) << size;
  }
  Bytes tooSmall(20, 0x41);
  EXPECT_FALSE(aes128EcbEncryptInPlace(key, tooSmall, 5).has_value());
  EXPECT_FALSE(aes128EcbEncryptInPlace(key, tooSmall, 21).has_value());
  EXPECT_EQ(tooSmall, Bytes(20, 0x41));
  Bytes room(32);
  EXPECT_FALSE(aes128EcbEncryptInPlace(Bytes(15), room, 16).has_value());
}

TEST(CipherTest, WrongKeyLengthGivesNothing) {
  const Bytes data = counting(20);
  for (std::size_t length : {0u, 1u, 8u, 15u, 17u, 24u, 32u}) {
    SCOPED_TRACE("AES key of " + std::to_string(length));
    EXPECT_FALSE(aes128Ecb(Op::Encrypt, counting(length), data));
    EXPECT_FALSE(aes128Ecb(Op::Decrypt, counting(length), Bytes(32, 0)));
  }
  for (std::size_t length : {0u, 7u, 9u, 16u, 24u}) {
    SCOPED_TRACE("DES key of " + std::to_string(length));
    EXPECT_FALSE(desEcb(Op::Encrypt, counting(length), data));
    EXPECT_FALSE(desEcb(Op::Decrypt, counting(length), Bytes(16, 0)));
    EXPECT_FALSE(desEcbLowLevel(Op::Encrypt, counting(length), data));
  }
}

// Decrypting one block that was encrypted as the first block of a longer
// input exposes that block's last bytes as the "padding".
struct BadCiphertextCase {
  const char* name;
  Bytes lastPlainBytes;  // the end of the block that ends up unpadded
};

const BadCiphertextCase kBadPadding[] = {
    {"zero pad byte", {0x00}},
    {"pad byte larger than the block", {0x11}},
    {"pad bytes that disagree", {0x02, 0x03}},
    {"pad run too short", {0x05, 0x04, 0x04, 0x04}},
};

TEST(CipherTest, DecryptRefusesBadPaddingAndBadLengths) {
  const Bytes aesKey = fromHex("2b7e151628aed2a6abf7158809cf4f3c");
  const Bytes desKey = fromHex("133457799bbcdff1");
  for (const auto& c : kBadPadding) {
    SCOPED_TRACE(c.name);
    for (std::size_t block : {16u, 8u}) {
      Bytes plain = counting(block - c.lastPlainBytes.size());
      plain.insert(plain.end(), c.lastPlainBytes.begin(), c.lastPlainBytes.end());
      plain.push_back(0xaa);  // a second block, so the first is not padded
      if (block == 16) {
        const auto cipher = aes128Ecb(Op::Encrypt, aesKey, plain).value();
        EXPECT_FALSE(aes128Ecb(Op::Decrypt, aesKey, slice(cipher, 0, 16)));
      } else {
        const auto cipher = desEcb(Op::Encrypt, desKey, plain).value();
        EXPECT_FALSE(desEcb(Op::Decrypt, desKey, slice(cipher, 0, 8)));
        EXPECT_FALSE(desEcbLowLevel(Op::Decrypt, desKey, slice(cipher, 0, 8)));
      }
    }
  }
  // Not a whole number of blocks, or nothing at all.
  for (std::size_t length : {0u, 1u, 15u, 17u}) {
    EXPECT_FALSE(aes128Ecb(Op::Decrypt, aesKey, counting(length))) << length;
  }
  for (std::size_t length : {0u, 1u, 7u, 9u}) {
    EXPECT_FALSE(desEcb(Op::Decrypt, desKey, counting(length))) << length;
    EXPECT_FALSE(desEcbLowLevel(Op::Decrypt, desKey, counting(length))) << length;
  }
}

TEST(CipherTest, FailedDecryptLeavesNoOpenSslErrorBehind) {
  // The TLS code on the same thread reads OpenSSL's error queue.
  ERR_clear_error();
  const Bytes key(16, 1);
  Bytes plain(16, 0);  // its first block ends in a zero "pad byte"
  plain.push_back(1);
  const auto cipher = aes128Ecb(Op::Encrypt, key, plain).value();
  EXPECT_FALSE(aes128Ecb(Op::Decrypt, key, slice(cipher, 0, 16)));
  EXPECT_EQ(ERR_peek_error(), 0ul);
}

// --- DES backends ----------------------------------------------------------

TEST(CipherTest, DesRunsOnThePrivateLegacyProviderOnDebian) {
  // Debian 12's libssl3 ships ossl-modules/legacy.so.
  EXPECT_EQ(desBackend(), DesBackend::LegacyProvider);
}

TEST(CipherTest, LowLevelDesGivesTheSameBytes) {
  for (const auto& v : kDesVectors) {
    const Bytes key = fromHex(v.key);
    for (std::size_t length : {0u, 1u, 8u, 15u, 16u, 17u, 100u}) {
      SCOPED_TRACE(std::string(v.name) + ", length " + std::to_string(length));
      const Bytes plain = counting(length);
      const auto viaEvp = desEcb(Op::Encrypt, key, plain);
      ASSERT_TRUE(viaEvp);
      EXPECT_EQ(desEcbLowLevel(Op::Encrypt, key, plain), viaEvp);
      EXPECT_EQ(desEcbLowLevel(Op::Decrypt, key, *viaEvp), plain);
    }
  }
}

TEST(CipherTest, DesAcceptsWeakAndParityFreeKeys) {
  // Eight zero bytes is a weak key; the stored data must still read back.
  const Bytes zeroKey(8, 0);
  const Bytes plain = toBytes("receipt history");
  const auto cipher = desEcb(Op::Encrypt, zeroKey, plain);
  ASSERT_TRUE(cipher);
  EXPECT_EQ(desEcb(Op::Decrypt, zeroKey, *cipher), plain);
  // Parity bits (the low bit of each byte) are ignored: "01234567" and
  // "10325476" differ only there.
  EXPECT_EQ(desEcb(Op::Encrypt, toBytes("01234567"), plain),
            desEcb(Op::Encrypt, toBytes("10325476"), plain));
}

TEST(CipherTest, TheDefaultOpenSslContextStillRefusesDes) {
  // Loading the legacy provider privately must not change what the rest of
  // the process (TLS included) gets from the default context.
  ASSERT_TRUE(desEcb(Op::Encrypt, Bytes(8, 1), Bytes(3, 2)));
  EVP_CIPHER* fromDefault = EVP_CIPHER_fetch(nullptr, "DES-ECB", nullptr);
  EXPECT_EQ(fromDefault, nullptr);
  EVP_CIPHER_free(fromDefault);
  ERR_clear_error();
}

TEST(CipherTest, SameAnswersFromManyThreadsAtOnce) {
  const Bytes aesKey = fromHex("000102030405060708090a0b0c0d0e0f");
  const Bytes desKey = fromHex("0123456789abcdef");
  const Bytes plain = counting(100);
  const Bytes expectedAes = aes128Ecb(Op::Encrypt, aesKey, plain).value();
  const Bytes expectedDes = desEcb(Op::Encrypt, desKey, plain).value();
  std::vector<int> failures(8, 0);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < failures.size(); ++i) {
    threads.emplace_back([&, i] {
      for (int n = 0; n < 100; ++n) {
        if (aes128Ecb(Op::Encrypt, aesKey, plain) != expectedAes) ++failures[i];
        if (desEcb(Op::Decrypt, desKey, expectedDes) != plain) ++failures[i];
      }
    });
  }
  for (auto& t : threads) t.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
}  // namespace platform::crypto
