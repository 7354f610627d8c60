// The quick way through json::parse(): a reader for well-formed texts
// without "\u" escapes (most replies), straight into values. It accepts
// nothing the full parser refuses and gives the same values (the same
// number types, the last of repeated keys in the first one's place). For
// anything else, malformed texts included, it gives nothing and parse() reads
// the text with the full parser, which also words the error.
#pragma once

#include <optional>
#include <string_view>

#include "platform/foundation/json.h"
#include "platform/foundation/value.h"

namespace platform::json {

std::optional<Value> readPlain(std::string_view text);

// parse() without the quick way (for comparing the two).
ParseResult parseFully(std::string_view text);

}  // namespace platform::json
