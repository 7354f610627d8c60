/*
 * Builds the texts that log lines carry in place of secrets, reply bodies and addresses. Every cut
 * goes through prefixBytes, which counts UTF-8 characters rather than bytes, so a cut never splits
 * a multi-byte sequence. The ellipsis marks that text was dropped.
 */
#include "sdk/core/support/log_redaction.h"

#include <cstddef>

namespace sdk {

namespace {

constexpr std::size_t kShownCharacters = 4;
constexpr std::size_t kShownKeyCharacters = 64;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // "…"

// Byte length of the first `count` UTF-8 characters (all of it when shorter).
std::size_t prefixBytes(std::string_view text, std::size_t count) {
  std::size_t index = 0;
  while (index < text.size() && count > 0) {
    // Steps past one lead byte, then past every continuation byte (10xxxxxx); e.g. "é" is two
    // bytes, so prefixBytes("éa", 1) returns 2.
    ++index;
    while (index < text.size() && (static_cast<unsigned char>(text[index]) & 0xC0) == 0x80) ++index;
    --count;
  }
  return index;
}

// A key as a log line may show it: one line, of bounded length.
std::string printableKey(std::string_view key) {
  std::string text(key.substr(0, prefixBytes(key, kShownKeyCharacters)));
  for (char& c : text) {
    // Control bytes are replaced one for one, so the length is unchanged and the size check below
    // only detects the 64-character cut.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  if (text.size() < key.size()) text += kEllipsis;
  return text;
}

}  // namespace

std::string redactedSecret(std::string_view secret) {
  const std::size_t shown = prefixBytes(secret, kShownCharacters);
  // A prefix covering the whole secret would show it in full, so only the ellipsis is returned:
  // "abc" gives "…", while "abcde" gives "abcd…".
  if (shown >= secret.size()) return std::string(kEllipsis);
  std::string text(secret.substr(0, shown));
  text += kEllipsis;
  return text;
}

std::string redactedSecret(const std::optional<std::string>& secret) {
  if (!secret) return "(null)";
  return redactedSecret(std::string_view(*secret));
}

std::string replyOutline(const platform::Bytes& body, const platform::Dictionary& object) {
  std::string text = std::to_string(body.size()) + " bytes";
  const char* separator = ", keys: ";
  for (const std::string& key : object.keys()) {
    text += separator;
    text += printableKey(key);
    separator = ", ";
  }
  return text;
}

std::string addressWithoutQuery(std::string_view address) {
  // With neither '?' nor '#', find_first_of gives npos and substr keeps the whole address.
  return std::string(address.substr(0, address.find_first_of("?#")));
}

}  // namespace sdk
