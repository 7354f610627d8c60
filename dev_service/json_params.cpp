#include "dev_service/json_params.h"

namespace dev_service {

std::optional<nlohmann::json> parseJsonObject(std::string_view text) {
  nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

ParamValue paramValueOf(const nlohmann::json& value) {
  using Kind = ParamValue::Kind;
  switch (value.type()) {
    case nlohmann::json::value_t::string:
      return {Kind::String, value.get<std::string>()};
    case nlohmann::json::value_t::number_integer:
      return {Kind::Integer, std::to_string(value.get<long long>())};
    case nlohmann::json::value_t::number_unsigned:
      return {Kind::Integer, std::to_string(value.get<unsigned long long>())};
    case nlohmann::json::value_t::number_float:
      return {Kind::Real, value.dump()};
    case nlohmann::json::value_t::boolean:
      return {Kind::Bool, value.get<bool>() ? "1" : "0"};
    case nlohmann::json::value_t::null:
      return {Kind::Null, "<null>"};
    default:
      return {Kind::Other, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
  }
}

std::map<std::string, ParamValue> paramsOf(const nlohmann::json& object) {
  std::map<std::string, ParamValue> params;
  if (!object.is_object()) return params;
  for (auto it = object.begin(); it != object.end(); ++it) {
    params.emplace(it.key(), paramValueOf(it.value()));
  }
  return params;
}

std::string textParam(const nlohmann::json& params, std::string_view key) {
  if (!params.is_object()) return {};
  auto it = params.find(std::string(key));
  if (it == params.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number() || it->is_boolean()) return paramValueOf(*it).text;
  return {};
}

std::string deviceIdParam(const nlohmann::json& params) {
  std::string id = textParam(params, "device_id");
  return id.empty() ? textParam(params, "deviceId") : id;
}

std::string productCodeParam(const nlohmann::json& params) {
  std::string code = textParam(params, "product_ckey");
  return code.empty() ? textParam(params, "productCode") : code;
}

}  // namespace dev_service
