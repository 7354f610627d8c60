/*
 * Implements both directions of the request encoding. Decoding takes the body's first "data" and
 * "sign" fields, percent-decodes data, decodes strict Base64, decrypts AES-128-ECB with PKCS#7
 * removed and parses the JSON object; the signature is then recomputed from the decoded parameters
 * and compared with "sign". Encoding runs the same steps backwards. One OpenSSL helper gives the
 * MD5 and SHA-256 hex digests. No state is shared between calls.
 */
#include "dev_service/protocol_codec.h"

#include <openssl/evp.h>

#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "dev_service/json_params.h"

namespace dev_service {

namespace {

using Bytes = std::vector<unsigned char>;

// Replaces each "%XY" by the byte of its two hex digits, in either case, and copies every other
// character, "+" included. A "%" without two hex digits after it fails the whole text: "%4" and
// "%G1" give nothing, while "a%2Bb" gives "a+b".
std::optional<std::string> percentDecode(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex(text[i + 1]);
    const int low = hex(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// Strict Base64: standard alphabet, length a multiple of 4, "=" only at the
// end, and no stray bits under the padding.
std::optional<Bytes> base64Decode(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  // Padded Base64 always has a length divisible by four; the empty text is refused rather than
  // decoded to no bytes.
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  // Only the last one or two characters can count as padding; a "=" anywhere else fails value().
  std::size_t padding = 0;
  if (text.back() == '=') ++padding;
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      const bool inPadding = i + 4 == text.size() && k >= 4 - static_cast<int>(padding);
      v[k] = inPadding ? (c == '=' ? 0 : -1) : value(c);
      if (v[k] < 0) return std::nullopt;
    }
    // Four 6-bit values make three bytes; the last quartet also yields three, and the resize below
    // drops those standing for padding.
    const unsigned triple = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    // Canonical only: the bits that padding leaves unused must be zero.
    if (i + 4 == text.size() &&
        ((padding == 2 && (triple & 0xffff)) || (padding == 1 && (triple & 0xff)))) {
      // "TQ==" decodes to "M", but "TR==" is refused: R is 17, and its low four bits would fall
      // under the padding.
      return std::nullopt;
    }
    out.push_back(static_cast<unsigned char>(triple >> 16));
    out.push_back(static_cast<unsigned char>(triple >> 8));
    out.push_back(static_cast<unsigned char>(triple));
  }
  out.resize(out.size() - padding);
  return out;
}

// EVP_EncodeBlock writes four characters per three bytes plus a terminating NUL, hence the extra
// byte; the resize drops the NUL, and empty input gives an empty string.
std::string base64Encode(const Bytes& data) {
  std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(),
                                      static_cast<int>(data.size()));
  out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
  return out;
}

// The key is the text's first 16 bytes: a shorter text is padded with zero bytes, and a longer one
// has its tail ignored.
std::array<unsigned char, 16> aesKey(std::string_view key) {
  std::array<unsigned char, 16> bytes{};
  for (std::size_t i = 0; i < key.size() && i < bytes.size(); ++i) {
    bytes[i] = static_cast<unsigned char>(key[i]);
  }
  return bytes;
}

// Uses OpenSSL's default PKCS#7 padding, so encryption adds 1 to 16 bytes, which the output buffer
// has room for. Decryption gives nothing when the padding does not check out.
std::optional<Bytes> aes128Ecb(bool encrypt, std::string_view key, const Bytes& input) {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      &EVP_CIPHER_CTX_free);
  if (!ctx) return std::nullopt;
  const auto keyBytes = aesKey(key);
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, keyBytes.data(), nullptr,
                        encrypt ? 1 : 0) != 1) {
    return std::nullopt;
  }
  Bytes out(input.size() + 16);
  int written = 0;
  int last = 0;
  if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(),
                       static_cast<int>(input.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
    return std::nullopt;
  }
  out.resize(static_cast<std::size_t>(written + last));
  return out;
}

// Builds a new string: replacing in place would move the tail once per match.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (auto at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
    out.append(text.substr(start, at - start)).append(to);
    start = at + from.size();
  }
  out.append(text.substr(start));
  return out;
}

