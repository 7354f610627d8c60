/*
 * Validates URL text, splits it into scheme, host, port, path, query and fragment, and converts
 * text to and from percent-escapes. parse runs whole-text checks first (UTF-8, forbidden
 * characters, escape shape), then takes off the scheme, then an authority after "//" through
 * parseAuthority. It then escapes the non-ASCII bytes of the rest with encodeTail before cutting
 * that at "#" and "?". Every percentEncode variant goes through encodeKeeping, which escapes each
 * byte its predicate rejects; URLCharacterSet is a 128-bit table of ASCII characters.
 */
#include "platform/foundation/url.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isHex(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

char toLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), toLower);
  return out;
}

bool isNonASCII(char c) {
  return static_cast<unsigned char>(c) >= 0x80;
}

// Characters that never appear literally in a URL (RFC 3986 excludes them
// everywhere; "[" and "]" are checked separately because an IPv6 host uses
// them).
bool isForbidden(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Covers space, every control byte and DEL. NUL must be caught here, because strchr below would
  // match a NUL against the string's own terminator.
  if (u <= 0x20 || u == 0x7F) return true;
  return std::strchr("\"<>\\^`{|}", c) != nullptr;
}

void appendEscaped(std::string& out, unsigned char byte) {
  out += '%';
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

// Every "%" is followed by two hex digits.
bool escapesAreWellFormed(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    // Fewer than two characters follow the "%": in "a%4" (size 3), i is 1 and i + 2 is 3, so the
    // text is refused.
    if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
    i += 2;
  }
  return true;
}

std::optional<std::size_t> schemeLength(std::string_view text) {
  if (text.empty() || !isAlpha(text[0])) return std::nullopt;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ':') return i;
    if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  return std::nullopt;
}

bool isRegNameChar(char c) {
  return isAlpha(c) || isDigit(c) || std::strchr("-._~!$&'()*+,;=%", c) != nullptr;
}

struct Authority {
  std::string host;
  std::optional<int> port;
};

std::optional<Authority> parseAuthority(std::string_view text) {
  // The last "@" is taken, so a user part that itself holds "@" is skipped whole.
  if (const auto at = text.rfind('@'); at != std::string_view::npos) {
    text.remove_prefix(at + 1);  // user information is accepted and ignored
  }
  Authority result;
  std::string_view rest;
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // The brackets are dropped: "[::1]:8080" gives close 4, host "::1" and rest ":8080". Anything
    // but a colon after "]" is refused below.
    result.host = std::string(text.substr(1, close - 1));
    in6_addr address{};
    if (inet_pton(AF_INET6, result.host.c_str(), &address) != 1) return std::nullopt;
    rest = text.substr(close + 1);
  } else {
    const auto colon = text.find(':');
    result.host = std::string(text.substr(0, colon));
    if (!std::all_of(result.host.begin(), result.host.end(), isRegNameChar)) return std::nullopt;
    // The first colon splits host from port; without one, the whole text is the host and no port
    // is set.
    rest = colon == std::string_view::npos ? std::string_view{} : text.substr(colon);
  }
  if (rest.empty()) return result;
  if (rest.front() != ':') return std::nullopt;
  rest.remove_prefix(1);
  if (rest.empty()) return result;  // "host:" means the default port
  // At most five digits keeps stoi in range; "99999" passes this test and is then refused by the
  // 65535 check.
  if (rest.size() > 5 || !std::all_of(rest.begin(), rest.end(), isDigit)) return std::nullopt;
  const int port = std::stoi(std::string(rest));
  if (port > 65535) return std::nullopt;
  result.port = port;
  return result;
}

// Path, query and fragment: non-ASCII characters become escapes; "[" and "]"
// are not allowed here.
std::optional<std::string> encodeTail(std::string_view tail) {
  std::string out;
  out.reserve(tail.size());
  for (const char c : tail) {
    // The whole-text check let brackets through for IPv6 hosts, so they are refused here instead.
    if (c == '[' || c == ']') return std::nullopt;
    if (isNonASCII(c)) {
      appendEscaped(out, static_cast<unsigned char>(c));
    } else {
      out += c;
    }
  }
  return out;
}

bool isLegacyLegal(char c) {
  return isAlpha(c) || isDigit(c) || std::strchr("-_.!~*'();/?:@&=+$,#", c) != nullptr;
}

bool isGatewayEscaped(char c) {
  return std::strchr("#%^{}\"[]|\\<> ", c) != nullptr;
}

template <typename Keep>
std::string encodeKeeping(std::string_view text, Keep keep) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // NUL is tested on its own because isLegacyLegal, or a URLCharacterSet that holds NUL, would
    // otherwise keep it.
    if (c != '\0' && keep(c)) {
      out += c;
    } else {
      appendEscaped(out, static_cast<unsigned char>(c));
    }
  }
  return out;
}

}  // namespace

