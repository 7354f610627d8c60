// Property lists (XML or binary) to and from values. Failures are values:
// an empty optional, an empty result or false; nothing throws.
//
// Booleans stay booleans (not integers) and dictionaries keep their order.
// Dates are rounded to the nearest microsecond and read back to exactly that
// microsecond from the binary form, before 2001 as after it; XML keeps only
// the whole second that microsecond lies in (rounded down). Dates are clamped to
// the library's range of 32-bit seconds around 2001 (1932-12-13T20:45:52Z to
// 2069-01-19T03:14:07.999999Z).
// Property lists have no null: a null value is written as a UID node with the
// value 0, which reads back as null (XML shows it as a CF$UID dictionary).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace platform::plist {

// Reads an XML or a binary property list. Empty for malformed input.
// Binary lists are checked (structure, references, depth, dictionary keys)
// before the library parses them, and XML lists have their element nesting
// measured first, so hostile bytes give an empty result.
std::optional<Value> read(const Bytes& data);
// As read(); on failure `error` says why ("binary property list: object 1:
// dictionary key contains U+0000").
std::optional<Value> read(const Bytes& data, std::string& error);
// Reads a property-list file. Empty when the file is missing or malformed.
std::optional<Value> readFile(const std::filesystem::path& path);

// A binary property list ("bplist00..."). Empty only if the library fails.
Bytes writeBinary(const Value& value);
// An XML property list. Empty only if the library fails.
std::string writeXml(const Value& value);

// Writes the value to a temporary file in the same directory and renames it
// over `path`; on failure the old file stays as it was and false is returned.
bool writeFileAtomically(const std::filesystem::path& path, const Value& value, bool binary = true);

}  // namespace platform::plist
