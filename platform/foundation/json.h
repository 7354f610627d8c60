// JSON text to and from values. Errors are values, never exceptions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/text_buffer.h"
#include "platform/foundation/value.h"

namespace platform::json {

struct ParseResult {
  std::optional<Value> value;  // any top-level type; callers check it
  std::string error;           // a message when value is empty
};

ParseResult parse(std::string_view text);
ParseResult parse(const Bytes& bytes);

// Compact or pretty-printed text. Booleans are true/false, integers stay
// integers, reals take their shortest form. Empty when the value cannot be
// written (bytes or dates inside, invalid UTF-8 is replaced).
std::optional<std::string> write(const Value& value, bool pretty = false);
// The same for a dictionary, written in place (no copy into a Value).
std::optional<std::string> write(const Dictionary& dictionary, bool pretty = false);
// The same text appended to `out`; false, with `out` as it was, when the
// dictionary cannot be written. For callers that reuse one buffer.
bool writeInto(TextBuffer& out, const Dictionary& dictionary, bool pretty = false);

}  // namespace platform::json
