// Helpers over text used by the account-service client, the share page, the
// gateway and the screens: MD5, e-mail check, Base64, AES and DES wrappers,
// query-string parsing and percent-encoding.
//
// Every helper is reentrant, keeps no state and runs on the calling thread.
// Failures give an absent value, never an exception.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace sdk {

// MD5 of the UTF-8 bytes up to (not including) the first NUL, as 32 lower-case
// hex characters; "" for "".
std::string md5String(std::string_view text);

// True when the text is non-empty and matches, as a whole,
// \w+([-+.]\w+)*@\w+([-.]\w+)*\.\w+([-.]\w+)* (ICU, Unicode \w).
bool isValidateEmail(std::string_view text);

// Base64 of the UTF-8 bytes; "" for "".
std::string base64String(std::string_view text);

// Base64 of the AES-128-ECB encryption of the text under the key string;
// nothing when the cipher fails.
std::optional<std::string> base64FromAES128Encrypt(std::string_view text, std::string_view key);

// The query parameters of a URL text: nothing without "?", or for a query of
// one piece without "=". A key given twice holds an array of its values.
std::optional<platform::Dictionary> getURLParameters(std::string_view url);

// Base64 and DES conversions outside the request path (the client and the
// screens use the helpers above).
// Nothing for ""; else the Base64 text decoded and read as UTF-8.
std::optional<std::string> stringFromBase64String(std::string_view text);
// Base64 of the UTF-8 bytes only: despite the name nothing is encrypted, so
// the key has no effect (base64StringFromDES128Encrypt encrypts).
std::string base64FromDES128Encrypt(std::string_view text, std::string_view key);
// DES encryption under the key string, then Base64.
std::optional<std::string> base64StringFromDES128Encrypt(std::string_view text,
                                                         std::string_view key);
// As base64StringFromDES128Encrypt, then every "+" written "%2B".
std::optional<std::string> urlEncodeFromBase64StrOfDES128Encrypt(std::string_view text,
                                                                 std::string_view key);
// Always "": this form does not decrypt, so neither argument has an effect.
std::string DES128DecryptBase64StrWithKey(std::string_view text, std::string_view key);
// Percent-encoded with the characters allowed in a URL query left as they are.
std::string urlEncodeString(std::string_view text);

// Every "+" replaced by "%2B"; nothing else changes.
std::string escapePlusSigns(std::string_view text);

}  // namespace sdk
