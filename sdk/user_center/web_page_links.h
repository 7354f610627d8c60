// Address rules of the SDK's web pages (the web page screen, game notices and
// pop-up notices): the link markers the account service's pages put into
// their links, which pages may drive the SDK, which navigations a page may
// make, what may be opened outside the app, and the one prefix added to an
// address that lacks a scheme.
//
// Markers for page authors. A link whose address contains one of these texts
// (anywhere, usually as a query parameter: "...?qyxsdk=close") is not loaded;
// the screen showing the page acts instead:
//   kBackToCenterMarker  back to the user centre (web page screen);
//   kOpenOutsideMarker   open the link's address in the system's browser
//                        (only from a trusted page, only http and https);
//   kCloseMarker         close the SDK window;
//   kTaskCenterMarker    close a notice and open the task centre.
// The texts are fixed and cannot occur in an ordinary address by chance.
//
// Pure functions, any thread (the configured-hosts overload reads the
// SDK's settings, which are read once and then immutable).
#pragma once

#include <string>
#include <vector>

#include "sdk/ui/address_prefix.h"

namespace sdk::web_links {

inline constexpr const char* kBackToCenterMarker = "qyxsdk=back_to_center";
inline constexpr const char* kOpenOutsideMarker = "qyxsdk=open_outside";
inline constexpr const char* kCloseMarker = "qyxsdk=close";
inline constexpr const char* kTaskCenterMarker = "qyxsdk=task_center";

// The address contains the marker.
bool hasMarker(const std::string& url, const char* marker);

// The one place that adds a prefix (sdk/ui/address_prefix.h).
using sdk::kAddressPrefix;
using sdk::prefixedAddress;

// The lower-cased scheme of an address ("" when it has none).
std::string schemeOf(const std::string& url);

// A page may navigate to http, https, about, data and blob addresses; every
// other scheme (javascript, file, custom app schemes, ...) is refused.
bool navigationAllowed(const std::string& url);

// An address that may be handed to the system to open outside the app: it
// parses as a URL whose scheme is http or https and that names a host.
bool opensOutside(const std::string& url);

// The service addresses whose pages are trusted: the account service's base
// address ("mainurl") and the gateway's.
std::vector<std::string> configuredServiceBases();

// A page may make the SDK act on its behalf (its script messages reach the
// game; its open-outside links open) when it is the address the SDK itself
// opened, or an https page (http on a loopback host) on the host of one of
// `serviceBases`.
bool isTrustedPage(const std::string& pageURL, const std::string& openedAddress,
                   const std::vector<std::string>& serviceBases);
bool isTrustedPage(const std::string& pageURL, const std::string& openedAddress);

// The one page address every web screen judges trust by: the web view's
// committed main-frame address or, before the first commit (when that is
// empty), the address the screen opened.
std::string judgedPageAddress(const std::string& committedAddress,
                              const std::string& openedAddress);
// isTrustedPage of judgedPageAddress, with the configured service hosts.
bool showsTrustedPage(const std::string& committedAddress, const std::string& openedAddress);

}  // namespace sdk::web_links
