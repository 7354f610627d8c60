// Base64 with the standard alphabet and "=" padding (RFC 4648 section 4).
// The decoder is strict where OpenSSL's EVP_DecodeBlock is lax: it refuses
// white space, characters outside the alphabet, a length that is not a
// multiple of four, padding anywhere but at the end, and pad bits that are
// not zero (so every accepted text is the one the encoder would write).
#include <array>
#include <cstdint>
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

// Appends the Base64 text of `data` to `out`; with EscapePlus every "+" is
// written "%2B" as it goes, so a form body needs no second pass.
template <bool EscapePlus>
void appendBase64(std::string& out, std::span<const std::uint8_t> data) {
  const std::size_t groups = (data.size() + 2) / 3;
  // Room for the text and, when escaping, the expected "%2B"s (one "+" in 64
  // characters); grown on the rare text with more.
  std::size_t start = out.size();
  out.resize(start + 4 * groups + (EscapePlus ? groups / 8 + 12 : 0));
  // Kept in locals: a store through a char pointer could change the string's
  // own fields, so reading them in the loop would reload them every time.
  char* at = out.data() + start;
  char* end = out.data() + out.size();
  const auto put = [&](std::uint32_t sextet) {
    if constexpr (EscapePlus) {
      if (sextet == 62) {
        at[0] = '%';
        at[1] = '2';
        at[2] = 'B';
        at += 3;
        return;
      }
    }
    *at++ = kAlphabet[sextet];
  };
  const auto room = [&] {
    if constexpr (EscapePlus) {
      // A group takes at most 12 characters.
      if (end - at < 12) {
        const std::size_t written = static_cast<std::size_t>(at - out.data());
        out.resize(out.size() * 2 + 12);
        at = out.data() + written;
        end = out.data() + out.size();
      }
    }
  };
  const std::uint8_t* in = data.data();
  const std::size_t whole = data.size() / 3 * 3;
  for (std::size_t i = 0; i < whole; i += 3) {
    room();
    const std::uint32_t group = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    const std::uint32_t a = group >> 18;
    const std::uint32_t b = (group >> 12) & 0x3f;
    const std::uint32_t c = (group >> 6) & 0x3f;
    const std::uint32_t d = group & 0x3f;
    if (EscapePlus && (a == 62 || b == 62 || c == 62 || d == 62)) {
      put(a);
      put(b);
      put(c);
      put(d);
      continue;
    }
    at[0] = kAlphabet[a];
    at[1] = kAlphabet[b];
    at[2] = kAlphabet[c];
    at[3] = kAlphabet[d];
    at += 4;
  }
  const std::size_t rest = data.size() - whole;
  if (rest > 0) {
    room();
    const std::uint32_t group = (in[whole] << 16) | (rest == 2 ? in[whole + 1] << 8 : 0);
    put(group >> 18);
    put((group >> 12) & 0x3f);
    if (rest == 2) {
      put((group >> 6) & 0x3f);
    } else {
      *at++ = '=';
    }
    *at++ = '=';
  }
  out.resize(static_cast<std::size_t>(at - out.data()));
}

}  // namespace

std::string base64Encode(const Bytes& data) {
  std::string text;
  appendBase64<false>(text, data);
  return text;
}

void appendBase64EscapingPlus(std::string& out, std::span<const std::uint8_t> data) {
  appendBase64<true>(out, data);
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
