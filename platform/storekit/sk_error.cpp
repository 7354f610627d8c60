/*
 * Builds SKErrorDomain errors carrying the English text for each known code, and formats them the
 * way the platform prints an error object.
 */
#include "platform/storekit/sk_error.h"

namespace platform::storekit {

namespace {

const char* descriptionFor(long code) {
  switch (code) {
    case SKErrorClientInvalid:
      return "The client is not allowed to issue the request.";
    case SKErrorPaymentCancelled:
      return "The payment was cancelled.";
    case SKErrorPaymentInvalid:
      return "The purchase identifier or quantity was invalid.";
    case SKErrorPaymentNotAllowed:
      return "This device is not allowed to make the payment.";
    case SKErrorStoreProductNotAvailable:
      return "The product is not available in the current storefront.";
    case SKErrorCloudServicePermissionDenied:
      return "Access to the cloud service was not allowed.";
    case SKErrorCloudServiceNetworkConnectionFailed:
      return "Cannot connect to iTunes Store";
    // SKErrorUnknown (0) and any code not listed above share this text.
    default:
      return "An unknown error occurred";
  }
}

}  // namespace

SKError SKError::withCode(long code) {
  return SKError{kSKErrorDomain, code, descriptionFor(code)};
}

// Example: code 2 gives Error Domain=SKErrorDomain Code=2 "The payment was cancelled."
// UserInfo={NSLocalizedDescription=The payment was cancelled.}
std::string SKError::description() const {
  return "Error Domain=" + domain + " Code=" + std::to_string(code) + " \"" + localizedDescription +
         "\" UserInfo={NSLocalizedDescription=" + localizedDescription + "}";
}

}  // namespace platform::storekit
