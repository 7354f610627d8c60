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

// The text as a JSON object; nothing for anything else (never throws).
std::optional<nlohmann::json> parseJsonObject(std::string_view text);

// The signature form of a JSON value: strings verbatim, integers in decimal,
// booleans "1"/"0", reals in their shortest form, null "<null>".
ParamValue paramValueOf(const nlohmann::json& value);
std::map<std::string, ParamValue> paramsOf(const nlohmann::json& object);

// A parameter's text when it is a string or a number; "" otherwise.
std::string textParam(const nlohmann::json& params, std::string_view key);

// "device_id" (else "deviceId") and "product_ckey" (else "productCode").
std::string deviceIdParam(const nlohmann::json& params);
std::string productCodeParam(const nlohmann::json& params);

}  // namespace dev_service
