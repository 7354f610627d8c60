// URLs and percent-encoding.
//
// URL::parse accepts absolute URLs ("https://host:8443/path?query#fragment")
// and relative references ("/v2/login"): no spaces, control characters or
// characters a URL may not hold (" < > \ ^ ` { | }, "[" "]" outside an IPv6
// host), every "%" followed by two hex digits. Non-ASCII text (valid UTF-8) is
// accepted in the path, query and fragment and percent-encoded, as the
// platform's URL constructor does. Anything else is unusable text (nullopt).
//
// All functions are pure and safe to call from any thread.
#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class URL {
 public:
  static std::optional<URL> parse(std::string_view text);

  // The text as given, with non-ASCII characters percent-encoded.
  const std::string& absoluteString() const { return text_; }
  // Lower-cased ("https"); empty for a relative reference.
  const std::string& scheme() const { return scheme_; }
  // As written, without the brackets of an IPv6 literal; empty when absent.
  const std::string& host() const { return host_; }
  // The explicit port, if any.
  std::optional<int> port() const { return port_; }
  // Still percent-encoded; may be empty.
  const std::string& path() const { return path_; }
  // Without the "?"; empty when absent.
  const std::string& query() const { return query_; }
  // Without the "#"; empty when absent.
  const std::string& fragment() const { return fragment_; }

  bool isAbsolute() const { return !scheme_.empty(); }
  // True for "localhost", 127.0.0.0/8 and ::1 (also written as an IPv4-mapped
  // IPv6 address).
  bool isLoopbackHost() const;

 private:
  URL() = default;

  std::string text_;
  std::string scheme_;
  std::string host_;
  std::optional<int> port_;
  std::string path_;
  std::string query_;
  std::string fragment_;
};

// A set of ASCII characters left as they are by percentEncode(); every other
// byte (all non-ASCII bytes included) is written as "%XX" (upper-case hex).
class URLCharacterSet {
 public:
  URLCharacterSet() = default;
  explicit URLCharacterSet(std::string_view characters);

  // RFC 3986 query: letters, digits and "-._~!$&'()*+,;=:@/?".
  static URLCharacterSet queryAllowed();
  // Letters, digits and "-._~".
  static URLCharacterSet unreserved();

  URLCharacterSet& add(std::string_view characters);
  URLCharacterSet& remove(std::string_view characters);
  bool contains(char c) const;

 private:
  std::bitset<128> allowed_;
};

enum class EscapeSet {
  // Escapes non-ASCII bytes, controls, space and the characters that may not
  // appear in a URL (" % < > [ \ ] ^ ` { | }); keeps the reserved ones
  // (; / ? : @ & = + $ , #). "%" is escaped, so escaped text is escaped again.
  LegacyURL,
  // Escapes exactly the 13 characters # % ^ { } " [ ] | \ < > and space;
  // everything else, non-ASCII included, stays as it is.
  Gateway13,
  // Escapes everything outside URLCharacterSet::queryAllowed().
  QueryAllowed,
};

// A NUL byte is always escaped.
std::string percentEncode(std::string_view text, EscapeSet set);
std::string percentEncode(std::string_view text, const URLCharacterSet& allowed);

// Replaces every "%XX" by its byte. nullopt when a "%" is not followed by two
// hex digits or when the result is not valid UTF-8. "+" stays "+".
std::optional<std::string> percentDecode(std::string_view text);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool isValidUTF8(std::string_view text);

}  // namespace platform
