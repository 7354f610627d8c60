// Base64 with the standard alphabet and "=" padding (RFC 4648 section 4).
// The decoder is strict where OpenSSL's EVP_DecodeBlock is lax: it refuses
// white space, characters outside the alphabet, a length that is not a
// multiple of four, padding anywhere but at the end, and pad bits that are
// not zero (so every accepted text is the one the encoder would write).
#include <array>
#include <cstdint>

#include "platform/crypto/crypto.h"

namespace platform::crypto {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xff;

constexpr std::array<std::uint8_t, 256> makeDecodeTable() {
  std::array<std::uint8_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}

constexpr auto kDecode = makeDecodeTable();

std::uint8_t sextet(char c) {
  return kDecode[static_cast<unsigned char>(c)];
}

}  // namespace

std::string base64Encode(const Bytes& data) {
  std::string text((data.size() + 2) / 3 * 4, '=');
  char* out = text.data();
  const std::uint8_t* in = data.data();
  const std::size_t whole = data.size() / 3 * 3;
  for (std::size_t i = 0; i < whole; i += 3, out += 4) {
    const std::uint32_t group = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    out[0] = kAlphabet[group >> 18];
    out[1] = kAlphabet[(group >> 12) & 0x3f];
    out[2] = kAlphabet[(group >> 6) & 0x3f];
    out[3] = kAlphabet[group & 0x3f];
  }
  const std::size_t rest = data.size() - whole;
  if (rest > 0) {
    // The "=" already in place pad the last group.
    const std::uint32_t group = (in[whole] << 16) | (rest == 2 ? in[whole + 1] << 8 : 0);
    out[0] = kAlphabet[group >> 18];
    out[1] = kAlphabet[(group >> 12) & 0x3f];
    if (rest == 2) out[2] = kAlphabet[(group >> 6) & 0x3f];
  }
  return text;
}

std::optional<Bytes> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  Bytes out(text.size() / 4 * 3);
  std::size_t written = 0;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    // "=" may stand only in the last one or two places of the last group.
    std::size_t padding = 0;
    if (i + 4 == text.size() && text[i + 3] == '=') padding = text[i + 2] == '=' ? 2 : 1;
    std::uint32_t group = 0;
    for (std::size_t j = 0; j < 4 - padding; ++j) {
      const std::uint8_t value = sextet(text[i + j]);
      if (value == kInvalid) return std::nullopt;
      group |= static_cast<std::uint32_t>(value) << (18 - 6 * j);
    }
    // The bits below the last whole byte must be zero.
    if ((padding == 2 && (group & 0xffff) != 0) || (padding == 1 && (group & 0xff) != 0)) {
      return std::nullopt;
    }
    out[written++] = static_cast<std::uint8_t>(group >> 16);
    if (padding < 2) out[written++] = static_cast<std::uint8_t>(group >> 8);
    if (padding < 1) out[written++] = static_cast<std::uint8_t>(group);
  }
  out.resize(written);
  return out;
}

}  // namespace platform::crypto
