// What the URL session may send where, and how a redirect changes a request.
// Used by url_session.cpp; pure functions, safe on any thread.
//
// Address rule (checked before any name look-up or connection, for the first
// request and for every redirect):
// - only absolute http:// and https:// addresses with a host (-1002 for
//   other schemes and relative references, -1000 without a host);
// - cleartext http:// only to a loopback host (localhost, 127.0.0.0/8, ::1),
//   else -1022;
// - the address must read the same to the session's URL parser and to
//   curl's (same scheme and host), so the host that was checked is the host
//   curl connects to.
// An address that cannot be read that way cannot be checked and is refused:
// a request's own address with -1000 (bad URL); a redirect's with -1022,
// unless it names https://, then -1000.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/url_session.h"

namespace platform {

enum class AddressUse { Request, Redirect };

// An address the session may send to, as it sends it.
struct CheckedAddress {
  std::string absolute;    // the address in the session's own (absolute) form
  bool cleartext = false;  // http:// (to a loopback host)
};

// Why the session will not send to `address`: an error code; nullopt when it
// may, and then `checked` (when given) receives the address as sent. For a
// redirect, `currentScheme` is the scheme of the address that answered with
// it. The address is read once.
std::optional<long> addressRefusal(std::string_view address, AddressUse use,
                                   std::string_view currentScheme = {},
                                   CheckedAddress* checked = nullptr);

// 301, 302, 303, 307 and 308: the statuses the session follows.
bool isRedirectStatus(int status);

// The request that follows a `status` redirect from `from` (sent to
// `fromAddress`) to `toAddress`, which addressRefusal() has accepted:
// - 301 and 302 turn a POST into a GET; 303 turns every method but GET and
//   HEAD into a GET; 307 and 308 keep the method and the body. A request that
//   becomes a GET loses its body and its Content-Type.
// - Credentials the caller set (Authorization, Proxy-Authorization, Cookie)
//   are not carried to another origin (scheme, host or port).
URLRequest redirectedRequest(const URLRequest& from, std::string_view fromAddress, int status,
                             std::string toAddress);

}  // namespace platform
