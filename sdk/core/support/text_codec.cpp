/*
 * Stateless text conversions: hashing, an e-mail pattern check, Base64, AES and DES wrappers,
 * query-string parsing and escaping. The one piece of shared state is the compiled e-mail pattern,
 * a function-local static. urlEncodeFromBase64StrOfDES128Encrypt chains
 * base64StringFromDES128Encrypt and escapePlusSigns.
 */
#include "sdk/core/support/text_codec.h"

#include <algorithm>
#include <vector>

#include "platform/crypto/crypto.h"
#include "platform/foundation/regex.h"
#include "platform/foundation/url.h"
#include "sdk/core/session/data_cipher.h"

namespace sdk {

namespace {

constexpr std::string_view kEmailPattern = R"(\w+([-+.]\w+)*@\w+([-.]\w+)*\.\w+([-.]\w+)*)";

// Always yields at least one part; a trailing separator adds an empty last part. For example,
// "a=b=c" split on '=' gives a, b, c.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// Adds a value under a key; a key seen again turns its entry into a list.
void addParameter(platform::Dictionary& parameters, const std::string& key, std::string value) {
  // For "a=1&a=2&a=3" the second value wraps the first into a two-element array, and the third is
  // appended, giving ["1","2","3"].
  platform::Value* existing = parameters.get(key);
  if (!existing) {
    parameters.set(key, std::move(value));
  } else if (auto* list = existing->asArray()) {
    list->emplace_back(std::move(value));
  } else {
    *existing = platform::Value(platform::Array{*existing, platform::Value(std::move(value))});
  }
}

}  // namespace

std::string md5String(std::string_view text) {
  if (text.empty()) return {};
  // Bytes after an embedded NUL are not hashed; without one, find gives npos and the whole text is
  // hashed.
  const auto nul = text.find('\0');
  return platform::crypto::md5Hex(text.substr(0, nul));
}

bool isValidateEmail(std::string_view text) {
  if (text.empty()) return false;
  // Compiled on the first call only. A failed compile leaves it empty, and every check then
  // returns false.
  static const auto regex = platform::Regex::compile(kEmailPattern);
  return regex && regex->fullMatch(text);
}

std::string base64String(std::string_view text) {
  if (text.empty()) return {};
  return platform::crypto::base64Encode(platform::toBytes(text));
}

std::optional<std::string> base64FromAES128Encrypt(std::string_view text, std::string_view key) {
  // Encrypts the text in place of a copy of its bytes (a request's JSON text
  // is several kilobytes); the same cipher as AES128EncryptWithKey.
  auto cipher =
      platform::crypto::aes128EcbText(platform::crypto::Op::Encrypt, aesKeyBytes(key), text);
  if (!cipher) return std::nullopt;
  return platform::crypto::base64Encode(*cipher);
}

std::optional<platform::Dictionary> getURLParameters(std::string_view url) {
  const auto mark = url.find('?');
  if (mark == std::string_view::npos) return std::nullopt;
  const std::string_view query = url.substr(mark + 1);

  // A piece without '=' has one part, so front and back match: "?x&y=1" gives x:"x", y:"1". For
  // "k=a=b" the middle part is dropped. A piece that fails to decode is skipped.
  if (query.find('&') != std::string_view::npos) {
    platform::Dictionary parameters;
    for (std::string_view piece : split(query, '&')) {
      const auto parts = split(piece, '=');
      auto key = platform::percentDecode(parts.front());
      auto value = platform::percentDecode(parts.back());
      if (!key || !value) continue;
      addParameter(parameters, *key, std::move(*value));
    }
    return parameters;
  }

  // Without '&', the query must contain '=', and one failed decode gives nothing at all.
  const auto parts = split(query, '=');
  if (parts.size() < 2) return std::nullopt;
  auto key = platform::percentDecode(parts.front());
  auto value = platform::percentDecode(parts.back());
  if (!key || !value) return std::nullopt;
  platform::Dictionary parameters;
  parameters.set(*key, std::move(*value));
  return parameters;
}

std::optional<std::string> stringFromBase64String(std::string_view text) {
  if (text.empty()) return std::nullopt;
  auto bytes = platform::crypto::base64Decode(text);
  if (!bytes) return std::nullopt;
  std::string decoded = platform::toString(*bytes);
  if (!platform::isValidUTF8(decoded)) return std::nullopt;
  return decoded;
}

std::string base64FromDES128Encrypt(std::string_view text, std::string_view /*key*/) {
  return platform::crypto::base64Encode(platform::toBytes(text));
}

std::optional<std::string> base64StringFromDES128Encrypt(std::string_view text,
                                                         std::string_view key) {
  auto cipher = DES128EncryptWithKey(platform::toBytes(text), key);
  if (!cipher) return std::nullopt;
  return platform::crypto::base64Encode(*cipher);
}

std::optional<std::string> urlEncodeFromBase64StrOfDES128Encrypt(std::string_view text,
                                                                 std::string_view key) {
  auto base64 = base64StringFromDES128Encrypt(text, key);
  if (!base64) return std::nullopt;
  return escapePlusSigns(*base64);
}

std::string DES128DecryptBase64StrWithKey(std::string_view /*text*/, std::string_view /*key*/) {
  return {};
}

std::string urlEncodeString(std::string_view text) {
  return platform::percentEncode(text, platform::EscapeSet::QueryAllowed);
}

std::string escapePlusSigns(std::string_view text) {
  // Sized once, then copied a run at a time: a request's Base64 text is
  // long and has a "+" every 64 characters or so.
  const auto plusSigns = static_cast<std::size_t>(std::count(text.begin(), text.end(), '+'));
  std::string out;
  // Each '+' grows by two characters: "a+b+" reserves 4+4 and becomes "a%2Bb%2B".
  out.reserve(text.size() + 2 * plusSigns);
  std::size_t start = 0;
  for (auto at = text.find('+'); at != std::string_view::npos; at = text.find('+', start)) {
    out.append(text.data() + start, at - start);
    out += "%2B";
    start = at + 1;
  }
  // Copies the tail after the last '+', or the whole text when there was none.
  out.append(text.data() + start, text.size() - start);
  return out;
}

}  // namespace sdk
