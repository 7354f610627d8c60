// Archives of a value tree, read only by this program: a binary property list
// {"$format": "sdk-archive", "$version": 1, "root": value}.
#pragma once

#include <optional>

#include "platform/foundation/value.h"

namespace platform::archive {

// Every value type round-trips, null included.
Bytes archivedData(const Value& value);
// Empty for damaged or foreign data (wrong envelope, unknown version,
// truncated bytes); never throws, never crashes.
std::optional<Value> unarchive(const Bytes& data);

}  // namespace platform::archive
