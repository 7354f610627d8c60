/*
 * Wraps the platform JSON writer and parser so that each conversion logs a fixed line on failure
 * and gives back an empty optional, or false, instead of an error. The text forms write
 * pretty-printed output, while jsonData writes compact bytes. Parsing accepts any top-level JSON
 * type, not only an object.
 */
#include "sdk/core/support/dictionary_json.h"

#include "platform/foundation/json.h"
#include "platform/foundation/log.h"

namespace sdk {

std::optional<std::string> toJsonString(const platform::Value& value) {
  auto text = platform::json::write(value, /*pretty=*/true);
  if (!text) platform::logLine("dic error：NSJSONSerialization #CREAT json# fail");
  return text;
}

std::optional<std::string> toJsonString(const platform::Dictionary& dic) {
  auto text = platform::json::write(dic, /*pretty=*/true);
  if (!text) platform::logLine("dic error：NSJSONSerialization #CREAT json# fail");
  return text;
}

bool appendJsonString(platform::TextBuffer& out, const platform::Dictionary& dic) {
  if (platform::json::writeInto(out, dic, /*pretty=*/true)) return true;
  platform::logLine("dic error：NSJSONSerialization #CREAT json# fail");
  return false;
}

// Compact output, unlike the text forms. The text becomes bytes only after the write succeeds.
std::optional<platform::Bytes> jsonData(const platform::Dictionary& dic) {
  auto text = platform::json::write(dic, /*pretty=*/false);
  if (!text) {
    platform::logLine("dic error：NSJSONSerialization #CREAT data# fail");
    return std::nullopt;
  }
  return platform::toBytes(*text);
}

std::optional<platform::Value> dictionaryFromJsonData(const platform::Bytes& data) {
  auto parsed = platform::json::parse(data);
  // On failure the parser leaves the value empty and puts an error text beside it; both lines are
  // logged before giving up.
  if (!parsed.value) {
    platform::logLine("json解析错误：NSJSONSerialization #ANALYZE# fail");
    platform::logLine("json解析错误：error " + parsed.error);
    return std::nullopt;
  }
  return std::move(parsed.value);
}

}  // namespace sdk