// Hashes the view in one call and writes each digest byte as two lower-case hex digits: 32
// characters for MD5, 64 for SHA-256.
std::string hexDigest(std::string_view bytes, const EVP_MD* algorithm) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, algorithm, nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0f];
  }
  return hex;
}

}  // namespace

std::optional<std::string> base64DecodeText(std::string_view text) {
  const auto bytes = base64Decode(text);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

std::string md5Hex(std::string_view bytes) {
  return hexDigest(bytes, EVP_md5());
}

std::string sha256Hex(std::string_view bytes) {
  return hexDigest(bytes, EVP_sha256());
}

// Params {b: "2", a: "1"} with key K hash "a=1&b=2&K"; with no parameters the text is "&K".
std::string signatureOf(const std::map<std::string, ParamValue>& params, std::string_view key) {
  std::string text;
  for (const auto& [name, value] : params) {  // std::map: byte order of the keys
    if (!text.empty()) text += '&';
    text += name;
    text += '=';
    text += value.text;
  }
  text += '&';
  text += key;
  // The digest covers the bytes up to the first NUL.
  return md5Hex(std::string_view(text).substr(0, text.find('\0')));
}

DecodedBody decodeRequestBody(std::string_view body, std::string_view key) {
  DecodedBody result;
  if (body.size() > kMaxRequestBodyBytes) {
    result.error = "body too large";
    return result;
  }
  std::optional<std::string_view> data;
  std::optional<std::string_view> sign;
  std::size_t start = 0;
  // Visits every piece, including an empty one after a trailing "&". Names are matched before any
  // percent-decoding, the first "data" and "sign" win, and a piece without "=" is skipped.
  while (start <= body.size()) {
    const auto end = std::min(body.find('&', start), body.size());
    const std::string_view piece = body.substr(start, end - start);
    const auto equals = piece.find('=');
    if (equals != std::string_view::npos) {
      const std::string_view name = piece.substr(0, equals);
      const std::string_view value = piece.substr(equals + 1);
      if (name == "data" && !data) data = value;
      if (name == "sign" && !sign) sign = value;
    }
    start = end + 1;
  }
  if (!data || data->empty()) {
    result.error = "no data field";
    return result;
  }
  auto unescaped = percentDecode(*data);
  if (!unescaped) {
    result.error = "data is not percent-encoded text";
    return result;
  }
  auto cipher = base64Decode(*unescaped);
  if (!cipher) {
    result.error = "data is not Base64";
    return result;
  }
  auto plain = aes128Ecb(false, key, *cipher);
  if (!plain) {
    result.error = "data does not decrypt";
    return result;
  }
  // Kept even when it fails to parse, so the caller sees what was decrypted.
  result.json.assign(plain->begin(), plain->end());
  auto object = parseJsonObject(result.json);
  if (!object) {
    result.error = "payload is not a JSON object of bounded depth";
    return result;
  }
  result.params = paramsOf(*object);
  // Set before the signature check, so a mismatch, which keeps the params, differs from a body
  // that never decoded. A missing "sign" is a mismatch, and "sign" is compared as sent.
  result.decoded = true;
  result.signatureOk = sign && *sign == signatureOf(result.params, key);
  if (!result.signatureOk) result.error = "signature mismatch";
  return result;
}

// percentDecode turns "%2B" back into "+"; "/" and "=" pass through unchanged. A failed encryption
// gives an empty string.
std::string encodePayload(std::string_view plainText, std::string_view key) {
  auto cipher = aes128Ecb(true, key, Bytes(plainText.begin(), plainText.end()));
  return cipher ? replaceAll(base64Encode(*cipher), "+", "%2B") : std::string();
}

std::optional<std::string> encodeRequestBody(std::string_view jsonObjectText,
                                             std::string_view key) {
  auto object = parseJsonObject(jsonObjectText);
  if (!object) return std::nullopt;
  // The signature covers the parameters parsed from the text, while the payload encrypts the text
  // exactly as given.
  return "data=" + encodePayload(jsonObjectText, key) +
         "&sign=" + signatureOf(paramsOf(*object), key);
}

}  // namespace dev_service
