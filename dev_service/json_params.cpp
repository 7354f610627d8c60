/*
 * Parses request JSON in two passes. A SAX pass counts nesting and refuses too-deep or invalid
 * text, and only then is the tree built. Values are turned into the signature form of ParamValue,
 * and objects and arrays get compact text from an explicit-stack walk. The lookups that read
 * parameters (device id, product code) fall back from one key to another.
 */
#include "dev_service/json_params.h"

#include <vector>

namespace dev_service {

namespace {

using Json = nlohmann::json;

// A SAX pass that only counts nesting, and stops at the first level too deep.
class DepthCheck : public nlohmann::json_sax<Json> {
 public:
  explicit DepthCheck(std::size_t maxDepth) : maxDepth_(maxDepth) {}

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool key(string_t&) override { return true; }
  // Depth counts open containers, outermost 1. With maxDepth 2, "[[[]]]" fails at the third '[' (3
  // > 2), and returning false stops the whole parse.
  bool start_object(std::size_t) override { return ++depth_ <= maxDepth_; }
  bool end_object() override { return --depth_, true; }
  bool start_array(std::size_t) override { return ++depth_ <= maxDepth_; }
  bool end_array() override { return --depth_, true; }
  // Returning false here makes sax_parse return false, which is how text that is not JSON fails
  // the check.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  std::size_t maxDepth_;
  std::size_t depth_ = 0;
};

// Compact (indent -1), not ASCII-escaped. Invalid UTF-8 is replaced rather than throwing, so
// dumping never throws on bad bytes.
std::string scalarText(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

bool jsonDepthWithin(std::string_view text, std::size_t maxDepth) {
  DepthCheck check(maxDepth);
  // The final true is strict mode, so trailing text after the value also fails.
  return Json::sax_parse(text.begin(), text.end(), &check, nlohmann::detail::input_format_t::json,
                         true);
}

std::optional<nlohmann::json> parseJsonObject(std::string_view text) {
  // The parser itself keeps its own stack, but everything that later walks
  // the tree (dump, comparisons) recurses: bound the depth first.
  if (!jsonDepthWithin(text, kMaxJsonDepth)) return std::nullopt;
  // allow_exceptions is false, so a parse failure gives a discarded value instead of throwing.
  nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

std::string compactJson(const nlohmann::json& root) {
  // `next` is the container's next child to print. `first` decides whether a comma goes before it.
  struct Frame {
    const Json* container;
    Json::const_iterator next;
    bool first = true;
  };
  std::string out;
  std::vector<Frame> stack;
  auto open = [&](const Json& value) {
    if (value.is_object() || value.is_array()) {
      out += value.is_object() ? '{' : '[';
      stack.push_back({&value, value.cbegin()});
    } else {
      out += scalarText(value);
    }
  };
  open(root);
  // The loop re-reads stack.back() on each turn, because open() may reallocate the vector. Trace
  // for {"a":[1,2]}: '{', then "a" and ':', then '[' is pushed; 1, ',', 2 follow; the array runs
  // out and gives ']'; the object runs out and gives '}'.
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.container->cend()) {
      out += frame.container->is_object() ? '}' : ']';
      stack.pop_back();
      continue;
    }
    if (!frame.first) out += ',';
    frame.first = false;
    const auto current = frame.next++;
    if (frame.container->is_object()) {
      // The key goes through a JSON string so that it is quoted and escaped the same way as
      // values.
      out += scalarText(Json(current.key()));
      out += ':';
    }
    open(*current);  // may grow the stack: `frame` is not used after this
  }
  return out;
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
      // dump() prints the float in the shortest form that reads back to the same number.
      return {Kind::Real, value.dump()};
    case nlohmann::json::value_t::boolean:
      return {Kind::Bool, value.get<bool>() ? "1" : "0"};
    case nlohmann::json::value_t::null:
      return {Kind::Null, "<null>"};
    // Objects, arrays and any other type fall here.
    default:
      return {Kind::Other, compactJson(value)};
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
  // Booleans also come through here, as "1" or "0". Null, objects and arrays give "".
  if (it->is_number() || it->is_boolean()) return paramValueOf(*it).text;
  return {};
}

std::string deviceIdParam(const nlohmann::json& params) {
  std::string id = textParam(params, "device_id");
  // The fallback is used when the first key is missing, empty or not scalar.
  // {"device_id":"","deviceId":"x"} gives "x".
  return id.empty() ? textParam(params, "deviceId") : id;
}

std::string productCodeParam(const nlohmann::json& params) {
  std::string code = textParam(params, "product_ckey");
  return code.empty() ? textParam(params, "productCode") : code;
}

}  // namespace dev_service
