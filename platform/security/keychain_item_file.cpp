/*
 * Encodes and decodes the single-file form of an item and derives its file name. itemFileName
 * hashes the length-prefixed service and account with SHA-256 into lowercase hex. encodeItemFile
 * writes the header, the three byte strings and a trailing checksum into one buffer.
 * decodeAnyItemFile checks size, magic, version, accessibility, lengths and checksum before
 * copying any field out. decodeItemFile adds the check that the stored service and account are the
 * ones asked for.
 */
#include "platform/security/keychain_item_file.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace platform::security {

namespace {

constexpr std::array<std::uint8_t, 4> kMagic = {'V', 'K', 'C', 'I'};
constexpr std::uint8_t kVersion = 1;
// 4 + 1 + 1 + 4 + 4 + 8 = 22 bytes, for the magic, version, accessibility and the three lengths.
constexpr std::size_t kHeaderSize = 4 + 1 + 1 + 4 + 4 + 8;
constexpr std::size_t kChecksumSize = 8;

// Little-endian, low byte first: 0x0102 with width 4 gives 02 01 00 00.
void putInteger(Bytes& out, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i)
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t getInteger(const Bytes& in, std::size_t offset, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{in[offset + i]} << (8 * i);
  return value;
}

void putText(Bytes& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Hashes only the first `size` bytes, so the checksum can cover everything written before it.
std::uint64_t fnv1a(const Bytes& bytes, std::size_t size) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001b3ull;
  }
  return hash;
}

}  // namespace

std::string itemFileName(const GenericPassword& item) {
  // Length prefixes keep ("ab", "c") and ("a", "bc") apart.
  Bytes key;
  // These 8-byte prefixes exist only inside the hashed key. The file itself stores 4-byte lengths
  // for service and account.
  putInteger(key, item.service.size(), 8);
  putText(key, item.service);
  putInteger(key, item.account.size(), 8);
  putText(key, item.account);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  std::size_t length = 0;
  // Without OpenSSL's exit-time clean-up (see crypto::initialiseForWholeProcess):
  // the I/O queue's exit flush may still name items.
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
  if (EVP_Q_digest(nullptr, "SHA256", nullptr, key.data(), key.size(), digest.data(), &length) !=
      1) {
    return {};
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name;
  // SHA-256 gives 32 bytes, which make 64 hex digits; with ".item" the name is 69 characters.
  name.reserve(length * 2 + 5);
  for (std::size_t i = 0; i < length; ++i) {
    // High nibble first: a byte 0xa7 becomes "a7".
    name += kHex[digest[i] >> 4];
    name += kHex[digest[i] & 0x0f];
  }
  return name + ".item";
}

Bytes encodeItemFile(const GenericPassword& item, const Bytes& data) {
  // Sized once and filled in place.
  Bytes out(kHeaderSize + item.service.size() + item.account.size() + data.size() + kChecksumSize);
  std::size_t at = 0;
  auto put = [&](auto first, auto last) {
    for (; first != last; ++first) out[at++] = static_cast<std::uint8_t>(*first);
  };
  auto putNumber = [&](std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) out[at++] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  put(kMagic.begin(), kMagic.end());
  out[at++] = kVersion;
  out[at++] = static_cast<std::uint8_t>(item.accessible);
  putNumber(item.service.size(), 4);
  putNumber(item.account.size(), 4);
  putNumber(data.size(), 8);
  put(item.service.begin(), item.service.end());
  put(item.account.begin(), item.account.end());
  put(data.begin(), data.end());
  // In that example `at` is 26 here, so the checksum covers every byte before its own 8.
  putNumber(fnv1a(out, at), kChecksumSize);
  return out;
}

std::optional<DecodedItemFile> decodeAnyItemFile(const Bytes& file) {
  // Anything under 30 bytes cannot hold the header and the checksum, so the fixed offsets below
  // would be out of range.
  if (file.size() < kHeaderSize + kChecksumSize) return std::nullopt;
  // An accessibility byte above Always (2) is refused, so the cast further down always names an
  // enumerator.
  if (!std::equal(kMagic.begin(), kMagic.end(), file.begin()) || file[4] != kVersion ||
      file[5] > static_cast<std::uint8_t>(Accessible::Always)) {
    return std::nullopt;
  }
  const std::uint64_t serviceSize = getInteger(file, 6, 4);
  const std::uint64_t accountSize = getInteger(file, 10, 4);
  const std::uint64_t dataSize = getInteger(file, 14, 8);
  // For the 34-byte example, bodySize is 4. serviceSize 1 ≤ 4, accountSize 0 ≤ 3, and dataSize 3
  // equals 4 - 1 - 0, so the file is accepted. The lengths must fill the body exactly, so extra
  // bytes are refused too.
  const std::uint64_t bodySize = file.size() - kHeaderSize - kChecksumSize;
  // Each length is checked against what is left, so the sum cannot overflow.
  if (serviceSize > bodySize || accountSize > bodySize - serviceSize ||
      dataSize != bodySize - serviceSize - accountSize) {
    return std::nullopt;
  }
  const std::size_t checked = file.size() - kChecksumSize;
  // The checksum is compared only after the lengths have passed.
  if (getInteger(file, checked, kChecksumSize) != fnv1a(file, checked)) return std::nullopt;
  const auto at = [&](std::size_t offset) {
    return file.begin() + static_cast<std::ptrdiff_t>(offset);
  };
  const std::size_t serviceAt = kHeaderSize;
  const std::size_t accountAt = serviceAt + serviceSize;
  const std::size_t dataAt = accountAt + accountSize;
  DecodedItemFile decoded;
  decoded.item.service.assign(at(serviceAt), at(accountAt));
  decoded.item.account.assign(at(accountAt), at(dataAt));
  decoded.item.accessible = static_cast<Accessible>(file[5]);
  // The data stops at `checked`, just before the stored checksum.
  decoded.data.assign(at(dataAt), at(checked));
  return decoded;
}

std::optional<Bytes> decodeItemFile(const Bytes& file, const GenericPassword& item) {
  auto decoded = decodeAnyItemFile(file);
  // Only service and account are compared, so a stored item whose accessibility differs from the
  // caller's still returns its data.
  if (!decoded || decoded->item.service != item.service || decoded->item.account != item.account) {
    return std::nullopt;
  }
  return std::move(decoded->data);
}

}  // namespace platform::security
