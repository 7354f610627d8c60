// The request encoding of the account-service protocol, written from the
// protocol's description and independent of the SDK's own codec, so that the
// service checks what the SDK actually sends.
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "dev_service/dev_service.h"

namespace dev_service {

struct DecodedBody {
  bool decoded = false;      // "data" decrypted into a JSON object
  bool signatureOk = false;  // "sign" matches the decoded parameters
  std::string error;         // why decoding failed
  std::string json;          // the decrypted JSON text
  std::map<std::string, ParamValue> params;
};

// The largest request body the service decodes (bigger ones are refused
// before any work is done on them).
inline constexpr std::size_t kMaxRequestBodyBytes = 4 * 1024 * 1024;

// Splits the body on "&" and each piece on its first "=", percent-decodes
// "data" ("+" stays "+"), Base64-decodes, decrypts AES-128-ECB under the
// key's 16 bytes, strips PKCS#7, parses the JSON object, and verifies "sign".
// The signature covers the decoded parameters, so decoding comes first; it is
// bounded: a body over kMaxRequestBodyBytes or a payload nested deeper than
// the JSON depth limit is not decoded. Any input is safe: this never throws,
// and its time and stack are bounded by the body's size.
DecodedBody decodeRequestBody(std::string_view body, std::string_view key);

// MD5 of "k1=v1&k2=v2...&<key>" over the keys in byte order.
std::string signatureOf(const std::map<std::string, ParamValue>& params, std::string_view key);

// A request body for a JSON object text (tests, benchmarks): the payload and
// signature as the protocol defines them. Nothing when the text is not a
// JSON object.
std::optional<std::string> encodeRequestBody(std::string_view jsonObjectText, std::string_view key);

// The "data" field for any plain text: Base64 of its AES-128-ECB encryption,
// "+" written "%2B".
std::string encodePayload(std::string_view plainText, std::string_view key);

// Strict Base64 (standard alphabet, padded) decoded into a byte string;
// nothing when the text is not such Base64.
std::optional<std::string> base64DecodeText(std::string_view text);

// Lower-case hex MD5.
std::string md5Hex(std::string_view bytes);

// Lower-case hex SHA-256.
std::string sha256Hex(std::string_view bytes);

}  // namespace dev_service
