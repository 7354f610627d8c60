// The account-service request codec: a parameter dictionary becomes the body
// "data=<payload>&sign=<signature>".
//
// - The signature is the MD5 of the sign text "k1=v1&k2=v2...&<shared key>":
//   keys in the order of their bytes, each value as its description (flags
//   as 1 and 0).
// - The payload is the indented JSON text of the dictionary, encrypted with
//   AES-128-ECB under the shared key, in Base64 with every "+" written "%2B".
//
// Both texts are written into working buffers kept per thread, so that in
// the common case a request allocates little more than its body. Reentrant;
// any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace sdk::request_codec {

// The signature (32 lower-case hex digits); nothing for an empty dictionary.
std::optional<std::string> signatureOf(const platform::Dictionary& dic, std::string_view sharedKey);

// Appends the payload to `out`; nothing when the text cannot be encrypted. A
// dictionary that cannot be written as JSON (logged) is sent as the
// encryption of an empty text.
void appendPayload(std::string& out, const platform::Dictionary& dic, std::string_view sharedKey);

// "data=<payload>&sign=<signature>", "(null)" standing for a missing signature.
std::string bodyOf(const platform::Dictionary& dic, const std::optional<std::string>& signature,
                   std::string_view sharedKey);

}  // namespace sdk::request_codec
