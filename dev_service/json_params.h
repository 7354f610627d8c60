// JSON helpers shared by the service's own sources (not a public header: it
// brings in nlohmann/json).
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "dev_service/dev_service.h"

namespace dev_service {

// Objects and arrays nested deeper than this are refused: the service never
// walks a value tree it has not bounded.
inline constexpr std::size_t kMaxJsonDepth = 64;

// The text as a JSON object; nothing for anything else, including a value
// nested deeper than kMaxJsonDepth (never throws, never recurses).
std::optional<nlohmann::json> parseJsonObject(std::string_view text);

// True when no object or array in the text is nested deeper than `maxDepth`
// (the outermost counts 1). False for text that is not JSON.
bool jsonDepthWithin(std::string_view text, std::size_t maxDepth);

// The compact text of any value (what nlohmann's dump() gives), built with
// an explicit stack instead of recursion; invalid UTF-8 is replaced.
std::string compactJson(const nlohmann::json& value);

// The signature form of a JSON value: strings verbatim, integers in decimal,
// booleans "1"/"0", reals in their shortest form, null "<null>", objects and
// arrays in their compact JSON text.
ParamValue paramValueOf(const nlohmann::json& value);
std::map<std::string, ParamValue> paramsOf(const nlohmann::json& object);

// A parameter's text when it is a string or a number; "" otherwise.
std::string textParam(const nlohmann::json& params, std::string_view key);

// "device_id" (else "deviceId") and "product_ckey" (else "productCode").
std::string deviceIdParam(const nlohmann::json& params);
std::string productCodeParam(const nlohmann::json& params);

}  // namespace dev_service
