// Base64 with the standard alphabet and "=" padding (RFC 4648 section 4).
// The decoder is strict where OpenSSL's EVP_DecodeBlock is lax: it refuses
// white space, characters outside the alphabet, a length that is not a
// multiple of four, padding anywhere but at the end, and pad bits that are
// not zero (so every accepted text is the one the encoder would write).
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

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

namespace {

// Two output characters for each 12-bit half of a group: one load and one
// store where the plain table takes two of each.
constexpr std::array<std::array<char, 2>, 4096> makePairTable() {
  std::array<std::array<char, 2>, 4096> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = {kAlphabet[i >> 6], kAlphabet[i & 0x3f]};
  }
  return table;
}
constexpr auto kPairs = makePairTable();

// Appends the Base64 text of `data` to `out`, sized once, with no test in
// the loop.
void appendBase64(std::string& out, std::span<const std::uint8_t> data) {
  const std::size_t start = out.size();
  out.resize(start + 4 * ((data.size() + 2) / 3));
  // Kept in a local: a store through a char pointer could change the
  // string's own fields, so reading them in the loop would reload them.
  char* at = out.data() + start;
  const std::uint8_t* in = data.data();
  const std::size_t whole = data.size() / 3 * 3;
  for (std::size_t i = 0; i < whole; i += 3) {
    const std::uint32_t group = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    std::memcpy(at, kPairs[group >> 12].data(), 2);
    std::memcpy(at + 2, kPairs[group & 0xfff].data(), 2);
    at += 4;
  }
  const std::size_t rest = data.size() - whole;
  if (rest > 0) {
    const std::uint32_t group = (in[whole] << 16) | (rest == 2 ? in[whole + 1] << 8 : 0);
    at[0] = kAlphabet[group >> 18];
    at[1] = kAlphabet[(group >> 12) & 0x3f];
    at[2] = rest == 2 ? kAlphabet[(group >> 6) & 0x3f] : '=';
    at[3] = '=';
  }
}

// Writes every "+" of out[start...] as "%2B", in place: the text grows once
// and each run between two "+" moves once, from the back.
void escapePlusFrom(std::string& out, std::size_t start) {
  std::size_t count = 0;
  {
    const char* at = out.data() + start;
    const char* end = out.data() + out.size();
    while ((at = static_cast<const char*>(std::memchr(at, '+', end - at))) != nullptr) {
      ++count;
      ++at;
    }
  }
  if (count == 0) return;
  std::size_t read = out.size();
  out.resize(read + 2 * count);
  char* data = out.data();
  std::size_t write = out.size();
  while (count-- > 0) {
    const char* plus = static_cast<const char*>(memrchr(data + start, '+', read - start));
    const std::size_t after = static_cast<std::size_t>(plus - data) + 1;
    write -= read - after;
    std::memmove(data + write, data + after, read - after);
    write -= 3;
    std::memcpy(data + write, "%2B", 3);
    read = after - 1;
  }
}

}  // namespace

std::string base64Encode(const Bytes& data) {
  std::string text;
  appendBase64(text, data);
  return text;
}

void appendBase64EscapingPlus(std::string& out, std::span<const std::uint8_t> data) {
  const std::size_t start = out.size();
  appendBase64(out, data);
  escapePlusFrom(out, start);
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
