// The store's errors (NSError in the domain "SKErrorDomain"): a code, an
// English localised description, and the full description text that the
// phone platform prints for an error object.
#pragma once

#include <string>

namespace platform::storekit {

inline constexpr const char* kSKErrorDomain = "SKErrorDomain";

// SKErrorCode: the values the phone platform uses.
enum SKErrorCode : long {
  SKErrorUnknown = 0,
  SKErrorClientInvalid = 1,
  SKErrorPaymentCancelled = 2,
  SKErrorPaymentInvalid = 3,
  SKErrorPaymentNotAllowed = 4,
  SKErrorStoreProductNotAvailable = 5,
  SKErrorCloudServicePermissionDenied = 6,
  SKErrorCloudServiceNetworkConnectionFailed = 7,
};

struct SKError {
  std::string domain = kSKErrorDomain;
  long code = SKErrorUnknown;
  std::string localizedDescription;

  // The error with the store's English description for `code` (any code;
  // unknown codes get the generic text).
  static SKError withCode(long code);

  // The error object's full description, as "%@" prints it:
  // Error Domain=SKErrorDomain Code=2 "..." UserInfo={NSLocalizedDescription=...}
  std::string description() const;

  bool operator==(const SKError&) const = default;
};

}  // namespace platform::storekit
