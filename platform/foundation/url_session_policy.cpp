/*
 * Decides whether the URL session may send to an address, and builds the request that follows a
 * redirect. addressRefusal parses the address with the session's URL parser and applies the
 * scheme, host and loopback rules. It then reads the absolute form again with curl's URL API and
 * refuses the address unless both readings give the same scheme and host; only then does it fill
 * in the CheckedAddress. redirectedRequest copies the previous request and rewrites its method,
 * body and headers from the status and from whether the two addresses share an origin. No function
 * here keeps state between calls.
 */
#include "platform/foundation/url_session_policy.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/foundation/url.h"

namespace platform {

namespace {

// Each byte goes through unsigned char, so bytes above 0x7f never reach std::tolower as negative
// values.
std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  // The lengths are compared first, so strncasecmp reads only bytes that both views hold; a
  // string_view need not end in a NUL.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The scheme an address names ("http" for "HTTP://x{"), or nothing for a
// relative reference.
std::optional<std::string> leadingScheme(std::string_view address) {
  const auto colon = address.find(':');
  // No colon, or a colon in front ("x" or ":x"), means a relative reference.
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const auto scheme = address.substr(0, colon);
  // RFC 3986 scheme syntax: a letter, then letters, digits, '+', '-' or '.'. Text such as "a b:c"
  // fails it and counts as relative.
  const bool wellFormed = std::isalpha(static_cast<unsigned char>(scheme.front())) &&
                          std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
                            return std::isalnum(c) || c == '+' || c == '-' || c == '.';
                          });
  if (!wellFormed) return std::nullopt;
  return lowered(scheme);
}

long unreadableAddressCode(std::string_view address, AddressUse use,
                           std::string_view currentScheme) {
  if (use == AddressUse::Request) return kURLErrorBadURL;
  // A scheme the redirect names decides the code; without one, the scheme of the address that
  // answered decides. "https" gives -1000 and anything else gives -1022, so a relative reference
  // under http gives -1022.
  const std::string scheme = leadingScheme(address).value_or(lowered(currentScheme));
  return scheme == "https" ? kURLErrorBadURL
                           : kURLErrorAppTransportSecurityRequiresSecureConnection;
}

// The scheme and host as curl reads them (host without IPv6 brackets).
struct CurlReading {
  std::string scheme;
  std::string host;
};

// This is the reading curl itself will use when it connects; nullopt when curl rejects the address
// or gives no scheme or no host.
std::optional<CurlReading> readWithCurl(const std::string& address) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  auto part = [&](CURLUPart which) -> std::optional<std::string> {
    char* text = nullptr;
    if (curl_url_get(handle.get(), which, &text, 0) != CURLUE_OK || !text) return std::nullopt;
    std::string value(text);
    curl_free(text);
    return value;
  };
  const auto scheme = part(CURLUPART_SCHEME);
  auto host = part(CURLUPART_HOST);
  if (!scheme || !host) return std::nullopt;
  // Strips the brackets curl keeps around an IPv6 literal: "[::1]" becomes "::1".
  if (host->size() >= 2 && host->front() == '[' && host->back() == ']') {
    *host = host->substr(1, host->size() - 2);
  }
  return CurlReading{lowered(*scheme), std::move(*host)};
}

// `absolute` is url.absoluteString().
bool curlAgrees(const URL& url, const std::string& absolute) {
  const auto reading = readWithCurl(absolute);
  // The scheme must match exactly (curl's is lowered above) and the host ignoring case. Otherwise
  // the loopback check would have passed a host other than the one curl connects to.
  return reading && reading->scheme == url.scheme() &&
         equalsIgnoringCase(reading->host, url.host());
}

int effectivePort(const URL& url) {
  if (url.port()) return *url.port();
  return url.scheme() == "https" ? 443 : 80;
}

bool sameOrigin(std::string_view a, std::string_view b) {
  const auto left = URL::parse(a);
  const auto right = URL::parse(b);
  // An address that fails to parse counts as another origin, so the credential headers are
  // removed.
  return left && right && left->scheme() == right->scheme() &&
         equalsIgnoringCase(left->host(), right->host()) &&
         effectivePort(*left) == effectivePort(*right);
}

void removeHeaders(HTTPHeaders& headers, std::initializer_list<std::string_view> names) {
  // Removes every field whose name matches any of `names` ignoring case, duplicates included.
  std::erase_if(headers, [&](const auto& field) {
    return std::any_of(names.begin(), names.end(), [&](std::string_view name) {
      return equalsIgnoringCase(field.first, name);
    });
  });
}

}  // namespace

std::optional<long> addressRefusal(std::string_view address, AddressUse use,
                                   std::string_view currentScheme, CheckedAddress* checked) {
  const auto url = URL::parse(address);
  if (!url) return unreadableAddressCode(address, use, currentScheme);
  if (!url->isAbsolute()) {
    // A redirect's address has already been resolved against the current
    // one: a relative reference here is one that could not be resolved.
    if (use == AddressUse::Redirect) return unreadableAddressCode(address, use, currentScheme);
    return kURLErrorUnsupportedURL;
  }
  if (url->scheme() != "http" && url->scheme() != "https") return kURLErrorUnsupportedURL;
  if (url->host().empty()) return kURLErrorBadURL;
  // This is checked before curl's reading, so a non-loopback http address gets -1022 whatever curl
  // would make of it.
  if (url->scheme() == "http" && !url->isLoopbackHost()) {
    return kURLErrorAppTransportSecurityRequiresSecureConnection;
  }
  // The same absolute string is checked against curl and handed out as the address to send, so
  // what was checked is what goes out.
  std::string absolute = url->absoluteString();
  if (!curlAgrees(*url, absolute)) return unreadableAddressCode(address, use, currentScheme);
  // cleartext can be true only for a loopback http address, because every other http address
  // returned above.
  if (checked) *checked = CheckedAddress{std::move(absolute), url->scheme() == "http"};
  return std::nullopt;
}

bool isRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

URLRequest redirectedRequest(const URLRequest& from, std::string_view fromAddress, int status,
                             std::string toAddress) {
  URLRequest next = from;
  // An empty method counts as GET.
  const std::string method = from.method.empty() ? std::string("GET") : from.method;
  // Example: a POST answered with 302 becomes a GET without a body; a PUT answered with 302 keeps
  // its method and body; a PUT answered with 303 becomes a GET.
  const bool becomesGet = (status == 303 && method != "GET" && method != "HEAD") ||
                          ((status == 301 || status == 302) && method == "POST");
  if (becomesGet) {
    next.method = "GET";
    next.body.clear();
    removeHeaders(next.headers, {"Content-Type"});
  }
  // Scheme, host (ignoring case) and effective port must all match, so going from http to https on
  // the same host also drops the credentials.
  if (!sameOrigin(fromAddress, toAddress)) {
    removeHeaders(next.headers, {"Authorization", "Proxy-Authorization", "Cookie"});
  }
  next.url = std::move(toAddress);
  return next;
}

}  // namespace platform