std::optional<URL> URL::parse(std::string_view text) {
  if (text.empty() || !isValidUTF8(text)) return std::nullopt;
  if (std::any_of(text.begin(), text.end(), isForbidden)) return std::nullopt;
  if (!escapesAreWellFormed(text)) return std::nullopt;

  URL url;
  std::string_view rest = text;
  if (const auto length = schemeLength(text)) {
    url.scheme_ = lowered(text.substr(0, *length));
    rest.remove_prefix(*length + 1);
  }
  // This is the scheme and its colon exactly as written, not lowered: absoluteString keeps
  // "HTTPS:" while scheme() gives "https".
  std::string head(text.substr(0, text.size() - rest.size()));
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto end = rest.find_first_of("/?#");
    const auto authority = rest.substr(0, end);
    // Non-ASCII bytes are refused in the authority, not escaped as they are in the tail.
    if (std::any_of(authority.begin(), authority.end(), isNonASCII)) return std::nullopt;
    const auto parsed = parseAuthority(authority);
    if (!parsed) return std::nullopt;
    url.host_ = parsed->host;
    url.port_ = parsed->port;
    head += "//";
    head += authority;
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  } else if (std::any_of(head.begin(), head.end(), isNonASCII)) {
    return std::nullopt;
  }

  // The split happens after escaping, so path, query and fragment hold "%C3%A9" for "é". The first
  // "#" starts the fragment and the first "?" before it starts the query: "/a?b#c?d" gives path
  // "/a", query "b" and fragment "c?d". A second "#" is refused.
  const auto tail = encodeTail(rest);
  if (!tail) return std::nullopt;
  std::string_view remaining = *tail;
  const auto hash = remaining.find('#');
  if (hash != std::string_view::npos) {
    url.fragment_ = std::string(remaining.substr(hash + 1));
    if (url.fragment_.find('#') != std::string::npos) return std::nullopt;
    remaining = remaining.substr(0, hash);
  }
  const auto question = remaining.find('?');
  if (question != std::string_view::npos) {
    url.query_ = std::string(remaining.substr(question + 1));
    remaining = remaining.substr(0, question);
  }
  url.path_ = std::string(remaining);
  url.text_ = head + *tail;
  return url;
}

bool URL::isLoopbackHost() const {
  if (host_.empty()) return false;
  const std::string host = lowered(host_);
  if (host == "localhost" || host == "localhost.") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
    return (ntohl(v4.s_addr) >> 24) == 127;
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    // An IPv4-mapped address (::ffff:a.b.c.d) keeps its IPv4 bytes at indexes 12 to 15, so byte 12
    // is the first octet.
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
  }
  return false;
}

URLCharacterSet::URLCharacterSet(std::string_view characters) {
  add(characters);
}

URLCharacterSet URLCharacterSet::unreserved() {
  URLCharacterSet set("-._~0123456789");
  for (char c = 'a'; c <= 'z'; ++c) {
    set.allowed_.set(static_cast<std::size_t>(c));
    set.allowed_.set(static_cast<std::size_t>(c - 'a' + 'A'));
  }
  return set;
}

URLCharacterSet URLCharacterSet::queryAllowed() {
  auto set = unreserved();
  set.add("!$&'()*+,;=:@/?");
  return set;
}

URLCharacterSet& URLCharacterSet::add(std::string_view characters) {
  for (const char c : characters) {
    // Bytes of 0x80 and above would index past the 128 bits, so they are skipped. contains() also
    // rejects them, which keeps every non-ASCII byte escaped.
    if (!isNonASCII(c)) allowed_.set(static_cast<std::size_t>(c));
  }
  return *this;
}

URLCharacterSet& URLCharacterSet::remove(std::string_view characters) {
  for (const char c : characters) {
    if (!isNonASCII(c)) allowed_.reset(static_cast<std::size_t>(c));
  }
  return *this;
}

bool URLCharacterSet::contains(char c) const {
  return !isNonASCII(c) && allowed_.test(static_cast<std::size_t>(c));
}

std::string percentEncode(std::string_view text, const URLCharacterSet& allowed) {
  return encodeKeeping(text, [&](char c) { return allowed.contains(c); });
}

std::string percentEncode(std::string_view text, EscapeSet set) {
  switch (set) {
    case EscapeSet::LegacyURL:
      return encodeKeeping(text, isLegacyLegal);
    case EscapeSet::Gateway13:
      return encodeKeeping(text, [](char c) { return !isGatewayEscaped(c); });
    case EscapeSet::QueryAllowed:
      return percentEncode(text, URLCharacterSet::queryAllowed());
  }
  // Reached only for a value outside the three listed; the text then comes back unescaped.
  return std::string(text);
}

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return std::nullopt;
    // Upper- or lower-case hex both work: "%2f" gives 2*16+15 = 47, which is "/".
    out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
    i += 2;
  }
  // The check runs after decoding, so "%C3%A9" passes while a lone "%C3" is refused.
  if (!isValidUTF8(out)) return std::nullopt;
  return out;
}

bool isValidUTF8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    // 0xC0 and 0xC1 only start overlong two-byte forms, and 0xF5 and up only start code points
    // past U+10FFFF, so neither range is accepted as a lead byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      codePoint = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    static constexpr std::array<std::uint32_t, 5> kMinimum{0, 0, 0x80, 0x800, 0x10000};
    // kMinimum, indexed by length, rejects overlong forms: E0 80 80 decodes to 0, which is under
    // 0x800. F4 90 80 80 decodes to 0x110000, which is above the limit.
    if (codePoint < kMinimum[length] || codePoint > 0x10FFFF) return false;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return false;
    i += length;
  }
  return true;
}

}  // namespace platform
