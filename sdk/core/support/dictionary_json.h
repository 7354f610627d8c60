// JSON text of dictionaries and back, with the SDK's log lines on failure.
// Reentrant, stateless, any thread.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/text_buffer.h"
#include "platform/foundation/value.h"

namespace sdk {

// Pretty-printed (indented, multi-line) JSON text; nothing on a
// serialisation error (logged "dic error：NSJSONSerialization #CREAT json# fail").
std::optional<std::string> toJsonString(const platform::Dictionary& dic);
std::optional<std::string> toJsonString(const platform::Value& value);
// The same text appended to `out`; false, `out` as it was and the same log
// line, on a serialisation error.
bool appendJsonString(platform::TextBuffer& out, const platform::Dictionary& dic);

// Compact JSON bytes; nothing on error (logged "... #CREAT data# fail").
std::optional<platform::Bytes> jsonData(const platform::Dictionary& dic);

// The value parsed from JSON bytes, whatever its type; nothing on a parse
// error (logged "json解析错误：NSJSONSerialization #ANALYZE# fail" and
// "json解析错误：error %@").
std::optional<platform::Value> dictionaryFromJsonData(const platform::Bytes& data);

}  // namespace sdk
