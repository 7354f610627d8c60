// The prefix the SDK's screens give an address that fails their scheme test
// (a notice, a banner link, the account-deletion page written without one).
// Each screen keeps its own test of when a prefix is needed; this is the one
// place that adds it. Secure by default: "https://".
#pragma once

#include <string>

namespace sdk {

inline constexpr const char* kAddressPrefix = "https://";

// `address` with kAddressPrefix in front.
inline std::string prefixedAddress(const std::string& address) {
  return kAddressPrefix + address;
}

}  // namespace sdk
