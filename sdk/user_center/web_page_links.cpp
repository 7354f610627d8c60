/*
 * Classifies the addresses met by the SDK's web screens. schemeOf extracts and lower-cases a
 * scheme, and navigationAllowed and opensOutside filter addresses by scheme. isTrustedPage accepts
 * a page either by exact match with the opened address or by comparing its host with the
 * configured service bases. showsTrustedPage chains judgedPageAddress (the committed address, else
 * the opened one) into isTrustedPage, using the bases read from the settings on each call.
 */
#include "sdk/user_center/web_page_links.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/foundation/url.h"
#include "sdk/core/config/sdk_settings.h"
#include "sdk/core/net/orvels_net_manager.h"

namespace sdk::web_links {
namespace web_page_links {

std::string lowered(std::string text) {
  // Each byte goes through unsigned char so that negative char values never reach std::tolower.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Follows the URL scheme grammar: the first character must be a letter, and later ones may also be
// digits, '+', '-' or '.'.
bool isSchemeCharacter(char c, bool first) {
  const auto u = static_cast<unsigned char>(c);
  if (std::isalpha(u)) return true;
  return !first && (std::isdigit(u) || c == '+' || c == '-' || c == '.');
}

}  // namespace web_page_links

bool hasMarker(const std::string& url, const char* marker) {
  return marker != nullptr && *marker != '\0' && url.find(marker) != std::string::npos;
}

std::string schemeOf(const std::string& url) {
  const auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  for (std::size_t i = 0; i < colon; ++i) {
    if (!web_page_links::isSchemeCharacter(url[i], i == 0)) return {};
  }
  return web_page_links::lowered(url.substr(0, colon));
}

bool navigationAllowed(const std::string& url) {
  const std::string scheme = schemeOf(url);
  return scheme == "http" || scheme == "https" || scheme == "about" || scheme == "data" ||
         scheme == "blob";
}

bool opensOutside(const std::string& url) {
  // Uses the URL parser rather than schemeOf, and also requires a non-empty host, so "https:"
  // alone is refused.
  const auto parsed = platform::URL::parse(url);
  if (!parsed) return false;
  return (parsed->scheme() == "http" || parsed->scheme() == "https") && !parsed->host().empty();
}

std::vector<std::string> configuredServiceBases() {
  return {OrvelsNetManager::sharedInstance().findUrlString(),
          SdkSettings::shared().gatewayBaseUrl()};
}

bool isTrustedPage(const std::string& pageURL, const std::string& openedAddress,
                   const std::vector<std::string>& serviceBases) {
  if (pageURL.empty()) return false;
  // An exact match with the opened address is accepted before any scheme or host check, whatever
  // its scheme.
  if (pageURL == openedAddress) return true;
  const auto page = platform::URL::parse(pageURL);
  if (!page || page->host().empty()) return false;
  const bool secure = page->scheme() == "https";
  const bool localClear = page->scheme() == "http" && page->isLoopbackHost();
  if (!secure && !localClear) return false;
  const std::string host = web_page_links::lowered(page->host());
  // Hosts compare case-insensitively; a base that fails to parse or has no host matches nothing,
  // and an empty list leaves only the exact-match case.
  return std::any_of(serviceBases.begin(), serviceBases.end(), [&](const std::string& base) {
    const auto service = platform::URL::parse(base);
    return service && !service->host().empty() && web_page_links::lowered(service->host()) == host;
  });
}

bool isTrustedPage(const std::string& pageURL, const std::string& openedAddress) {
  return isTrustedPage(pageURL, openedAddress, configuredServiceBases());
}

std::string judgedPageAddress(const std::string& committedAddress,
                              const std::string& openedAddress) {
  return committedAddress.empty() ? openedAddress : committedAddress;
}

bool showsTrustedPage(const std::string& committedAddress, const std::string& openedAddress) {
  return isTrustedPage(judgedPageAddress(committedAddress, openedAddress), openedAddress);
}

}  // namespace sdk::web_links
